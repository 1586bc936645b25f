// How each class that the game's states publish keeps its script values safe,
// against the listing tests/data/lua/lifetimes.txt: a new bind file cannot
// publish a class without saying so there, a class that scripts hold as
// plain copies must be a copyable record, never an engine object whose values
// could outlive it, and a class whose objects live as long as the process has no
// constructor for scripts. Likewise every bound result that names a value in place
// (a reference or pointer to a value class) against
// tests/data/lua/reference_results.txt: a view, a copy or a checked element.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/GameLuaBind.h"
#include "minigames/MiniGamesLuaBind.h"
#include "quest/QuestLuaBind.h"
#include "support/TestSupport.h"
#include "vq/lua/BindVQ.h"
#include "vq/lua/LuaTestFixture.h"
#include "vq/lua/vexbind/impl/GenericClass.h"
#include "vq/lua/vexbind/impl/Host.h"
#include "vq/lua/vexbind/impl/TypeName.h"

namespace {

using namespace k47test;

const char* const LISTING = "lua/lifetimes.txt";

// "<full class name> <kind>" a line; '#' starts a comment.
std::map<std::string, std::string> ReadListing(std::vector<std::string>& _problems) {
  std::map<std::string, std::string> listed;
  std::istringstream lines(ReadFile(DataPath(LISTING)));
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    // A class name may hold spaces (a template's arguments): the kind is the
    // last word.
    const std::size_t space = line.rfind(' ');
    const std::string name = space == std::string::npos ? "" : line.substr(0, space);
    const std::string kind = space == std::string::npos ? "" : line.substr(space + 1);
    if (name.empty() || kind.empty() || !listed.emplace(name, kind).second) {
      _problems.push_back(std::string(LISTING) + ":" + std::to_string(number) + ": unreadable or repeated '" + line +
                          "'");
    }
  }
  return listed;
}

const char* const RESULTS = "lua/reference_results.txt";

// "<class>.<name> -> <value class> <kind>" a line, the kind view, copy or
// element ('+' between the kinds of overloads that differ); '#' starts a
// comment, on a line of its own or after an entry.
std::map<std::string, std::string> ReadResults(std::vector<std::string>& _problems) {
  std::map<std::string, std::string> listed;
  std::istringstream lines(ReadFile(DataPath(RESULTS)));
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    const std::size_t comment = line.find('#');
    if (comment != std::string::npos) line.erase(comment);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (line.empty()) continue;
    const std::size_t space = line.rfind(' ');
    const std::string entry = space == std::string::npos ? "" : line.substr(0, space);
    const std::string kind = space == std::string::npos ? "" : line.substr(space + 1);
    // Overloads of one name that differ join their kinds with '+' (view+copy).
    bool known = !kind.empty();
    std::istringstream parts(kind);
    for (std::string part; std::getline(parts, part, '+');) {
      known = known && (part == "view" || part == "copy" || part == "element");
    }
    if (entry.find(" -> ") == std::string::npos || !known || !listed.emplace(entry, kind).second) {
      _problems.push_back(std::string(RESULTS) + ":" + std::to_string(number) + ": unreadable or repeated '" + line +
                          "'");
    }
  }
  return listed;
}

const char* PlaceName(vexbind::i::InPlace _place) {
  switch (_place) {
    case vexbind::i::InPlace::View:
      return "view";
    case vexbind::i::InPlace::Copy:
      return "copy";
    case vexbind::i::InPlace::Element:
      return "element";
    case vexbind::i::InPlace::None:
      break;
  }
  return "none";
}

class ScriptLifetimesTest : public LuaTest {
 protected:
  // Every class of the game's states: the main state's bindings and what a
  // level's state adds.
  void SetUp() override {
    vq::diag::message::Supress(true);
    m_Host = std::make_unique<CRecordingLua>("main");
    vq::lua::BindVQ(Host());
    k47::BindGame(Host());
    qe::BindQE(Host());
    kminigames::BindMiniGames(Host());
    m_Top = lua_gettop(L());
  }
};

TEST_F(ScriptLifetimesTest, EveryPublishedClassIsListedWithHowItsValuesStaySafe) {
  std::vector<std::string> problems;
  std::map<std::string, std::string> listed = ReadListing(problems);
  for (const auto& [name, cls] : Host().GetClassesByName()) {
    const std::string kind = vexbind::LifetimeName(cls->GetLifetime());
    const std::string full = name.c_str();
    auto entry = listed.find(full);
    if (entry == listed.end()) {
      problems.push_back("not listed: " + full + " " + kind);
      continue;
    }
    if (entry->second != kind) problems.push_back(full + " is " + kind + ", listed as " + entry->second);
    listed.erase(entry);
    // An interface with nothing to call or make is no value a script could
    // hold.
    const bool interface = cls->GetMethods().empty() && cls->Members().empty() && !cls->HasConstructors();
    if (cls->GetLifetime() == vexbind::Lifetime::Value && (!cls->IsCopyable() || cls->IsPolymorphic()) && !interface) {
      problems.push_back(full + ": an engine object (" + (cls->IsPolymorphic() ? "polymorphic" : "not copyable") +
                         ") whose script values neither count nor watch it");
    }
    // Objects that scripts make are freed when Lua collects them, whatever singleton the
    // class also has: values that reach them must count or watch them.
    if (cls->GetLifetime() == vexbind::Lifetime::Process && cls->HasConstructors()) {
      problems.push_back(full + ": scripts construct objects of it, which do not live as long as the process");
    }
  }
  for (const auto& [name, kind] : listed) problems.push_back("listed but not published: " + name + " " + kind);
  std::string report;
  for (const std::string& problem : problems) report += problem + "\n";
  EXPECT_TRUE(problems.empty()) << report;
}

// Free functions and constants cannot name a value class in place (the build
// refuses them), and a data member is the object's own storage: the methods,
// operators and properties are what a bind file decides.
TEST_F(ScriptLifetimesTest, EveryResultThatNamesAValueInPlaceIsListedWithHowItReachesScripts) {
  std::vector<std::string> problems;
  std::map<std::string, std::string> listed = ReadResults(problems);
  std::map<std::string, std::set<std::string>> bound;
  for (const auto& [name, cls] : Host().GetClassesByName()) {
    const std::string owner = name.c_str();
    const auto note = [&](const std::string& _binding, const vexbind::i::ResultPlace& _place) {
      if (_place.kind == vexbind::i::InPlace::None) return;
      const vexbind::i::GenericClass* named = Host().FindGenericClass(*_place.type);
      const std::string value = named ? named->GetFullName().c_str() : vexbind::i::TypeName(*_place.type);
      bound[owner + "." + _binding + " -> " + value].insert(PlaceName(_place.kind));
    };
    for (const auto& method : cls->GetMethods()) note(method.first, method.second->DescribeResult());
    for (const auto& op : cls->Operators()) note(vexbind::i::MetaMethodName(op.first), op.second->DescribeResult());
    for (const auto& member : cls->Members()) note(member.first, member.second->DescribeResult());
  }
  for (const auto& [entry, kinds] : bound) {
    std::string kind;
    for (const std::string& one : kinds) kind += (kind.empty() ? "" : "+") + one;
    auto found = listed.find(entry);
    if (found == listed.end()) {
      problems.push_back("not listed: " + entry + " " + kind);
      continue;
    }
    if (found->second != kind) problems.push_back(entry + " is " + kind + ", listed as " + found->second);
    listed.erase(found);
  }
  for (const auto& [entry, kind] : listed) problems.push_back("listed but not bound: " + entry + " " + kind);
  std::string report;
  for (const std::string& problem : problems) report += problem + "\n";
  EXPECT_TRUE(problems.empty()) << report;
}

}  // namespace

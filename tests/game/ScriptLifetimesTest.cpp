// How each class that the game's states publish keeps its script values safe,
// against the listing tests/data/lua/lifetimes.txt: a new bind file cannot
// publish a class without saying so there, and a class that scripts hold as
// plain copies must be a copyable record, never an engine object whose values
// could outlive it.
#include <gtest/gtest.h>

#include <map>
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
  }
  for (const auto& [name, kind] : listed) problems.push_back("listed but not published: " + name + " " + kind);
  std::string report;
  for (const std::string& problem : problems) report += problem + "\n";
  EXPECT_TRUE(problems.empty()) << report;
}

}  // namespace

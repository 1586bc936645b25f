// The bound state against the manifests in tests/data/lua/manifest, written by hand from the
// published tables: every entry must be there as described, and the namespaces and classes
// the manifests list must hold nothing they do not list. The files of the folder describe
// BindVQ; those of its subfolder qe describe what the quest binders add to a bound state.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "MiscBindFixture.h"
#include "minigames/MiniGamesLuaBind.h"
#include "quest/QuestLuaBind.h"
#include "support/TestSupport.h"
#include "vq/lua/vexbind/impl/GenericClass.h"
#include "vq/lua/vexbind/impl/Records.h"

namespace k47test {
namespace {

// One manifest line after parsing. The kind decides which keys may appear in fields, each value is
// kept as the text after '=', and where holds the file name and the 1-based line number that every
// report starts with.
struct Entry {
  std::string kind;
  std::string name;
  std::map<std::string, std::string> fields;
  std::string where;  // file:line, for the reports
};

// This table lists the kinds a manifest may use and the optional fields each kind accepts. A kind
// that is not in it makes the line unreadable. It is built once, on first use, and both the parser
// and the comparer read it.
const std::map<std::string, std::set<std::string>>& FieldsByKind() {
  static const std::map<std::string, std::set<std::string>> fields = {
      {"namespace", {}},         {"class", {"base", "ctors"}}, {"function", {"overloads"}},
      {"method", {"overloads", "const"}}, {"constant", {"value"}}, {"property", {}},
      {"member", {}},
  };
  return fields;
}

// Parses manifest text; what cannot be read goes to _problems.
void ParseManifest(const std::string& _text, const std::string& _file, std::map<std::string, Entry>& _entries,
                   std::vector<std::string>& _problems) {
  std::istringstream lines(_text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    const std::string where = _file + ":" + std::to_string(number);
    std::istringstream words(line);
    Entry entry;
    entry.where = where;
    // A line with only a kind leaves the name empty, and that case is rejected just below.
    words >> entry.kind >> entry.name;
    const auto kind = FieldsByKind().find(entry.kind);
    if (kind == FieldsByKind().end() || entry.name.empty()) {
      _problems.push_back(where + ": unreadable entry '" + line + "'");
      continue;
    }
    // Each remaining word must be key=value. Only the first '=' splits, so value=1=2 stores "1=2".
    // A bad field is reported, but the entry is still kept with its other fields. A key given
    // twice keeps its last value.
    for (std::string field; words >> field;) {
      const std::size_t equals = field.find('=');
      const std::string key = field.substr(0, equals);
      if (equals == std::string::npos || !kind->second.count(key)) {
        _problems.push_back(where + ": unknown field '" + field + "' for a " + entry.kind);
        continue;
      }
      entry.fields[key] = field.substr(equals + 1);
    }
    // Names are unique across everything parsed into the same map. The first listing wins, and the
    // lookup here always finds that earlier entry, so the report can cite where it was.
    if (!_entries.emplace(entry.name, entry).second) {
      _problems.push_back(where + ": " + entry.name + " is listed again (first at " + _entries[entry.name].where + ")");
    }
  }
}

// Checks each entry against the host's records and the Lua state. The entry map is walked in name
// order, so reports come out sorted by name, not by file line. Both property and member entries
// fall through to CheckMember.
class ManifestComparer {
 public:
  ManifestComparer(vexbind::CHost& _host, const std::map<std::string, Entry>& _entries)
      : m_Host(_host), L(_host.GetState()), m_Entries(_entries) {}

  std::vector<std::string> Compare() {
    for (const auto& [name, entry] : m_Entries) {
      if (entry.kind == "namespace") CheckNamespace(entry);
      else if (entry.kind == "class") CheckClass(entry);
      else if (entry.kind == "function") CheckFunction(entry);
      else if (entry.kind == "method") CheckMethod(entry);
      else if (entry.kind == "constant") CheckConstant(entry);
      else CheckMember(entry);
    }
    return m_Problems;
  }

 private:
  void Problem(const Entry& _entry, const std::string& _text) {
    m_Problems.push_back(_entry.where + ": " + _entry.kind + " " + _entry.name + ": " + _text);
  }
  // The field is compared only when the manifest gives it. "method vq.StringA24.Empty" with no
  // fields is therefore checked only for existence.
  void CheckField(const Entry& _entry, const char* _field, const std::string& _actual) {
    const auto given = _entry.fields.find(_field);
    if (given != _entry.fields.end() && given->second != _actual) {
      Problem(_entry, std::string(_field) + " is " + _actual + ", listed " + given->second);
    }
  }

  // Pushes the value under a dotted name, walked from the global table without metamethods.
  void PushPath(const std::string& _name) {
    // The walk leaves exactly one value on the stack. For "vq.misc.BitwiseOr" it reads vq from the
    // globals, misc from vq, then BitwiseOr. A non-table met along the way yields nil. Raw reads
    // keep __index results from counting as present.
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    std::size_t start = 0;
    while (true) {
      const std::size_t dot = _name.find('.', start);
      const std::string part = _name.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
      if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_pushnil(L);
        return;
      }
      lua_pushlstring(L, part.data(), part.size());
      lua_rawget(L, -2);
      // This drops the parent table, so the stack grows by only one slot over the whole walk.
      lua_remove(L, -2);
      if (dot == std::string::npos) return;
      start = dot + 1;
    }
  }

  // Every string key of the table under _name must be listed as _name.key.
  void CheckTableHoldsOnlyListed(const Entry& _entry) {
    PushPath(_entry.name);
    if (lua_istable(L, -1)) {
      lua_pushnil(L);
      // lua_next pushes a key and a value. Popping the value leaves the key in place for the next
      // step, and the final lua_next call pops the key itself, so the pop below removes the table.
      // That same pop also removes a non-table value.
      while (lua_next(L, -2)) {
        lua_pop(L, 1);
        // Non-string keys are skipped before lua_tostring is called, because converting a numeric
        // key in place would confuse lua_next.
        if (lua_type(L, -1) != LUA_TSTRING) continue;
        const std::string key = lua_tostring(L, -1);
        if (key != "__VEXBIND_LUANAMESPACEDESCRIPTIONTAG") ExpectListed(_entry, _entry.name + "." + key);
      }
    }
    lua_pop(L, 1);
  }
  void ExpectListed(const Entry& _entry, const std::string& _name) {
    if (!m_Entries.count(_name)) Problem(_entry, "holds " + _name + ", which no manifest lists");
  }

  void CheckNamespace(const Entry& _entry) {
    PushPath(_entry.name);
    const bool table = lua_istable(L, -1);
    lua_pop(L, 1);
    // A missing namespace gives one report. Otherwise every string key of its table needs its own
    // entry, which is why the inline test reports vq.misc.
    if (!table) return Problem(_entry, "missing");
    CheckTableHoldsOnlyListed(_entry);
  }

  // The class must be known to the host by its full name, but a class table is required only when
  // the record says it has one.
  void CheckClass(const Entry& _entry) {
    vexbind::i::GenericClass* cls = m_Host.FindGenericClassByName(_entry.name.c_str());
    if (!cls) return Problem(_entry, "missing");
    PushPath(_entry.name);
    const bool table = lua_istable(L, -1);
    lua_pop(L, 1);
    if (cls->HasTable() && !table) Problem(_entry, "has no class table");
    std::vector<std::string> bases;
    // Only inheritance adapters count as bases. An unresolved type is shown as "?" followed by its
    // type_info name. The names are sorted and joined with commas, and no base at all compares as
    // "-".
    for (const auto& [type, adapter] : cls->Bases()) {
      if (!adapter->IsInheritance()) continue;
      vexbind::i::GenericClass* base = m_Host.FindGenericClass(type);
      bases.push_back(base ? base->GetFullName().c_str() : std::string("?") + type.name());
    }
    std::sort(bases.begin(), bases.end());
    std::string baseText;
    for (const std::string& base : bases) baseText += (baseText.empty() ? "" : ",") + base;
    CheckField(_entry, "base", baseText.empty() ? "-" : baseText);
    CheckField(_entry, "ctors", std::to_string(cls->Constructors().size()));
    CheckTableHoldsOnlyListed(_entry);
    // A set is used so that several overloads sharing one name, or a name that is both a method
    // and a member, produce only one check.
    std::set<std::string> fields;
    for (const auto& method : cls->GetMethods()) fields.insert(method.first);
    for (const auto& member : cls->Members()) fields.insert(member.first);
    for (const std::string& field : fields) ExpectListed(_entry, _entry.name + "." + field);
  }

  void CheckFunction(const Entry& _entry) {
    const vexbind::CHost::FunctionSet* set = m_Host.FindFunctionSet(_entry.name.c_str());
    PushPath(_entry.name);
    const bool function = lua_isfunction(L, -1);
    lua_pop(L, 1);
    // A function needs both a registered function set and a Lua function under its name.
    if (!set || !function) return Problem(_entry, "missing");
    CheckField(_entry, "overloads", std::to_string(set->overloads.size()));
  }

  // The class record of a Class.field entry, or null after a report.
  vexbind::i::GenericClass* OwnerClass(const Entry& _entry, std::string& _field) {
    // The name is split at the last dot, so "vq.misc.FloatVector.Z" gives the class
    // "vq.misc.FloatVector" and the field "Z". A name with no dot is reported, and _field is left
    // unchanged in that case.
    const std::size_t dot = _entry.name.rfind('.');
    vexbind::i::GenericClass* cls =
        dot == std::string::npos ? nullptr : m_Host.FindGenericClassByName(_entry.name.substr(0, dot).c_str());
    if (!cls) Problem(_entry, "its class is not bound");
    else _field = _entry.name.substr(dot + 1);
    return cls;
  }

  void CheckMethod(const Entry& _entry) {
    std::string name;
    vexbind::i::GenericClass* cls = OwnerClass(_entry, name);
    if (!cls) return;
    const int first = cls->FindMethod(name.c_str());
    if (first < 0) return Problem(_entry, "missing");
    // The method's overloads are taken as count consecutive records starting at first. For
    // example, two overloads with one const give "mixed".
    const int count = cls->CountMethods(first);
    int constCount = 0;
    for (int i = first; i < first + count; ++i) constCount += cls->GetMethods()[i].second->IsConst() ? 1 : 0;
    CheckField(_entry, "overloads", std::to_string(count));
    CheckField(_entry, "const", constCount == count ? "yes" : constCount == 0 ? "no" : "mixed");
  }

  void CheckConstant(const Entry& _entry) {
    PushPath(_entry.name);
    const bool number = lua_type(L, -1) == LUA_TNUMBER;
    std::ostringstream value;
    // The number is formatted before the pop. The default stream format gives 2 as "2", but
    // 1234567 as "1.23457e+06", so a manifest must list that form.
    value << lua_tonumber(L, -1);
    lua_pop(L, 1);
    if (!number) return Problem(_entry, "missing");
    CheckField(_entry, "value", value.str());
  }

  void CheckMember(const Entry& _entry) {
    std::string name;
    vexbind::i::GenericClass* cls = OwnerClass(_entry, name);
    if (!cls) return;
    // Only the class record's members are consulted, not the Lua table.
    const auto& members = cls->Members();
    if (std::none_of(members.begin(), members.end(), [&](const auto& _m) { return name == _m.first; })) {
      Problem(_entry, "missing");
    }
  }

  // The comparer keeps references only, so the host and the entry map must outlive Compare.
  vexbind::CHost& m_Host;
  lua_State* L;
  const std::map<std::string, Entry>& m_Entries;
  std::vector<std::string> m_Problems;
};

std::string Joined(const std::vector<std::string>& _lines) {
  std::string text;
  for (const std::string& line : _lines) text += line + "\n";
  return text;
}

using BindingManifestTest = BoundLuaTest;

// The problems of the state bound on _host against every manifest file directly in _folder.
std::vector<std::string> CompareWithFolder(vexbind::CHost& _host, const std::string& _folder) {
  std::map<std::string, Entry> entries;
  std::vector<std::string> problems;
  std::vector<std::filesystem::path> files;
  // The iteration is not recursive, so lua/manifest does not read its qe subfolder.
  for (const auto& file : std::filesystem::directory_iterator(DataPath(_folder))) {
    if (file.is_regular_file()) files.push_back(file.path());
  }
  // Sorting fixes the parse order, and with it which listing counts as the first of a duplicate.
  std::sort(files.begin(), files.end());
  // An empty folder returns a problem instead of an empty list, so the test cannot pass without
  // comparing anything.
  if (files.empty()) return {"no manifest in " + _folder};
  // All files share one entry map, so a name listed in two files is a duplicate. Parse problems
  // come before comparison problems.
  for (const auto& file : files) ParseManifest(ReadFile(file.string()), file.filename().string(), entries, problems);
  const std::vector<std::string> found = ManifestComparer(_host, entries).Compare();
  problems.insert(problems.end(), found.begin(), found.end());
  return problems;
}

TEST_F(BindingManifestTest, TheBoundStateMatchesEveryManifest) {
  const std::vector<std::string> problems = CompareWithFolder(Host(), "lua/manifest");
  EXPECT_TRUE(problems.empty()) << problems.size() << " differences:\n" << Joined(problems);
}

TEST_F(BindingManifestTest, TheQuestBindingsMatchTheirManifests) {
  // The quest and minigame binders are added to the already bound host before the qe manifests are
  // compared.
  qe::BindQE(Host());
  kminigames::BindMiniGames(Host());
  const std::vector<std::string> problems = CompareWithFolder(Host(), "lua/manifest/qe");
  EXPECT_TRUE(problems.empty()) << problems.size() << " differences:\n" << Joined(problems);
}

TEST_F(BindingManifestTest, ComparerReportsMissingWrongExtraAndUnknownEntries) {
  std::map<std::string, Entry> entries;
  std::vector<std::string> problems;
  ParseManifest(
      "# a manifest with one fault of each kind\n"
      "namespace vq\n"
      "class vq.StringA24 base=- ctors=3\n"
      "method vq.StringA24.c_str const=no\n"
      "method vq.StringA24.find overloads=1 const=yes\n"
      "method vq.StringA24.Empty\n"
      "function vq.misc.BitwiseOr overloads=1 size=4\n"
      "constant vq.misc.Nothing value=1\n"
      "member vq.misc.FloatVector.Z\n"
      "function vq.misc.BitwiseOr\n"
      "widget vq.misc.X\n",
      "test.txt", entries, problems);
  // The comparer also checks entries whose fields were rejected: BitwiseOr keeps overloads=1.
  const std::vector<std::string> found = ManifestComparer(Host(), entries).Compare();
  problems.insert(problems.end(), found.begin(), found.end());
  const std::vector<std::string> expected = {
      "test.txt:7: unknown field 'size=4' for a function",
      "test.txt:10: vq.misc.BitwiseOr is listed again (first at test.txt:7)",
      "test.txt:11: unreadable entry 'widget vq.misc.X'",
      "test.txt:8: constant vq.misc.Nothing: missing",
      "test.txt:9: member vq.misc.FloatVector.Z: missing",
      "test.txt:2: namespace vq: holds vq.StringA32, which no manifest lists",
  };
  for (const std::string& line : expected) {
    EXPECT_NE(std::find(problems.begin(), problems.end(), line), problems.end()) << line << "\nin:\n" << Joined(problems);
  }
  const std::string all = Joined(problems);
  // These fragments leave out the file:line prefix.
  for (const char* fragment :
       {"class vq.StringA24: ctors is 2, listed 3", "method vq.StringA24.c_str: const is yes, listed no",
        "method vq.StringA24.Empty: missing", "class vq.StringA24: holds vq.StringA24.empty, which no manifest lists",
        "namespace vq: holds vq.misc, which no manifest lists"}) {
    EXPECT_NE(all.find(fragment), std::string::npos) << fragment << "\nin:\n" << all;
  }
  // The find entry matches the binding, and the name is listed, so no report may name it.
  EXPECT_EQ(all.find("vq.StringA24.find"), std::string::npos) << all;
}

}  // namespace
}  // namespace k47test

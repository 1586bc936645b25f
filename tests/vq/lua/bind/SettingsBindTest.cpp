// Settings trees from scripts: reading, building through holders, copying, ownership, and the
// trees a script cannot make (a group inside itself, two owners of one group).
#include <gtest/gtest.h>

#include "support/WorkingFolder.h"
#include "vq/lua/bind/CoreBindFixture.h"

namespace k47test {
namespace {

// Exact report for every AddChild that would put a group inside itself or inside a group below it.
const char* const kCycle =
    "vq.core.CSettingsGroup.AddChild: a group cannot become a child of itself or of a group below it\n";

class SettingsBindTest : public CoreBindTest {
 protected:
  void SetUp() override {
    CoreBindTest::SetUp();
    // root: item "first" {name=one, a=1}; item {b=2} holding leaf "inner" {mark=x}; other "second"
    // holding deep "deep" {level=2}. Names in quotes enter the parent's name index.
    Run("root = S.CSettingsGroup('root')\n"
        "function Add(parent, id, name) local g = S.CSettingsGroup(id); parent.AddChild(g, name); return g end\n"
        "first = Add(root, 'item', 'first'); first.AddValue('name', 'one'); first.AddValue('a', '1')\n"
        "plain = Add(root, 'item', ''); plain.AddValue('b', '2')\n"
        "leaf = Add(plain, 'leaf', 'inner'); leaf.AddValue('mark', 'x')\n"
        "second = Add(root, 'other', 'second'); deep = Add(second, 'deep', 'deep'); deep.AddValue('level', '2')");
  }
};

TEST_F(SettingsBindTest, Getters) {
  // Getters without Ref return an empty group where the Ref form returns nil. A true argument
  // searches below the direct children. 'inner' sits under plain, which was added with an empty
  // name, and is not found even with true. Attribute indexes 2 and -1 lie outside first's two
  // attributes and give empty text.
  ExpectResults({
      {"root.GetId().c_str()", "root"},
      {"root.EnumChildren('')", "3"},
      {"root.EnumChildren('item')", "2"},
      {"root.EnumChildren('leaf')", "0"},
      {"root.GetFirstChild().GetValue('name').c_str()", "one"},
      {"root.GetFirstChild().GetNextSibling().GetValue('b').c_str()", "2"},
      {"second.GetNextSiblingRef()", "nil"},
      {"second.GetNextSibling().GetId().c_str()", ""},
      {"leaf.GetFirstChildRef()", "nil"},
      {"root.GetChild('leaf', false).GetId().c_str()", ""},
      {"root.GetChild('leaf', false).EnumAttributes()", "0"},
      {"root.GetChildRef('leaf', false)", "nil"},
      {"root.GetChild('leaf', true).GetValue('mark').c_str()", "x"},
      {"root.GetChildByAttribute('item', 'b', '2', false).EnumAttributes()", "1"},
      {"root.GetChildByAttributeRef('item', 'b', '3', false)", "nil"},
      {"root.GetChildByAttributeRef('leaf', 'mark', 'x', true).GetId().c_str()", "leaf"},
      {"root.GetNamedChild('second', false).GetId().c_str()", "other"},
      {"root.GetNamedChildRef('inner', false)", "nil"},
      {"root.GetNamedChildRef('deep', false)", "nil"},
      {"root.GetNamedChildRef('deep', true).GetValue('level').c_str()", "2"},
      {"root.GetNamedChildRef('inner', true)", "nil"},
      {"first.IsValue('name')", "true"},
      {"first.IsValue('nothing')", "false"},
      {"first.GetValue('nothing').c_str()", ""},
      {"first.EnumAttributes()", "2"},
      {"first.GetAttribute(0).c_str()", "a"},
      {"first.GetAttribute(2).c_str()", ""},
      {"first.GetAttribute(-1).c_str()", ""},
  });
}

// Found by the script fuzzer: a key longer than a name holds reached the fixed string's
// development assertion.
TEST_F(SettingsBindTest, AKeyLongerThanANameIsRefused) {
  // 300 characters are more than the 87 a key holds, and the refused call adds no attribute.
  ExpectReports({{"root.AddValue(('x'):rep(300), 'v')",
                  "vq.core.CSettingsGroup.AddValue: a text of 300 characters does not fit in 87\n"}});
  EXPECT_EQ(Eval("root.EnumAttributes()"), "0");
}

TEST_F(SettingsBindTest, ReadOnlyGroupsRefuseChanges) {
  // GetChild returns a read-only group, so AddValue and AddChild find no const overload. CopyTo is
  // refused because it needs a writable target.
  Run("found = root.GetChild('item', false)");
  ExpectReports({{"found.AddValue('k', 'v')",
                  "Can't match method to call 'vq.core.CSettingsGroup.AddValue const', candidates are:\n"
                  "AddValue(const vq.StringA88&, const std.string&)\nAddValue(const char*, const char*)\n"
                  "Parameters are:\n* string\n* string\nCaused by: no one can be used.\n"},
                 {"found.AddChild(S.CSettingsGroup('x'), '')",
                  "Can't match method to call 'vq.core.CSettingsGroup.AddChild const', candidates are:\n"
                  "AddChild(const vq.core.SettingsGroupPtrT&, const vq.StringA88&)\nParameters are:\n"
                  "* custom class: vq.core.CSettingsGroup\n* string\nCaused by: no one can be used.\n"},
                 {"root.CopyTo(found)",
                  "Can't match method to call 'vq.core.CSettingsGroup.CopyTo', candidates are:\n"
                  "CopyTo(vq.core.CSettingsGroup&) const\nParameters are:\n* custom class: const "
                  "vq.core.CSettingsGroup\nCaused by: no one can be used.\n"}});
  // The read-only group keeps its two attributes.
  EXPECT_EQ(Eval("found.EnumAttributes()"), "2");
}

TEST_F(SettingsBindTest, HolderAdoptsItsGroupAndTheTreeOutlivesBothUserdata) {
  Run("child = S.CSettingsGroup('made'); h = S.SettingsGroupPtrT(child)");
  // A group made by the constructor is owned by Lua until a holder adopts it. After the adoption
  // its type reads without "owned".
  ExpectResults({{"__get_typeex(child)", "vq.core.CSettingsGroup"},
                 {"__get_typeex(h)", "vq.core.SettingsGroupPtrT owned"},
                 {"__get_typeex(S.CSettingsGroup('x'))", "vq.core.CSettingsGroup owned"},
                 {"S.SettingsGroupPtrT(nil).get()", "nil"}});
  // Dropping both handles and collecting leaves the group alive in root's tree, where it can still
  // be found by name.
  Run("root.AddChild(h, 'made'); h.get().AddValue('k', 'v'); child = nil; h = nil");
  Collect();
  EXPECT_EQ(Eval("root.GetNamedChild('made', false).GetValue('k').c_str()"), "v");
  // Built implicitly from a plain group, the holder adopts it too.
  Run("implicit = S.CSettingsGroup('implicit'); root.AddChild(implicit, '')");
  EXPECT_EQ(Eval("__get_typeex(implicit)"), "vq.core.CSettingsGroup");
  Run("implicit.AddValue('k', 'w'); implicit = nil");
  Collect();
  EXPECT_EQ(Eval("root.GetChild('implicit', false).GetValue('k').c_str()"), "w");
}

// Found by the script fuzzer: a name converted into a group for the call alone was kept by
// the holder after the call deleted it.
TEST_F(SettingsBindTest, AHolderRefusesAGroupMadeFromAnotherValueForTheCall) {
  const char* const refused =
      "vq.core.SettingsGroupPtrT constructor: only an object of the class can be handed over, not a value "
      "converted to one\n";
  // root.GetId() would have to be converted into a temporary group, so the holder refuses it and h
  // stays nil.
  ExpectReports({{"h = S.SettingsGroupPtrT(root.GetId())", refused}});
  Collect();
  EXPECT_EQ(Eval("h"), "nil");
}

TEST_F(SettingsBindTest, OneGroupInTwoTreesIsSharedNotOwnedTwice) {
  // shared is a child in two trees, and a second holder is built from the first holder's group.
  Run("other = S.CSettingsGroup('other'); shared = S.CSettingsGroup('shared')\n"
      "root.AddChild(shared, 'a'); other.AddChild(shared, 'b'); h = S.SettingsGroupPtrT(shared)\n"
      "again = S.SettingsGroupPtrT(h.get())");
  Run("root = nil; h = nil");
  Collect();
  // Runs after root and the first holder are gone. shared is still usable through both the script
  // and the other tree.
  Run("again = nil; shared.AddValue('still', 'here')");
  Collect();
  EXPECT_EQ(Eval("other.GetNamedChild('b', false).GetValue('still').c_str()"), "here");
}

TEST_F(SettingsBindTest, GroupCannotHoldItselfOrAnAncestor) {
  // holder wraps root, so adding it under leaf would put root below one of its own descendants.
  Run("holder = S.SettingsGroupPtrT(root)");
  ExpectReports({{"root.AddChild(root, '')", kCycle},
                 {"leaf.AddChild(holder, 'up')", kCycle},
                 {"plain.AddChild(plain, '')", kCycle},
                 {"lone = S.CSettingsGroup('lone'); lone.AddChild(lone, '')", kCycle}});
  // The refused group is still the script's to use, though nothing but that call held it.
  Collect();
  EXPECT_EQ(Eval("lone.GetId().c_str()"), "lone");
  // The refused calls left the trees unchanged.
  ExpectResults(
      {{"root.EnumChildren('')", "3"}, {"leaf.EnumChildren('')", "0"}, {"root.GetChildRef('nothing', true)", "nil"}});
}

TEST_F(SettingsBindTest, CopiesAndTreeRoots) {
  // CopyTo copies the id, the values and every level below.
  Run("target = S.CSettingsGroup('target'); root.CopyTo(target)");
  ExpectResults({{"target.GetId().c_str()", "root"},
                 {"target.GetNamedChild('deep', true).GetValue('level').c_str()", "2"},
                 {"target.GetChild('leaf', true).GetValue('mark').c_str()", "x"},
                 {"target.EnumChildren('')", "3"}});
  // A copy into the group itself copies what was there once.
  Run("plain.CopyTo(plain)");
  EXPECT_EQ(Eval("plain.EnumChildren('')"), "2");
  // A tree root is a group; a copy replaces its id and attributes and adds to its children.
  Run("tree = S.CSettings(); tree.AddValue('k', 'v'); tree.AddChild(S.CSettingsGroup('c'), 'c'); root.CopyTo(tree)");
  ExpectResults({{"tree.IsValue('k')", "false"},
                 {"tree.GetNamedChild('c', false).GetId().c_str()", "c"},
                 {"tree.EnumChildren('')", "4"},
                 {"tree.GetId().c_str()", "root"},
                 {"S.CSettings().GetId().c_str()", ""}});
}

TEST_F(SettingsBindTest, ChildOutlivesItsParent) {
  // kept is held by a holder, and next is its sibling under parent. Dropping parent must not free
  // kept.
  Run("kept = S.SettingsGroupPtrT(S.CSettingsGroup('kept')); parent = S.CSettingsGroup('p')\n"
      "parent.AddChild(kept, ''); parent.AddChild(S.CSettingsGroup('next'), ''); parent = nil");
  Collect();
  // After parent is collected, kept survives with no next sibling.
  ExpectResults({{"kept.get().GetNextSiblingRef()", "nil"}, {"kept.get().GetId().c_str()", "kept"}});
}

TEST_F(SettingsBindTest, LoadsFiles) {
  WorkingFolder folder;
  // WorkingFolder provides the folder against which the relative paths below are resolved.
  folder.Put("properties/x.xml", "<?xml version='1.0'?><top a='1'><inner b='2'/></top>");
  Run("tree = S.CSettings()");
  // After two successful loads of the same file, tree counts two 'top' children. Missing paths
  // give false.
  ExpectResults({{"tree.LoadXml('properties/x.xml')", "true"},
                 {"tree.GetChild('inner', true).GetValue('b').c_str()", "2"},
                 {"tree.LoadXml('properties/missing.xml')", "false"},
                 {"tree.LoadXmlDirect(std.wstring('properties/x.xml'))", "true"},
                 {"tree.EnumChildren('top')", "2"},
                 {"tree.LoadXmlDirect(std.wstring('nothing/here.xml'))", "false"}});
}

TEST_F(SettingsBindTest, BadArguments) {
  // Arguments of the wrong Lua type, such as nil, a number or a file handle, match no overload or
  // constructor.
  ExpectReports({{"root.CopyTo(nil)",
                  "Can't match method to call 'vq.core.CSettingsGroup.CopyTo', candidates are:\n"
                  "CopyTo(vq.core.CSettingsGroup&) const\nParameters are:\n* lua type: nil\nCaused by: no one can be "
                  "used.\n"},
                 {"root.AddChild(5, '')",
                  "Can't match method to call 'vq.core.CSettingsGroup.AddChild', candidates are:\n"
                  "AddChild(const vq.core.SettingsGroupPtrT&, const vq.StringA88&)\nParameters are:\n* number\n* "
                  "string\nCaused by: no one can be used.\n"},
                 {"S.SettingsGroupPtrT(io.stdout)",
                  "Can't match constructor to create vq.core.SettingsGroupPtrT, candidates are:\n"
                  "SettingsGroupPtrT(vq.core.CSettingsGroup*)\nParameters are:\n* userdata\nCaused by: no one can be "
                  "used."}});
  Errors().clear();
  // nil arguments pass matching and raise no error. Afterwards root still has 3 children, and
  // IsValue('') reports true.
  Run("root.AddChild(nil, 'x'); root.AddValue(nil, nil)");
  EXPECT_TRUE(Errors().empty()) << LastError();
  ExpectResults({{"root.EnumChildren('')", "3"}, {"root.IsValue('')", "true"}});
}

}  // namespace
}  // namespace k47test

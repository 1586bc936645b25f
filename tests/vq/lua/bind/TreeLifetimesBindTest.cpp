// What scripts keep of a tree after it let go: nodes and what their getters gave stay whole
// after RemoveNode, Clear or the tree's end; the selection vector holds its nodes; handlers of
// the tree's events may remove or clear nodes while the tree adds or moves one.
#include "GuiBindTestSupport.h"
#include "LifetimeRows.h"

namespace {

using namespace k47test;

// Each Tree() call makes a fresh tree whose handler looks up the global Handler table by event, so
// a row sets its Handler entries before acting and resets Handler = {} before returning, leaving
// later rows with a handler that only allows.
class TreeLifetimesBindTest : public GuiBindTest {
 protected:
  void SetUp() override {
    GuiBindTest::SetUp();
    // Tree(): the group g (user data 1) holding a (2) and b (3), then c (4), none held by a
    // script value; OnTree runs Handler[event] when there is one, and allows.
    Run("icon = vq.graphics.CImage('') N = vq.gui.CTreeWidget.CNode T = vq.gui.CTreeWidget Handler = {} "
        "function OnTree(tree, event, node, other) local h = Handler[event] if h then h(tree, node, other) end "
        "return true end "
        "function Tree() local t = T() local g = t.AddNode(icon, std.wstring('g'), 0, 1) g.RaiseFlag(N.FlagGroup) "
        "t.AddNode(icon, std.wstring('a'), g, 0, 2) t.AddNode(icon, std.wstring('b'), g, 0, 3) "
        "t.AddNode(icon, std.wstring('c'), 0, 4) t.SetEventHandler(vq.lua.CLua.GetLua('gui_bind'), 'OnTree') "
        "return t end "
        "function Data(n) return n and tostring(n.GetUserData()) or 'nil' end");
  }
  void TearDown() override {
    // Every global the fixture or a row sets is cleared here, kept included (the EventNodeRemoved
    // row stores a node in it), so no script value still refers to a node or to OnTree when the
    // base teardown runs.
    Run("icon = nil N = nil T = nil Handler = nil OnTree = nil Tree = nil Data = nil kept = nil");
    GuiBindTest::TearDown();
  }
};

// Each chunk calls collectgarbage after the tree lets go, so a node it still uses is kept alive
// only by the script's own reference; Data turns a missing node into 'nil'. For example, "2nilnil"
// means the removed node still carries user data 2 but has neither parent nor sibling. After
// Clear, the held a still reads g (1) as its parent and g still reads c (4) as its next sibling.
// The refused MoveNode row gives "false0": node 4 stays where it was, and its parent is the root,
// whose user data reads 0.
TEST_F(TreeLifetimesBindTest, Nodes) {
  // Each row is a label, a chunk and the text its return value must give.
  ExpectRows(Host(), {
      {"a node after RemoveNode",
       "local t = Tree() local a = t.FindNodeByUserData(2) t.RemoveNode(a) collectgarbage() "
       "a.SetText(std.wstring('x')) return Data(a) .. Data(a.GetParent()) .. Data(a.GetNextSibling())",
       "2nilnil"},
      {"a child of a removed group",
       "local t = Tree() local g = t.FindNodeByUserData(1) local b = g.GetFirstChild().GetNextSibling() t.RemoveNode(g) "
       "g = nil collectgarbage() return Data(b) .. Data(b.GetParent()) .. Data(b.GetPrevSibling())",
       "3nilnil"},
      {"getters' nodes after Clear",
       "local t = Tree() local g = t.GetFirstNode() local a = g.GetFirstChild() t.Clear() collectgarbage() "
       "a.SetText(std.wstring('y')) return Data(a) .. Data(a.GetParent()) .. Data(g.GetNextSibling()) .. Data(g.GetParent())",
       "214nil"},
      {"a node after the tree's end",
       "local t = Tree() local c = t.FindNodeByUserData(4) t = nil collectgarbage() c.SetUserData(5) "
       "return Data(c) .. Data(c.GetParent()) .. Data(c.GetPrevSibling())",
       "5nilnil"},
      {"a node's text view after the node went",
       "local t = Tree() local n = t.FindNodeByUserData(2) local text = n.GetText() n = nil t.Clear() t = nil "
       "collectgarbage() return tostring(text == std.wstring('a'))",
       "true"},
      {"a node kept from EventNodeRemoved",
       "Handler[T.EventNodeRemoved] = function(tree, node) kept = node end local t = Tree() "
       "t.RemoveNode(t.FindNodeByUserData(1)) t = nil Handler = {} collectgarbage() "
       "return Data(kept) .. Data(kept.GetFirstChild()) .. Data(kept.GetParent())",
       "12nil"},
      {"AddNode whose handler cleared the tree",
       "Handler[T.EventNodeAdded] = function(tree) tree.Clear() collectgarbage() end local t = Tree() "
       "local n = t.AddNode(icon, std.wstring('n'), 0, 9) Handler = {} return tostring(n) .. tostring(t.GetFirstNode())",
       "nilnil"},
      {"AddNode whose handler removed the new node",
       "local t = Tree() Handler[T.EventNodeAdded] = function(tree, node) tree.RemoveNode(node) collectgarbage() end "
       "local n = t.AddNode(icon, std.wstring('n'), 0, 9) Handler = {} return tostring(n) .. Data(t.FindNodeByUserData(9))",
       "nilnil"},
      {"MoveNode whose check removes the old parent",
       "local t = Tree() Handler[T.EventCheckNodeParent] = function(tree, node) tree.RemoveNode(node.GetParent()) "
       "collectgarbage() end local moved = t.MoveNode(t.FindNodeByUserData(2), nil, nil) Handler = {} "
       "return tostring(moved) .. Data(t.FindNodeByUserData(2))",
       "falsenil"},
      {"MoveNode whose check clears the tree",
       "local t = Tree() Handler[T.EventCheckNodeParent] = function(tree) tree.Clear() collectgarbage() end "
       "local moved = t.MoveNode(t.FindNodeByUserData(2), nil, t.FindNodeByUserData(4)) Handler = {} "
       "return tostring(moved) .. tostring(t.GetFirstNode())",
       "falsenil"},
      {"MoveNode whose check removes the previous sibling",
       "local t = Tree() Handler[T.EventCheckNodeParent] = function(tree) tree.RemoveNode(tree.FindNodeByUserData(2)) "
       "collectgarbage() end local moved = t.MoveNode(t.FindNodeByUserData(4), t.FindNodeByUserData(1), "
       "t.FindNodeByUserData(2)) Handler = {} return tostring(moved) .. Data(t.FindNodeByUserData(4).GetParent())",
       "false0"},
  });
}

// Selected marks a (2) and c (4), so v gets them in pre-order. In the first row this gives
// "242nil": at(0), back, begin and front read 2, 4 and 2, and a's parent reads nil because no
// script value holds g here.
TEST_F(TreeLifetimesBindTest, SelectionVectors) {
  Run("function Selected() local t = Tree() t.FindNodeByUserData(2).RaiseFlag(N.FlagSelected) "
      "t.FindNodeByUserData(4).RaiseFlag(N.FlagSelected) local v = T.SelectedNodesT() t.GetSelectedNodes(v) "
      "return t, v end");
  // Pushing nil adds an element that reads as no node, which makes the size 3. Reading through a
  // position after clear gives a report, whereas a reverse position taken before the vector was
  // collected still reads the last node, 4.
  ExpectRows(Host(), {
      {"the selection after Clear and the tree's end",
       "local t, v = Selected() t.Clear() t = nil collectgarbage() "
       "return Data(v.at(0)) .. Data(v.back()) .. Data(v.begin().value) .. Data(v.front().GetParent())",
       "242nil"},
      {"a selection element written through a position outlives the tree",
       "local t, v = Selected() local it = v.begin() it.value = t.FindNodeByUserData(3) t = nil collectgarbage() "
       "return Data(v.at(0)) .. Data(it.value)",
       "33"},
      {"a nil element is none", "local t, v = Selected() v.push_back(nil) return Data(v.back()) .. v.size()", "nil3"},
      {"a position after clear", "local t, v = Selected() local it = v.begin() v.clear() return it.value",
       "error: the position"},
      {"a position after the vector is collected",
       "local t, v = Selected() local it = v.rbegin() v = nil t = nil collectgarbage() return Data(it.value)", "4"},
  });
  // TearDown does not clear Selected, so it is dropped here.
  Run("Selected = nil");
}

}  // namespace

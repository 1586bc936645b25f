// The tree widget and its nodes through vq.gui.CTreeWidget: scripts build, walk, flag, move and
// remove nodes, find the row under a point, read the selection and hear the tree's events in a
// named Lua function, on a tree shown in a window and driven through the widget manager.
#include <string>

#include "vq/gui/views/TreeTestSupport.h"
#include "vq/lua/bind/WidgetBindTestSupport.h"

namespace {

using namespace k47test;

class TreeBindTest : public ScriptedWidgetTest<TreeTest> {
 protected:
  void SetUp() override {
    ScriptedWidgetTest::SetUp();
    Run("icon = vq.graphics.CImage('') N = vq.gui.CTreeWidget.CNode "
        "function Name(n) if not n then return 'nil' elseif not n.GetParent() then return 'root' end "
        "return tostring(n.GetUserData()) end");
  }
  // The shown tree as the global "tree", built from _shape (user data 100, 101, ... in the
  // shape's order).
  CTreeWidgetPtrT ShownTree(const std::string& _shape, const std::set<std::string>& _collapsed = {}) {
    const CTreeWidgetPtrT tree = ShowTree();
    if (tree) {
      Build(*tree, _shape, _collapsed);
      Global<CTreeWidget>("tree", tree.get());
    }
    return tree;
  }
};

TEST_F(TreeBindTest, ScriptsBuildWalkAndFlagNodesOfATreeTheyMade) {
  Run("tree = vq.gui.CTreeWidget() a = tree.AddNode(icon, 'a', 0, 1) b = tree.AddNode(icon, 'b', a, 0, 2) "
      "a.RaiseFlag(N.FlagGroup) c = tree.AddNode(icon, 'c', a, 7, 3) d = tree.AddNode(icon, 'd', 0, 4) "
      "c.RaiseFlag(N.FlagSelected) c.RaiseFlag(N.FlagSelected + N.FlagExpanded)");
  ExpectResults({
      {"Name(b)", "nil"},  // a was no group yet
      {"Name(tree.GetFirstNode()) .. Name(tree.GetFirstNode().GetFirstChild()) .. Name(c.GetParent())", "131"},
      {"Name(a.GetNextSibling()) .. Name(d.GetPrevSibling()) .. Name(a.GetPrevSibling()) .. Name(d.GetNextSibling())",
       "41nilnil"},
      // The invisible root: a group without a parent.
      {"tostring(a.GetParent().ReadFlag(N.FlagGroup)) .. ' ' .. tostring(a.GetParent().GetParent())", "true nil"},
      {"tostring(c.ReadFlag(N.FlagExpanded)) .. tostring(c.ReadFlag(3)) .. c.GetUserType()", "falsetrue7"},
      {"Name(tree.FindNodeByUserData(4)) .. Name(tree.FindNodeByUserData(9))", "4nil"},
      // A tree that was never loaded has no bars: its scroll values read 0 and setting them
      // does nothing (no assertion either).
      {"tree.GetScrollValue(true) .. tree.GetScrollValue(false)", "00"},
  });
  Run("tree.SetScrollValue(true, 30) text = c.GetText() c.SetText(std.wstring('renamed'))");
  ExpectResults({
      {"tostring(text == std.wstring('renamed'))", "true"},  // a view of the node's text
      {"tostring(tree.MoveNode(d, a, c)) .. Name(c.GetNextSibling()) .. Name(d.GetParent())", "true41"},
      {"tostring(tree.MoveNode(d, a, c))", "false"},  // already there
  });
  // Moves the tree's own checks refuse: c's parent is not the top level, d is no group, the
  // root and nodes of another tree do not move. Each is an error of the call; nothing moves.
  Run("other = vq.gui.CTreeWidget() stranger = other.AddNode(icon, 'x', 0, 0)");
  const std::pair<const char*, const char*> refused[] = {
      {"tree.MoveNode(d, nil, c)", "the previous sibling is no child of the new parent"},
      {"tree.MoveNode(c, d, nil)", "the new parent is no group of the tree"},
      {"tree.MoveNode(a.GetParent(), nil, nil)", "the node is none of the tree's"},
      {"tree.MoveNode(stranger, nil, nil)", "the node is none of the tree's"},
      {"tree.MoveNode(d, stranger.GetParent(), nil)", "the new parent is no group of the tree"},
  };
  for (const auto& c : refused) {
    Errors().clear();
    m_Lua->Run(c.first);
    ASSERT_EQ(Errors().size(), 1u) << c.first;
    EXPECT_EQ(Errors()[0], std::string("vq.gui.CTreeWidget.MoveNode: ") + c.second + "\n") << c.first;
  }
  // Found by the script fuzzer: each reached a development assertion of the tree (a load
  // whichever class the call names).
  const std::pair<const char*, const char*> alsoRefused[] = {
      {"tree.RemoveNode(a.GetParent())", "vq.gui.CTreeWidget.RemoveNode: the root is not removed"},
      {"local s = vq.core.CSettingsGroup('tree_widget') tree.Load(s, s)",
       "vq.gui.CBaseWidget.Load: the tree's template names no font"},
      {"local s = vq.core.CSettingsGroup('tree_widget') s.AddValue('tree_template', 'x') "
       "local t = vq.core.CSettingsGroup('templates') local x = vq.core.CSettingsGroup('tree_template') "
       "x.AddValue('id', 'x') x.AddValue('font', 'mono') x.AddValue('check_texture', 'tree_check_one') "
       "t.AddChild(x, '') tree.Load(s, t)",
       "vq.gui.CBaseWidget.Load: the tree's template names no check texture of two frames"},
  };
  for (const auto& c : alsoRefused) {
    Errors().clear();
    m_Lua->Run(c.first);
    ASSERT_EQ(Errors().size(), 1u) << c.first;
    EXPECT_EQ(Errors()[0], std::string(c.second) + "\n") << c.first;
  }
  Errors().clear();
  EXPECT_EQ(Eval("Name(d.GetParent()) .. Name(c.GetNextSibling())"), "14");
  // A node after itself stays where it is.
  EXPECT_EQ(Eval("tostring(tree.MoveNode(d, a, d)) .. Name(d.GetParent()) .. Name(c.GetNextSibling())"), "false14");
  Run("other = nil stranger = nil");
  Run("tree.RemoveNode(a) text = nil");
  ExpectResults({{"Name(tree.GetFirstNode())", "nil"}});
}

TEST_F(TreeBindTest, AReadOnlyNodeReachesOnlyTheConstMembers) {
  const CTreeWidgetPtrT tree = ShownTree("A(B) C");
  ASSERT_NE(tree, nullptr);
  const CTreeWidget* readOnly = tree.get();
  Global<const CTreeWidget>("ro", readOnly);
  Run("a = ro.GetFirstNode()");
  ExpectResults({
      {"Name(a) .. Name(a.GetFirstChild()) .. Name(a.GetNextSibling()) .. a.GetUserType()", "1001011020"},
      {"tostring(a.GetText() == std.wstring('A'))", "true"},
      {"tostring(a.GetParent().GetParent())", "nil"},
  });
  ExpectMismatches({"a.SetText(std.wstring('x'))", "a.SetUserData(1)", "a.SetUserType(1)", "a.RaiseFlag(1)",
                    "a.ReadFlag(1)", "a.ClearFlag(1)", "a.SetColor(a.GetColor())",
                    "ro.RemoveNode(a)"});
  EXPECT_EQ(N("A").GetUserData(), 100);
  EXPECT_EQ(N("A").GetFlags(), unsigned(TreeNode::FlagGroup | TreeNode::FlagExpanded));
}

TEST_F(TreeBindTest, FindNodeByPosGivesTheNodeAndItsRow) {
  // Rows 20 high from y 4 (see TreeTestSupport.h); a row's top edge belongs to the row above.
  ASSERT_NE(ShownTree("Alpha(Beta) Gamma"), nullptr);
  Run("function Find(x, y) local n, r = tree.FindNodeByPos(vq.misc.FloatVector(x, y)) "
      "return Name(n) .. ' ' .. r.X .. ',' .. r.Y .. ',' .. r.Width .. ',' .. r.Height end");
  ExpectResults({
      {"Find(10, 4)", "nil 0,0,0,0"},
      {"Find(10, 5)", "100 4,4,66,21"},
      {"Find(10, 24)", "100 4,4,66,21"},
      {"Find(72, 25)", "101 20,24,56,21"},
      {"Find(10, 64)", "102 4,44,66,21"},
      {"Find(70, 50)", "nil 0,0,0,0"},
  });
  ExpectMismatches({"tree.FindNodeByPos(nil)", "tree.FindNodeByPos(vq.misc.IntRect(1, 1, 1, 1))",
                    "tree.FindNodeByPos()"});
}

TEST_F(TreeBindTest, TheSelectionArrivesInPreOrderIntoTheSameVector) {
  const CTreeWidgetPtrT tree = ShownTree("A(B C) D E", {"A"});
  ASSERT_NE(tree, nullptr);
  N("C").RaiseFlag(TreeNode::FlagSelected);  // inside the collapsed group
  N("E").RaiseFlag(TreeNode::FlagSelected);
  N("A").RaiseFlag(TreeNode::FlagSelected);
  Run("v = vq.gui.CTreeWidget.SelectedNodesT() v.push_back(tree.FindNodeByUserData(103)) "
      "tree.GetSelectedNodes(v) first = v.size() .. ':' .. Name(v.at(0)) .. Name(v.at(1)) .. Name(v.at(2)) "
      "capacity = v.capacity() tree.GetSelectedNodes(v)");
  ExpectResults({
      {"first", "3:100102104"},
      {"v.size() .. ':' .. Name(v.at(0)) .. Name(v.at(1)) .. Name(v.at(2))", "3:100102104"},
      {"tostring(v.capacity() == capacity)", "true"},
  });
  Run("tree.ClearSelection() tree.GetSelectedNodes(v) first = nil capacity = nil");
  ExpectResults({{"v.size()", "0"}});
}

TEST_F(TreeBindTest, ScrollingFollowsTheLoadedBars) {
  std::string shape = "Top";
  for (int i = 0; i < 20; ++i) shape += " N" + std::to_string(i);
  const CTreeWidgetPtrT tree = ShownTree(shape);
  ASSERT_NE(tree, nullptr);
  Run("tree.ScrollToNode(tree.FindNodeByUserData(101))");
  ExpectResults({{"tree.GetScrollValue(true)", "0"}});
  Run("tree.SetScrollValue(true, 40)");
  ExpectResults({{"tree.GetScrollValue(true)", "40"}});
  EXPECT_EQ(tree->GetScrollValue(true), 40.0f);
}

TEST_F(TreeBindTest, ANamedLuaFunctionHearsTheTreesEventsAndDecidesMoves) {
  const CTreeWidgetPtrT tree = ShownTree("G() L");
  ASSERT_NE(tree, nullptr);
  Run("calls = {} answer = true function OnTree(t, event, node, other) "
      "calls[#calls + 1] = event .. ' ' .. Name(node) .. ' ' .. Name(other) return answer end "
      "tree.SetEventHandler(vq.lua.CLua.GetLua('widget_bind'), 'OnTree') "
      "g = tree.FindNodeByUserData(100) l = tree.FindNodeByUserData(101) "
      "a = tree.AddNode(icon, 'new', 0, 7) moved = tree.MoveNode(l, g, nil)");
  ExpectResults({
      {"table.concat(calls, '; ')", "0 7 nil; 3 101 100; 1 101 root"},
      {"tostring(moved) .. Name(l.GetParent())", "true100"},
  });
  Run("calls = {} answer = false moved = tree.MoveNode(l, nil, nil)");
  ExpectResults({{"table.concat(calls, '; ') .. ' ' .. tostring(moved) .. Name(l.GetParent())", "3 101 nil false100"}});
  // A handler that fails or answers nothing refuses, with a report.
  for (const char* handler : {"function OnTree() error('broken') end", "function OnTree() end"}) {
    Run(handler);
    Errors().clear();
    EXPECT_FALSE(tree->MoveNode(N("L"), nullptr, nullptr)) << handler;
    EXPECT_FALSE(Errors().empty()) << handler;
  }
  Run("g = nil l = nil moved = nil");
}

// A handler that moves the node again from its move event nests script calls through the
// engine until the host stack is full: the innermost call is the handler's error, each move
// around it ends, and the tree goes on hearing its handler.
TEST_F(TreeBindTest, AHandlerThatMovesFromItsMoveEventStopsAtTheNestingLimit) {
  const CTreeWidgetPtrT tree = ShownTree("G() L");
  ASSERT_NE(tree, nullptr);
  Run("g = tree.FindNodeByUserData(100) l = tree.FindNodeByUserData(101) bounce = true depth, deepest = 0, 0 "
      "function OnTree(t, event, node, other) "
      "  if event == 1 and bounce then "
      "    depth = depth + 1 deepest = math.max(deepest, depth) "
      "    if Name(node.GetParent()) == '100' then t.MoveNode(node, nil, nil) else t.MoveNode(node, g, nil) end "
      "    depth = depth - 1 "
      "  end "
      "  return true "
      "end "
      "tree.SetEventHandler(vq.lua.CLua.GetLua('widget_bind'), 'OnTree')");
  Errors().clear();
  Run("moved = tree.MoveNode(l, g, nil)");
  ASSERT_EQ(Errors().size(), 1u) << testing::PrintToString(Errors());
  EXPECT_EQ(Errors()[0], "CallLuaFunction: error - can't call OnTree: script calls through the engine are nested too "
                         "deeply (limit 32).");
  // The chunk's own entry and 31 handlers fill the stack.
  ExpectResults({{"tostring(moved) .. ' ' .. deepest .. ' ' .. depth", "true 31 0"}});
  EXPECT_EQ(vexbind::CHost::GetStackDepth(), 0);
  Errors().clear();
  Run("bounce = false moved = tree.MoveNode(l, nil, nil)");
  ExpectResults({{"tostring(moved) .. Name(l.GetParent())", "trueroot"}});
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  Run("g = nil l = nil moved = nil");
}

}  // namespace

// The tree's pointer input through the widget manager: plain, Ctrl and Shift presses with
// the handler's say, the expand box and double clicks, icon and text clicks the handler may
// take, dragging a node before, into or after another with the drop target found again at
// every move, the handler's refusals and the drop mark, scrolling at the edges and by the
// wheel, and drags that end without a move.
#include <functional>

#include "DrawnQuads.h"
#include "TreeTestSupport.h"

namespace {

using namespace k47test;
using vq::misc::Rect;

// Modifier masks passed to the manager's press and release. A step that needs both combines them
// with |, as in the last step of the first test.
constexpr int Shift = CBaseWidget::ShiftPressed;
constexpr int Control = CBaseWidget::ControlPressed;

// A tree is shown and filled by Start, and each row is located by where it falls in the pre-order
// walk of visible nodes. Input goes through the widget manager, except where a test calls the tree
// directly. The handler's requests come from m_Events, and the selection notices come from the
// window's event list.
class TreeInputTest : public TreeTest {
 protected:
  // The window position _x right of the start of the node's row and _y below its top.
  Vector<int> At(const std::string& _name, float _x, float _y) {
    // Counts the visible rows before the wanted node, and tracks how deep it lies. Depth starts at
    // 1 for a top-level node and rises on each Enter.
    struct Finder {
      const TreeNode* wanted;
      int depth = 1, row = 0;
      bool found = false;
      bool Visit(TreeNode& _node) {
        // Returning true stops the walk, so row keeps the wanted node's index. Every other visited
        // node adds one row.
        found = &_node == wanted;
        if (!found) ++row;
        return found;
      }
      void Enter() { ++depth; }
      void Leave() { --depth; }
    } finder{&N(_name)};
    // With true the walk skips the children of closed groups, so row is the visible row index. A
    // node under a closed group is never found, and the expectation below fails for it.
    CTreeWidget::WalkNodes(m_Tree->GetFirstNode(), finder, true);
    EXPECT_TRUE(finder.found) << _name << " is no row";
    // The horizontal scroll is taken off _x and the vertical scroll off _y before RowX and RowY
    // turn depth and row into window coordinates. The result therefore follows the scrolled view.
    return Vector<int>(RowX(finder.depth, _x - m_Tree->GetScrollValue(false)),
                       RowY(finder.row, _y - m_Tree->GetScrollValue(true)));
  }
  // On the node's text (rows without icons: it starts one indent in).
  Vector<int> OnText(const std::string& _name) { return At(_name, TreeIndent + 3, 10); }

  // Press and release at the same spot with the same modifiers. A press that starts a drag
  // therefore ends it at once, without a move.
  void PressWith(const Vector<int>& _pos, int _modifiers) {
    Manager().OnMouseDown(_pos, CBaseWidget::LeftButton, _modifiers);
    Manager().OnMouseUp(_pos, CBaseWidget::LeftButton, _modifiers);
  }
  // The double click is delivered between Click and a further Release. The tests below expect one
  // selection request and one text report from it, or two icon reports when icons are consumed.
  void DoubleClick(const Vector<int>& _pos) {
    Click(_pos.x, _pos.y);
    Manager().OnDoubleClick(_pos, 0);
    Release(_pos.x, _pos.y);
  }
  // The selected nodes' names in pre-order.
  std::string Selection() const {
    CTreeWidget::SelectedNodesT nodes;
    m_Tree->GetSelectedNodes(nodes);
    std::string names;
    // The names are joined by single spaces in the order GetSelectedNodes gives them.
    for (const auto& node : nodes) names += (names.empty() ? "" : " ") + Narrow(node->GetText());
    return names;
  }
  // Counts the selection notices since the last call and then empties the window's list, so each
  // call sees only what came after the previous one.
  int Notices() {
    const int count =
        static_cast<int>(std::count(m_Window->Events.begin(), m_Window->Events.end(), "tree selection_changed"));
    m_Window->Events.clear();
    return count;
  }
  // Names in _collapsed are groups that are left closed. If ShowTree gives no tree, nothing is
  // built and null is returned, which every test checks with ASSERT_NE.
  CTreeWidgetPtrT Start(const std::string& _shape, const std::set<std::string>& _collapsed = {}) {
    m_Tree = ShowTree();
    if (m_Tree) Build(*m_Tree, _shape, _collapsed);
    return m_Tree;
  }

  // The widget under test. Each Start replaces it.
  CTreeWidgetPtrT m_Tree;
};

// Each step gives the pressed node, its modifiers, the expected selection, the selection requests
// the handler records, and the expected anchor. Every press, even a repeated plain press on B,
// must give exactly one notice.
TEST_F(TreeInputTest, PressesSelectOneNodeToggleWithControlAndSelectARunWithShift) {
  ASSERT_NE(Start("A(B C D E) F"), nullptr);
  const struct {
    const char* node;
    int modifiers;
    const char* selection;
    std::vector<std::string> asked;
    const char* anchor;
  } steps[] = {
      {"F", 0, "F", {"select F"}, "F"},
      {"B", 0, "B", {"select B"}, "B"},
      {"B", 0, "B", {"select B"}, "B"},
      {"D", Control, "B D", {"select D"}, "D"},
      {"B", Control, "D", {}, "B"},
      {"E", Shift, "B C D E", {"select B", "select C", "select D", "select E"}, "B"},
      {"F", Control, "B C D E F", {"select F"}, "F"},
      {"E", Control, "B C D F", {}, "E"},
      {"C", Shift, "C D E F", {"select C", "select D", "select E"}, "E"},
      {"F", Shift, "F", {"select F"}, "F"},
      {"B", Shift | Control, "B F", {"select B"}, "B"},
  };
  // The steps run on one tree, so each starts from the selection and anchor the previous step
  // left.
  for (const auto& s : steps) {
    PressWith(OnText(s.node), s.modifiers);
    EXPECT_EQ(Selection(), s.selection) << s.node << " " << s.modifiers;
    EXPECT_EQ(m_Events.Take(), s.asked) << s.node << " " << s.modifiers;
    EXPECT_EQ(Notices(), 1) << s.node << " " << s.modifiers;
    ASSERT_NE(m_Tree->GetAnchor(), nullptr);
    EXPECT_EQ(Narrow(m_Tree->GetAnchor()->GetText()), s.anchor) << s.node << " " << s.modifiers;
  }
  // PressWith always releases, so no step may leave a drag running.
  EXPECT_FALSE(m_Tree->IsDragging()) << "every press was released";
}

// RefusedSelections names nodes whose selection the handler refuses. A Shift run from B to D
// therefore skips C, and a Control press on E adds nothing.
TEST_F(TreeInputTest, RefusedSelectionsLeaveTheirNodesAlone) {
  ASSERT_NE(Start("A(B C D) E"), nullptr);
  m_Events.RefusedSelections = {"C", "E"};
  PressWith(OnText("B"), 0);
  PressWith(OnText("D"), Shift);
  EXPECT_EQ(Selection(), "B D");
  PressWith(OnText("A"), Control);
  PressWith(OnText("E"), Control);
  EXPECT_EQ(Selection(), "A B D");
  // A press without a release. Since E's selection is refused, the tree must not start a drag
  // either.
  Manager().OnMouseDown(OnText("E"), CBaseWidget::LeftButton, 0);
  EXPECT_EQ(Selection(), "") << "a refused plain press has cleared the selection";
  EXPECT_FALSE(m_Tree->IsDragging());
  // Notices was not called before in this test, so this counts the notices of all five presses
  // above.
  EXPECT_EQ(Notices(), 5) << "and still tells it";
  // With every selection refused, a plain press on A leaves nothing selected and a Control press
  // on B adds nothing.
  m_Events.RefuseAll = true;
  PressWith(OnText("A"), 0);
  PressWith(OnText("B"), Control);
  EXPECT_EQ(Selection(), "");
}

// The tree's own OnMouseDown is called with tree coordinates, and its result says whether the
// press was taken. The last argument marks a broadcast.
TEST_F(TreeInputTest, APressBelowTheRowsClearsTheSelectionAndIsNotTaken) {
  ASSERT_NE(Start("A B"), nullptr);
  const Vector<int> below(20, 120);  // tree coordinates, under the two rows
  EXPECT_FALSE(m_Tree->OnMouseDown(below, CBaseWidget::LeftButton, 0, false));
  EXPECT_EQ(Notices(), 0) << "nothing was selected";
  // A is selected directly through its flag, so clearing it must give exactly one notice.
  N("A").RaiseFlag(TreeNode::FlagSelected);
  EXPECT_FALSE(m_Tree->OnMouseDown(below, CBaseWidget::LeftButton, 0, false));
  EXPECT_EQ(Selection(), "");
  EXPECT_EQ(Notices(), 1);
  // Even on a row, a broadcast press is not taken and selects nothing.
  EXPECT_FALSE(m_Tree->OnMouseDown(Vector<int>(20, 10), CBaseWidget::LeftButton, 0, true)) << "broadcast";
  EXPECT_EQ(Selection(), "");
}

TEST_F(TreeInputTest, TheExpandBoxTogglesAGroupAndClosingDeselectsItsNodes) {
  ASSERT_NE(Start("A(B C(D)) E"), nullptr);
  // The expand box lies near the left of A's row: 5 in and 7 down.
  const Vector<int> box = At("A", 5, 7);
  // D lies inside C inside A, so closing A must deselect it.
  N("D").RaiseFlag(TreeNode::FlagSelected);
  PressWith(box, 0);
  EXPECT_FALSE(N("A").ReadFlag(TreeNode::FlagExpanded));
  EXPECT_EQ(Selection(), "") << "D was below the closed group";
  EXPECT_EQ(Notices(), 1);
  // After collapsing, only A and E are visible: 2 rows of 20 plus 1 gives 41.
  EXPECT_EQ(m_Tree->GetVScroll()->GetMaxValue(), 2 * 20 + 1.0f) << "laid out again";
  PressWith(box, 0);
  EXPECT_TRUE(N("A").ReadFlag(TreeNode::FlagExpanded));
  // Reopening selects nothing, so it gives no notice.
  EXPECT_EQ(Notices(), 0);
  EXPECT_TRUE(m_Events.Take().empty()) << "no selection was offered";
  PressWith(At("E", 5, 7), 0);
  EXPECT_TRUE(N("E").ReadFlag(TreeNode::FlagExpanded)) << "a leaf's box area toggles it too";
  EXPECT_EQ(Selection(), "");
}

// With m_Icons each row carries an icon. The icon is hit at TreeIndent + 6, and the text starts
// after TreeIcon.
TEST_F(TreeInputTest, IconsAndTextsGoToTheHandlerAndDoubleClicksToggle) {
  m_Icons = true;
  ASSERT_NE(Start("A(B) C(D)", {"C"}), nullptr);
  const Vector<int> icon = At("B", TreeIndent + 6, 10);
  const Vector<int> text = At("C", TreeIndent + TreeIcon + 5, 10);
  // With ConsumeIcons the handler takes the icon click, so the press reports the icon and selects
  // nothing. Without it, the press goes on to ask for selection.
  m_Events.ConsumeIcons = true;
  PressWith(icon, 0);
  EXPECT_EQ(m_Events.Take(), std::vector<std::string>({"icon B"}));
  EXPECT_EQ(Selection(), "");
  m_Events.ConsumeIcons = false;
  PressWith(icon, 0);
  EXPECT_EQ(m_Events.Take(), std::vector<std::string>({"icon B", "select B"}));
  EXPECT_EQ(Selection(), "B");

  // The first click selects C and the double click reports its text. While texts are consumed, C
  // stays closed.
  m_Events.ConsumeTexts = true;
  DoubleClick(text);
  EXPECT_EQ(m_Events.Take(), std::vector<std::string>({"select C", "text C"}));
  EXPECT_FALSE(N("C").ReadFlag(TreeNode::FlagExpanded));
  m_Events.ConsumeTexts = false;
  DoubleClick(text);
  EXPECT_EQ(m_Events.Take(), std::vector<std::string>({"select C", "text C"}));
  EXPECT_TRUE(N("C").ReadFlag(TreeNode::FlagExpanded)) << "a double click on the text opens the group";
  // On the box, the press closes C and the double click opens it again.
  DoubleClick(At("C", 5, 7));
  EXPECT_TRUE(N("C").ReadFlag(TreeNode::FlagExpanded)) << "the press and the double click each toggle";
  m_Events.ConsumeIcons = true;
  // Both the press and the double click report A's icon. Since both are consumed, A is neither
  // selected nor toggled.
  DoubleClick(At("A", TreeIndent + 6, 10));
  EXPECT_EQ(m_Events.Take(), std::vector<std::string>({"icon A", "icon A"}));
  EXPECT_TRUE(N("A").ReadFlag(TreeNode::FlagExpanded));
  EXPECT_FALSE(m_Tree->OnDoubleClick(Vector<int>(20, 120), 0, false)) << "no row";
}

TEST_F(TreeInputTest, DraggingMovesANodeBeforeIntoOrAfterAnother) {
  // Rows are 21 high for a drop: a group's thirds end at 7 and 14, a leaf's half at 10.5.
  const struct {
    // For each case: the dragged node, the row it is held over, and the y within that row. Then
    // the expected target and mode, the shape after the release, and the handler's calls, which
    // are a parent check and then the move report.
    const char* dragged;
    const char* over;
    float y;
    const char* target;  // "" for none
    CTreeWidget::DropModes mode;
    const char* shape;
    std::vector<std::string> asked;
  } cases[] = {
      {"B", "F", 3, "F", CTreeWidget::DropBefore, "A(C) D(E) B F G", {"check B under none", "moved B from A"}},
      {"B", "F", 15, "F", CTreeWidget::DropAfter, "A(C) D(E) F B G", {"check B under none", "moved B from A"}},
      {"B", "G", 10, "G", CTreeWidget::DropInto, "A(C) D(E) F G(B)", {"check B under G", "moved B from A"}},
      {"C", "B", 3, "B", CTreeWidget::DropBefore, "A(C B) D(E) F G", {"check C under A", "moved C from A"}},
      {"B", "C", 15, "C", CTreeWidget::DropAfter, "A(C B) D(E) F G", {"check B under A", "moved B from A"}},
      {"F", "A", 15, "A", CTreeWidget::DropAfter, "A(B C F) D(E) G", {"check F under A", "moved F from root"}},
      {"F", "D", 3, "D", CTreeWidget::DropBefore, "A(B C) F D(E) G", {"check F under none", "moved F from root"}},
      {"C", "A", 10, "A", CTreeWidget::DropInto, "A(B C) D(E) F G", {"check C under A"}},
      {"D", "E", 3, "", CTreeWidget::DropBefore, "A(B C) D(E) F G", {}},
      {"D", "D", 10, "", CTreeWidget::DropInto, "A(B C) D(E) F G", {}},
      {"B", "C", 3, "", CTreeWidget::DropBefore, "A(B C) D(E) F G", {}},
      {"C", "B", 15, "", CTreeWidget::DropAfter, "A(B C) D(E) F G", {}},
  };
  for (const auto& c : cases) {
    const std::string what = std::string(c.dragged) + " over " + c.over + " at " + std::to_string(c.y);
    m_Nodes.clear();
    // Each case starts from the same fresh tree. G is an empty, closed group, so y = 10 over it
    // falls into its middle third.
    ASSERT_NE(Start("A(B C) D(E) F G()", {"G"}), nullptr);
    // The dragged node is held here, so its flag can still be read after it has moved.
    const TreeNodePtrT dragged(&N(c.dragged));
    // The press selects the dragged node and starts the drag.
    Press(OnText(c.dragged).x, OnText(c.dragged).y);
    ASSERT_TRUE(m_Tree->IsDragging()) << what;
    // E is selected after the press, so a case that moves D can check that D's descendants lose
    // their selection.
    N("E").RaiseFlag(TreeNode::FlagSelected);
    // The press's requests are dropped, so only the drop's calls are compared.
    m_Events.Take();
    const Vector<int> over = At(c.over, TreeIndent + 3, c.y);
    Move(over.x, over.y);
    EXPECT_EQ(m_Tree->GetDropTarget() ? Narrow(m_Tree->GetDropTarget()->GetText()) : "", c.target) << what;
    if (*c.target) {
      EXPECT_EQ(m_Tree->GetDropMode(), c.mode) << what;
    }
    // This leaves only the release's notices for Notices to count.
    m_Window->Events.clear();
    Release(over.x, over.y);
    EXPECT_FALSE(m_Tree->IsDragging()) << what;
    EXPECT_EQ(m_Tree->GetDropTarget(), nullptr) << what;
    EXPECT_EQ(Shape(m_Tree->GetFirstNode()), c.shape) << what;
    EXPECT_EQ(m_Events.Take(), c.asked) << what;
    // A move happened when the last recorded call is a move report. The move gives one notice and
    // leaves the dragged node unselected. Otherwise the node keeps the selection from the press.
    const bool moved = !c.asked.empty() && c.asked.back().rfind("moved", 0) == 0;
    EXPECT_EQ(Notices(), moved ? 1 : 0) << what;
    EXPECT_EQ(dragged->ReadFlag(TreeNode::FlagSelected), !moved) << what;
    if (moved && std::string(c.dragged) == "D") {
      EXPECT_FALSE(N("E").ReadFlag(TreeNode::FlagSelected)) << what;
    }
  }
}

// G is closed and empty. Dropping D into it must open G, and D and its selected child E must both
// lose their selection.
TEST_F(TreeInputTest, ADropIntoAnEmptyGroupOpensItAndDescendantsOfTheMovedNodeAreUnselected) {
  ASSERT_NE(Start("A(B) D(E) G()", {"G"}), nullptr);
  Press(OnText("D").x, OnText("D").y);
  N("E").RaiseFlag(TreeNode::FlagSelected);
  const Vector<int> into = At("G", TreeIndent + 3, 10);
  Move(into.x, into.y);
  Release(into.x, into.y);
  EXPECT_EQ(Shape(m_Tree->GetFirstNode()), "A(B) G(D(E))");
  EXPECT_TRUE(N("G").ReadFlag(TreeNode::FlagExpanded));
  EXPECT_EQ(Selection(), "");
  // Five rows are now visible (A, B, G, D, E): 5 × 20 + 1 = 101.
  EXPECT_EQ(m_Tree->GetVScroll()->GetMaxValue(), 5 * 20 + 1.0f);
}

TEST_F(TreeInputTest, TheHandlerIsAskedAgainWheneverTheNewParentChangesAndMayRefuse) {
  ASSERT_NE(Start("A(B C) D E"), nullptr);
  // The handler refuses any move to the top level. Moves before D or before E would put B there,
  // so they find no target.
  m_Events.RefusedParents = {"none"};
  Press(OnText("B").x, OnText("B").y);
  m_Events.Take();
  for (const char* over : {"D", "E"}) {
    const Vector<int> pos = At(over, TreeIndent + 3, 3);
    Move(pos.x, pos.y);
    EXPECT_EQ(m_Tree->GetDropTarget(), nullptr) << over;
  }
  // Over C at y = 15, B would go after C, still under A. The second move, one pixel on, finds the
  // same parent.
  const Vector<int> inside = At("C", TreeIndent + 3, 15);
  Move(inside.x, inside.y);
  Move(inside.x + 1, inside.y);
  ASSERT_NE(m_Tree->GetDropTarget(), nullptr);
  EXPECT_EQ(m_Events.Take(), std::vector<std::string>({"check B under none", "check B under none", "check B under A"}))
      << "asked after each refusal, and once for the same parent";
  // The move over E is refused, which clears the target, so the release moves nothing.
  const Vector<int> refused = At("E", TreeIndent + 3, 3);
  Move(refused.x, refused.y);
  Release(refused.x, refused.y);
  EXPECT_EQ(Shape(m_Tree->GetFirstNode()), "A(B C) D E");
}

TEST_F(TreeInputTest, ADragEndsWithoutAMoveOutsideTheTreeOrWhenItsNodeGoes) {
  ASSERT_NE(Start("A(B C) D E"), nullptr);
  const Vector<int> onE = At("E", TreeIndent + 3, 3);
  Press(OnText("B").x, OnText("B").y);
  Move(onE.x, onE.y);
  ASSERT_NE(m_Tree->GetDropTarget(), nullptr);
  // Releasing far outside the tree ends the drag and moves nothing, although a target was found.
  Release(700, 600);
  EXPECT_FALSE(m_Tree->IsDragging());
  EXPECT_EQ(Shape(m_Tree->GetFirstNode()), "A(B C) D E");
  // A later press and release must not complete the drag that has already ended.
  Click(onE.x, onE.y - 40);  // a press and release inside the tree later
  EXPECT_EQ(Shape(m_Tree->GetFirstNode()), "A(B C) D E");

  Press(OnText("C").x, OnText("C").y);
  Move(onE.x, onE.y);
  // Removing the dragged node ends the drag, so the release that follows moves nothing.
  m_Tree->RemoveNode(N("C"));
  EXPECT_FALSE(m_Tree->IsDragging());
  Release(onE.x, onE.y);
  EXPECT_EQ(Shape(m_Tree->GetFirstNode()), "A(B) D E");

  // This is found again because C's removal moved E up one row.
  const Vector<int> onLastE = At("E", TreeIndent + 3, 3);
  Press(OnText("B").x, OnText("B").y);
  Move(onLastE.x, onLastE.y);
  ASSERT_EQ(m_Tree->GetDropTarget(), &N("E"));
  // Removing the current target ends the drag and clears the target.
  m_Tree->RemoveNode(N("E"));
  EXPECT_FALSE(m_Tree->IsDragging()) << "the target went";
  EXPECT_EQ(m_Tree->GetDropTarget(), nullptr);
  Release(onLastE.x, onLastE.y);
  EXPECT_EQ(Shape(m_Tree->GetFirstNode()), "A(B) D");
}

// A selection handler that takes the pressed node out of the tree (or empties the tree)
// leaves no drag behind: the moves and the release that follow move nothing.
TEST_F(TreeInputTest, ASelectionHandlerThatRemovesThePressedNodeStartsNoDrag) {
  // One way for the handler to change the tree during the selection event, and the shape expected
  // afterwards.
  struct Road {
    const char* what;
    std::function<void(CTreeWidget&, TreeNode&)> act;
    const char* shape;
  };
  const Road roads[] = {
      {"removed", [](CTreeWidget& _tree, TreeNode& _node) { _tree.RemoveNode(_node); }, "A(B) D E"},
      {"parent removed", [](CTreeWidget& _tree, TreeNode& _node) { _tree.RemoveNode(*_node.GetParent()); }, "D E"},
      {"tree cleared", [](CTreeWidget& _tree, TreeNode&) { _tree.Clear(); }, ""},
  };
  for (const Road& road : roads) {
    ASSERT_NE(Start("A(B C) D E"), nullptr);
    const TreeNodePtrT pressed(&N("C"));
    // The handler below records the call first and returns the recorder's answer, so only the
    // change made by road.act differs from a plain recorder.
    const CTreeEventRecorder recorder{&m_Events};
    m_Tree->SetEventHandler(CTreeWidget::EventHandlerT(
        [&](CTreeWidget& _tree, CTreeWidget::Events _event, TreeNode& _node, TreeNode* _other) {
          const bool answer = recorder(_tree, _event, _node, _other);
          // The change is made only when the pressed node C is offered for selection.
          if (_event == CTreeWidget::EventOnNodeSelection && &_node == pressed.get()) road.act(_tree, _node);
          return answer;
        }));
    const Vector<int> onE = At("E", TreeIndent + 3, 3);
    Press(OnText("C").x, OnText("C").y);
    EXPECT_FALSE(m_Tree->IsDragging()) << road.what;
    Move(onE.x, onE.y);
    Release(onE.x, onE.y);
    EXPECT_EQ(Shape(m_Tree->GetFirstNode()), road.shape) << road.what;
    // In every road the pressed node has left the tree.
    EXPECT_EQ(pressed->GetParent(), nullptr) << road.what;
    // The recorder-only handler is restored before the next road builds its tree.
    m_Tree->SetEventHandler(CTreeWidget::EventHandlerT(recorder));
    m_Nodes.clear();
  }
}

TEST_F(TreeInputTest, DraggingNearAnEdgeScrollsOnePixelPerMove) {
  std::string shape;
  // Twenty top-level rows with long names make the view scroll both ways.
  for (int i = 0; i < 20; ++i) shape += " NodeWithAVeryLongName" + std::to_string(10 + i);
  ASSERT_NE(Start(shape), nullptr);
  m_Tree->SetScrollValue(true, 50);
  m_Tree->SetScrollValue(false, 30);
  // The pressed row is found with the scroll already at 50 down and 30 across.
  const Vector<int> pressed = At("NodeWithAVeryLongName14", TreeIndent + 60, 10);
  Press(pressed.x, pressed.y);
  ASSERT_TRUE(m_Tree->IsDragging());
  // The view is 190 x 140 (less the bars) from the tree's corner at (100, 100); within 20 of
  // its edges each move scrolls by one.
  const struct {
    int x, y;
    float h, v;
  } moves[] = {
      {200, 170, 30, 50}, {200, 115, 30, 49}, {200, 115, 30, 48}, {200, 170, 30, 48},
      {200, 225, 30, 49}, {110, 170, 29, 49}, {275, 170, 30, 49}, {269, 170, 30, 49},
  };
  for (const auto& m : moves) {
    Move(m.x, m.y);
    EXPECT_EQ(m_Tree->GetScrollValue(false), m.h) << m.x << "," << m.y;
    EXPECT_EQ(m_Tree->GetScrollValue(true), m.v) << m.x << "," << m.y;
  }
  // The view scrolls only when the pointer moves. The frames that follow with the pointer at rest
  // must leave it at 48.
  Move(200, 115);
  Frame(100);
  Frame(100);
  EXPECT_EQ(m_Tree->GetScrollValue(true), 48.0f) << "a pointer resting at the edge does not scroll";
}

TEST_F(TreeInputTest, AWheelTurnDuringADragScrollsAndFindsTheTargetAgain) {
  ASSERT_NE(Start("A B C D E F G H I J"), nullptr);
  Press(OnText("B").x, OnText("B").y);
  const Vector<int> overF = At("F", TreeIndent + 3, 3);
  Move(overF.x, overF.y);
  ASSERT_EQ(m_Tree->GetDropTarget(), &N("F"));
  // One notch of -1 scrolls one 20-pixel row down. The point over F then shows G, so the target
  // must be found again without a move.
  Wheel(overF.x, overF.y, -1);
  EXPECT_EQ(m_Tree->GetScrollValue(true), 20.0f) << "a notch toward the user scrolls a row down";
  EXPECT_EQ(m_Tree->GetDropTarget(), &N("G")) << "the same place now shows the next row";
  Release(overF.x, overF.y);
  // The release at the same point puts B before G.
  EXPECT_EQ(Shape(m_Tree->GetFirstNode()), "A C D E F B G H I J");
}

TEST_F(TreeInputTest, TheDropMarkIsALineBetweenRowsOrTheTargetsStrip) {
  // E is dragged: a drop after its previous sibling would move nothing, so D is no target.
  ASSERT_NE(Start("A(B C) D E"), nullptr);
  // The press on E starts the drag whose drop marks are drawn below.
  Press(OnText("E").x, OnText("E").y);
  // Redraws the tree and returns the bounds of every vertex in the given colour. An empty Rect
  // means nothing in that colour was drawn.
  auto mark = [&](vq::u32 _colour) {
    m_Renderer.ClearDraws();
    m_Tree->Draw(&m_Renderer.Renderer());
    RecordedDraw drawn{};
    for (const vq::graphics::ScreenVertex& v : m_Renderer.Vertices())
      if (v.diffuse == _colour) drawn.Vertices.push_back(v);
    return DrawBounds(drawn);
  };
  const struct {
    const char* over;
    float y;
    Rect<float> line, strip;
  } cases[] = {
      // B (row 1, depth 2): its icon column starts at 104 + 32; a line 40 long at its top or bottom.
      {"B", 3, {136, 124, 40, 0}, {}},
      {"C", 15, {136, 164, 40, 0}, {}},
      // A drop into A: its strip behind the text in the drop colour, and no line.
      {"A", 10, {}, {120, 104, 10, 20}},
      {"A", 15, {}, {120, 104, 10, 20}},
  };
  for (const auto& c : cases) {
    const Vector<int> pos = At(c.over, TreeIndent + 3, c.y);
    Move(pos.x, pos.y);
    ASSERT_NE(m_Tree->GetDropTarget(), nullptr) << c.over << " " << c.y;
    if (c.line.Width > 0) {
      EXPECT_EQ(mark(TreeDragTarget), c.line) << c.over << " " << c.y;
    } else {
      EXPECT_EQ(mark(TreeDragTarget), c.strip) << c.over << " " << c.y;
      EXPECT_NE(mark(TreeTextSelected), Rect<float>()) << "its text in the highlighted colour";
    }
  }
  // Moving back onto E and releasing drops E on itself, which moves nothing.
  Move(OnText("E").x, OnText("E").y);
  Release(OnText("E").x, OnText("E").y);
  EXPECT_EQ(Shape(m_Tree->GetFirstNode()), "A(B C) D E") << "dropped on itself";
  EXPECT_EQ(mark(TreeDragTarget), Rect<float>()) << "no mark without a drag";
}

}  // namespace

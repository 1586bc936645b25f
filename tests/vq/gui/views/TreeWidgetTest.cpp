// The tree widget: its looks and bars from "tree_template", the events of adding, moving and
// removing nodes, the scroll ranges of the layout, finding rows by position, scrolling to a
// node, clearing, the selection queries, drawing its rows, and trees without a font, a
// template or a two-frame check texture.
#include <functional>
#include <limits>

#include "DrawnQuads.h"
#include "TreeTestSupport.h"
#include "support/TestSupport.h"

namespace {

using namespace k47test;
using vq::graphics::Color;
using vq::misc::Rect;

// The vertical bar keeps to the right edge and stretches with the height; the horizontal bar keeps
// to the bottom edge and stretches with the width.
constexpr vq::u32 ScrollAnchorsV = CWidget::AnchorRight | CWidget::AnchorTop | CWidget::AnchorBottom;
constexpr vq::u32 ScrollAnchorsH = CWidget::AnchorLeft | CWidget::AnchorRight | CWidget::AnchorBottom;

TEST_F(TreeTest, ALoadedTreeTakesItsLooksAndBarsFromTheTemplate) {
  const CTreeWidgetPtrT tree = ShowTree();
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->GetFont(), MonoFont());
  EXPECT_EQ(tree->GetInsets(), (vq::gui::Insets<float>{4, 4, 4, 4}));
  EXPECT_EQ(tree->GetIndent(), 16.0f);
  EXPECT_EQ(tree->GetDragLineLength(), 40.0f);
  ASSERT_NE(tree->GetCheckTexture(), nullptr);
  EXPECT_EQ(tree->GetTreeColor(CTreeWidget::ColorTextNormal).ToARGB(), TreeTextNormal);
  EXPECT_EQ(tree->GetTreeColor(CTreeWidget::ColorTextSelected).ToARGB(), TreeTextSelected);
  EXPECT_EQ(tree->GetTreeColor(CTreeWidget::ColorSelection).ToARGB(), TreeSelection);
  EXPECT_EQ(tree->GetTreeColor(CTreeWidget::ColorDragTarget).ToARGB(), TreeDragTarget);
  EXPECT_EQ(tree->GetSize(), Vector<float>(200, 150)) << "the layout's size after the preferred one";
  // Width 82 = two indents of 16, then 40 and a bar of 10; height 50 = a bar of 10 and 40.
  EXPECT_EQ(tree->GetPreferredSize(), Vector<float>(2 * 16 + 40 + 10, 10 + 40)) << "indents and both bars";

  const auto& v = tree->GetVScroll();
  const auto& h = tree->GetHScroll();
  ASSERT_NE(v, nullptr);
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(v->IsVertical());
  EXPECT_FALSE(h->IsVertical()) << "each bar's orientation comes from its own template";
  // The vertical bar sits inside the right inset at x 186 = 200 - 4 - 10 and is 132 = 150 - 8 - 10
  // high, which leaves the corner below it free; the horizontal bar starts at y 136 and is 182
  // wide.
  EXPECT_EQ(v->GetOffset(), Vector<float>(200 - 4 - 10, 4));
  EXPECT_EQ(v->GetSize(), Vector<float>(10, 150 - 8 - 10));
  EXPECT_EQ(h->GetOffset(), Vector<float>(4, 150 - 4 - 10));
  EXPECT_EQ(h->GetSize(), Vector<float>(200 - 8 - 10, 10));
  EXPECT_EQ(v->GetAnchors(), ScrollAnchorsV);
  EXPECT_EQ(h->GetAnchors(), ScrollAnchorsH);
  // Both the wheel and the arrow buttons step one row of 20.
  EXPECT_EQ(v->GetMouseWheelK(), TreeRow);
  EXPECT_EQ(v->GetButtonValue(), TreeRow);

  // The three children are the two bars and, last, the background image, which covers the whole
  // 200 x 150 widget.
  const vq::gui::CBaseWidget::WidgetsT& children = tree->GetChildWidgets();
  ASSERT_EQ(children.size(), 3u);
  const auto* back = dynamic_cast<const vq::gui::CImageWidget*>(children.back().get());
  ASSERT_NE(back, nullptr) << "the background lies behind the bars";
  EXPECT_EQ(back->GetSize(), Vector<float>(200, 150));
  EXPECT_EQ(back->GetImage().GetFlags(), vq::graphics::CImage::FlagBoxImage | vq::graphics::CImage::FlagIntDest);
}

// In the build, "E()" makes E a group with no children, so F can go under E while G is refused
// under the plain node D.
TEST_F(TreeTest, AddingMovingAndRemovingNodesTellsTheHandler) {
  const CTreeWidgetPtrT tree = ShowTree();
  ASSERT_NE(tree, nullptr);
  Build(*tree, "A(B C) D E()");
  // Each step's action returns its result, and the tree's shape and the handler's lines are
  // checked after it; Take empties the log so each step sees only its own lines. A parent question
  // is asked before every move, even for the ones that fail: step 5 repeats a move already in
  // place, and step 6 names B as its own previous sibling. Step 8 removes A together with C and D,
  // but the handler hears only A.
  const struct Step {
    std::function<bool()> action;
    bool result;
    const char* shape;
    std::vector<std::string> events;
  } steps[] = {
      {[&] { return tree->AddNode(vq::graphics::CImage(), u"F", &N("E"), 1, 2) != nullptr; },
       true,
       "A(B C) D E(F)",
       {"added F"}},
      {[&] { return tree->AddNode(vq::graphics::CImage(), u"G", &N("D"), 1, 2) != nullptr; },
       false,
       "A(B C) D E(F)",
       {}},
      {[&] { return tree->MoveNode(N("B"), nullptr, &N("D")); },
       true,
       "A(C) D B E(F)",
       {"check B under none", "moved B from A"}},
      {[&] { return tree->MoveNode(N("D"), &N("A"), &N("C")); },
       true,
       "A(C D) B E(F)",
       {"check D under A", "moved D from root"}},
      {[&] { return tree->MoveNode(N("D"), &N("A"), &N("C")); }, false, "A(C D) B E(F)", {"check D under A"}},
      {[&] { return tree->MoveNode(N("B"), &N("A"), &N("B")); }, false, "A(C D) B E(F)", {"check B under A"}},
      {[&] {
         m_Events.RefusedParents = {"E"};
         return tree->MoveNode(N("B"), &N("E"), nullptr);
       },
       false,
       "A(C D) B E(F)",
       {"check B under E"}},
      {[&] {
         tree->RemoveNode(N("A"));
         return true;
       },
       true,
       "B E(F)",
       {"removed A"}},
  };
  // Collects the assertion texts raised from here on; step 6 raises the one about the new previous
  // sibling's parent.
  AssertionRecorder assertions;
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    EXPECT_EQ(steps[i].action(), steps[i].result) << "step " << i;
    EXPECT_EQ(Shape(tree->GetFirstNode()), steps[i].shape) << "step " << i;
    EXPECT_EQ(m_Events.Take(), steps[i].events) << "step " << i;
  }
  EXPECT_TRUE(assertions.Saw("!_new_prev_sibling || _new_prev_sibling->m_Parent==_new_parent"));
  // Removing the root must raise exactly one assertion and leave the nodes, the handler log and
  // the window's events untouched.
  const std::size_t before = assertions.Count();
  tree->RemoveNode(tree->GetRoot());
  EXPECT_TRUE(assertions.Saw("&_node!=m_Root"));
  EXPECT_EQ(assertions.Count(), before + 1);
  EXPECT_EQ(Shape(tree->GetFirstNode()), "B E(F)") << "the root stays";
  EXPECT_TRUE(m_Events.Take().empty());
  EXPECT_TRUE(m_Window->Events.empty()) << "no selection change is told";
}

TEST_F(TreeTest, ANodeAddedUnderARemovedGroupStaysOutOfTheTree) {
  const CTreeWidgetPtrT tree = ShowTree();
  ASSERT_NE(tree, nullptr);
  Build(*tree, "A(B) C");
  // held keeps A alive after RemoveNode detaches it, so D can be added under it below.
  const TreeNodePtrT held(&N("A"));  // as a script holds it
  tree->RemoveNode(*held);
  const float rangeBefore = tree->GetVScroll()->GetMaxValue();
  m_Events.Take();
  TreeNode* added = tree->AddNode(vq::graphics::CImage(), u"D", held.get(), 0, 0);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->GetParent(), held.get());
  EXPECT_EQ(Shape(held.get()), "A(B D)");
  EXPECT_EQ(Shape(tree->GetFirstNode()), "C");
  EXPECT_EQ(tree->GetVScroll()->GetMaxValue(), rangeBefore) << "the tree's rows did not change";
  EXPECT_EQ(m_Events.Take(), std::vector<std::string>({"added D"}));
}

// The vertical range is the rows' height plus one pixel, at least 1; the horizontal range is the
// widest row plus one indent. A row at depth d is 16 (d - 1) + 16 + 10 per character wide, so
// Gamma at depth 2 gives 32 + 50 = 82 and a range of 98, against a page of 80 - 10 - 8 = 62.
TEST_F(TreeTest, TheLayoutGivesTheBarsTheRowsHeightAndTheWidestRow) {
  const CTreeWidgetPtrT tree = ShowTree();
  ASSERT_NE(tree, nullptr);
  const struct {
    const char* shape;
    std::set<std::string> collapsed;
    float height, width;
  } cases[] = {
      {"", {}, 0, 0},
      {"Alpha(Beta Gamma) Delta", {}, 4 * 20, 32 + 50},
      {"Alpha(Beta Gamma) Delta", {"Alpha"}, 2 * 20, 16 + 50},
      {"A(B(Longer)) C", {"B"}, 3 * 20, 32 + 10},
      {"A(B(Longer)) C", {}, 4 * 20, 48 + 60},
  };
  for (const auto& c : cases) {
    tree->Clear();
    Build(*tree, c.shape, c.collapsed);
    tree->SetSize(80, 70);  // rows and bars of more than the page
    EXPECT_EQ(tree->GetVScroll()->GetMaxValue(), std::max(1.0f, c.height + 1)) << c.shape;
    EXPECT_EQ(tree->GetVScroll()->GetPageSize(), std::min(70.0f - 10 - 8, std::max(1.0f, c.height + 1))) << c.shape;
    EXPECT_EQ(tree->GetHScroll()->GetMaxValue(), c.width + 16) << c.shape;
    EXPECT_EQ(tree->GetHScroll()->GetPageSize(), std::min(80.0f - 10 - 8, c.width + 16)) << c.shape;
    // The horizontal buttons step half the page, 31 here.
    EXPECT_EQ(tree->GetHScroll()->GetButtonValue(), (80.0f - 10 - 8) / 2) << c.shape;
  }
}

TEST_F(TreeTest, ARowsTopEdgeBelongsToTheRowAbove) {
  const CTreeWidgetPtrT tree = ShowTree();
  ASSERT_NE(tree, nullptr);
  // Rows (tree coordinates): Alpha 4..25 from x 4, 66 wide; Beta 24..45 from x 20, 56 wide;
  // Gamma 44..65 from x 4, 66 wide.
  Build(*tree, "Alpha(Beta) Gamma");
  const struct {
    float x, y;
    const char* node;
    Rect<float> rect;
  } cases[] = {
      {10, 4, "", {}},
      {10, 5, "Alpha", {4, 4, 66, 21}},
      {10, 24, "Alpha", {4, 4, 66, 21}},
      {72, 24, "", {}},
      {72, 25, "Beta", {20, 24, 56, 21}},
      {10, 44, "", {}},
      {25, 44, "Beta", {20, 24, 56, 21}},
      {10, 64, "Gamma", {4, 44, 66, 21}},
      {69.5f, 64.5f, "Gamma", {4, 44, 66, 21}},
      {70, 50, "", {}},
      {10, 65, "", {}},
  };
  // Each case starts from Alpha and a rect of ones, so a miss must clear both outputs. y 24 lies
  // in both Alpha's and Beta's rects and goes to Alpha; at x 72, past Alpha's end at 70, it finds
  // nothing even though Beta reaches 76. y 4, the very top, y 65, below Gamma, and x 70, just past
  // Gamma's end, find nothing.
  for (const auto& c : cases) {
    TreeNode* node = &N("Alpha");
    Rect<float> rect(1, 1, 1, 1);
    tree->FindNodeByPos(Vector<float>(c.x, c.y), node, rect);
    EXPECT_EQ(node ? Narrow(node->GetText()) : "", c.node) << c.x << "," << c.y;
    EXPECT_EQ(rect, c.rect) << c.x << "," << c.y;
  }
}

TEST_F(TreeTest, ScrollingToANodePutsItThreeRowsBelowTheTop) {
  const CTreeWidgetPtrT tree = ShowTree();
  ASSERT_NE(tree, nullptr);
  std::string shape = "Top(Middle(DeepNodeWithLongName)) Closed(Hidden)";
  for (int i = 0; i < 17; ++i) shape += " N" + std::to_string(i);
  Build(*tree, shape, {"Closed"});
  // 21 rows (421 with the extra pixel) in a page of 132; the widest row 3 * 16 + 200, and
  // one more indent: 264 in a page of 182.
  ASSERT_EQ(tree->GetVScroll()->GetMaxValue(), 421.0f);
  ASSERT_EQ(tree->GetHScroll()->GetMaxValue(), 264.0f);
  // Rows: Top 0, Middle 1, the deep node 2, Closed 3, then N0 to N16 in rows 4 to 20. N10 in row
  // 14 gives 280 - 60 = 220. The deep node would need -20 and stays at 0, and its depth of 3 moves
  // the view 32 to the right. N16 would need 340 and stops at the largest value, 289, as does
  // Hidden under the collapsed Closed.
  const struct {
    const char* node;
    float h, v;
  } cases[] = {
      {"N10", 0, 14 * 20 - 60}, {"DeepNodeWithLongName", 32, 0}, {"N1", 0, 5 * 20 - 60},
      {"Hidden", 0, 421 - 132}, {"N16", 0, 421 - 132},
  };
  for (const auto& c : cases) {
    // Starting from a horizontal value of 40 shows what ScrollToNode chooses for it.
    tree->SetScrollValue(false, 40);
    tree->ScrollToNode(N(c.node));
    EXPECT_EQ(tree->GetScrollValue(false), c.h) << c.node;
    EXPECT_EQ(tree->GetScrollValue(true), c.v) << c.node;
  }
  // From a value of 0, a node built on its own still sends the view to the largest value.
  const TreeNodePtrT stranger(new TreeNode(vq::graphics::CImage(), u"x", 0, 0));
  tree->SetScrollValue(true, 0);
  tree->ScrollToNode(*stranger);
  EXPECT_EQ(tree->GetScrollValue(true), 421 - 132) << "a node of no tree is no row either";
}

// The press on C's text in row 2 starts a drag, and Clear must end it and drop the anchor; the
// held C is left detached. The range keeps the ten rows' 201 until AddNode lays out again with one
// row, 21, and the later release over Z's row moves nothing.
TEST_F(TreeTest, ClearingKeepsTheScrollRangesUntilTheNextLayout) {
  const CTreeWidgetPtrT tree = ShowTree();
  ASSERT_NE(tree, nullptr);
  Build(*tree, "A B C D E F G H I J");
  const TreeNodePtrT held(&N("C"));
  Press(RowX(1, 20), RowY(2, 10));
  ASSERT_TRUE(tree->IsDragging());
  tree->Clear();
  EXPECT_EQ(tree->GetFirstNode(), nullptr);
  EXPECT_FALSE(tree->IsDragging());
  EXPECT_EQ(tree->GetAnchor(), nullptr);
  EXPECT_EQ(tree->GetVScroll()->GetMaxValue(), 201.0f);
  EXPECT_EQ(held->GetParent(), nullptr);
  tree->AddNode(vq::graphics::CImage(), u"Z", nullptr, 0, 0);
  EXPECT_EQ(tree->GetVScroll()->GetMaxValue(), 21.0f);
  Release(RowX(1, 20), RowY(0, 10));
  EXPECT_EQ(Shape(tree->GetFirstNode()), "Z");
}

TEST_F(TreeTest, SelectionQueriesSeeCollapsedGroupsAndUpdateNodesOpensThem) {
  const CTreeWidgetPtrT tree = ShowTree();
  ASSERT_NE(tree, nullptr);
  // A, B and E start collapsed, so only A and E are rows (range 41), while the selected nodes are
  // C, D and E.
  Build(*tree, "A(B(C) D) E(F)", {"A", "B", "E"});
  for (const char* name : {"C", "D", "E"}) N(name).RaiseFlag(TreeNode::FlagSelected);
  // selected starts with the unselected A, so the expected result shows that the call replaces the
  // set.
  CTreeWidget::SelectedNodesT selected{&N("A")};
  tree->GetSelectedNodes(selected);
  EXPECT_EQ(selected, (CTreeWidget::SelectedNodesT{&N("C"), &N("D"), &N("E")}));
  EXPECT_EQ(tree->GetVScroll()->GetMaxValue(), 2 * 20 + 1.0f);
  // UpdateNodes opens A and B, above the selected C and D; E stays shut because only E itself, and
  // not F, is selected. That leaves five rows.
  tree->UpdateNodes();
  EXPECT_TRUE(N("A").ReadFlag(TreeNode::FlagExpanded));
  EXPECT_TRUE(N("B").ReadFlag(TreeNode::FlagExpanded));
  EXPECT_FALSE(N("E").ReadFlag(TreeNode::FlagExpanded)) << "F is not selected";
  EXPECT_TRUE(tree->GetRoot().ReadFlag(TreeNode::FlagExpanded));
  EXPECT_EQ(tree->GetVScroll()->GetMaxValue(), 5 * 20 + 1.0f) << "every selected node is a row";
  EXPECT_EQ(tree->FindNodeByUserData(105), &N("F")) << "user data 100 + its place in the shape";
  EXPECT_EQ(tree->FindNodeByUserData(7), nullptr);
  EXPECT_EQ(tree->GetFirstNode(), &N("A"));
  tree->ClearSelection();
  tree->GetSelectedNodes(selected);
  EXPECT_TRUE(selected.empty());
  EXPECT_TRUE(m_Window->Events.empty()) << "script changes of the selection are not told";
  EXPECT_TRUE(m_Events.Take().empty());
}

// Twelve rows give a range of 241 against a page of 132, so stored values run from 0 to 109.
// Negatives and NaN store 0, infinity and 1e9 store the top, and the horizontal bar, whose range
// fits its page, stores only 0.
TEST_F(TreeTest, ScrollValuesStayInTheirRange) {
  const CTreeWidgetPtrT tree = ShowTree();
  ASSERT_NE(tree, nullptr);
  std::string shape;
  for (int i = 0; i < 12; ++i) shape += " NodeNumber" + std::to_string(i);
  Build(*tree, shape);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const float maxV = 241 - 132;
  const float maxH = 0;  // the widest row and an indent (152) fit the page (182)
  const struct {
    bool vertical;
    float value, stored;
  } cases[] = {{true, 30, 30},     {true, -5, 0},  {true, nan, 0},  {true, inf, maxV},
               {true, 1e9f, maxV}, {false, -1, 0}, {false, nan, 0}, {false, 500, maxH}};
  for (const auto& c : cases) {
    tree->SetScrollValue(c.vertical, c.value);
    EXPECT_EQ(tree->GetScrollValue(c.vertical), c.stored) << c.vertical << " " << c.value;
  }
}

// Alpha and Gamma are groups whose box is the two-frame check texture, and Gamma is collapsed, so
// Delta is no row. Distinct colours let each quad be found by its diffuse: Alpha's own colour,
// each icon's colour, the selection strip and the two text colours.
TEST_F(TreeTest, RowsAreDrawnAsBoxIconStripAndTextInTheirColours) {
  const CTreeWidgetPtrT tree = ShowTree();
  ASSERT_NE(tree, nullptr);
  // Set before Build so every node gets the 12 x 12 icon.
  m_Icons = true;
  Build(*tree, "Alpha(Beta) Gamma(Delta)", {"Gamma"});
  N("Beta").RaiseFlag(TreeNode::FlagSelected);
  N("Beta").SetColor(Color(0xFF0000FFu));
  N("Alpha").SetColor(Color(0xFFFF8000u));
  const vq::u32 icons[] = {0xFF010101u, 0xFF020202u, 0xFF030303u};
  int i = 0;
  for (const char* name : {"Alpha", "Beta", "Gamma"}) N(name).GetIcon().SetColor(Color(icons[i++]));
  // Only this frame's quads are searched; the helpers below give the index of the first matching
  // quad, or -1.
  m_Renderer.ClearDraws();
  m_Window->Draw(&m_Renderer.Renderer());
  const std::vector<DrawnQuad> quads = DrawnQuads(m_Renderer);
  auto first = [&](auto _match) {
    const auto found = std::find_if(quads.begin(), quads.end(), _match);
    return found == quads.end() ? -1 : static_cast<int>(found - quads.begin());
  };
  auto at = [&](const Rect<float>& _bounds) {
    return first([&](const DrawnQuad& _q) { return _q.Bounds == _bounds; });
  };
  auto colour = [&](vq::u32 _diffuse) { return first([&](const DrawnQuad& _q) { return _q.Diffuse == _diffuse; }); };

  // Alpha, row 0 at (104, 104): an open box, its icon, its own colour.
  const int alphaBox = at(Rect<float>(108, 110, 8, 8));
  ASSERT_GE(alphaBox, 0);
  // The box is the 8 x 8 square centred in the first indent, at 104 + 4 and 104 + 6. An open group
  // uses the left half of the strip and a closed one the right half.
  EXPECT_EQ(quads[alphaBox].MaxU, 0.5f) << "frame 0";
  const int alphaIcon = at(Rect<float>(120, 108, 12, 12));
  const int alphaText = colour(0xFFFF8000u);
  // Beta, row 1 at (120, 124): no box, the strip behind its text, the selected colour.
  const int betaIcon = at(Rect<float>(136, 128, 12, 12));
  const int strip = colour(TreeSelection);
  const int betaText = colour(TreeTextSelected);
  // Gamma, row 2 at (104, 144): a closed box, the normal colour.
  const int gammaBox = at(Rect<float>(108, 150, 8, 8));
  ASSERT_GE(gammaBox, 0);
  EXPECT_EQ(quads[gammaBox].MinU, 0.5f) << "frame 1";
  const int gammaText = colour(TreeTextNormal);
  // Sorted indices mean the quads were drawn in this order, and order.front() >= 0 together with
  // the sorting rules out any -1.
  const std::vector<int> order = {alphaBox, alphaIcon, alphaText, betaIcon, strip, betaText, gammaBox, gammaText};
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end()) && order.front() >= 0) << ::testing::PrintToString(order);
  EXPECT_EQ(quads[alphaIcon].Diffuse, icons[0]);
  EXPECT_EQ(quads[betaIcon].Diffuse, icons[1]);
  // Beta's row starts at 120, its icon at 136 and its text at 148; the strip covers only the text,
  // four characters of 10, over the full row height of 20.
  EXPECT_EQ(quads[strip].Bounds, Rect<float>(148, 124, 40, 20));
  EXPECT_EQ(quads[betaText].Bounds.X, 148.0f);
  EXPECT_EQ(quads[betaText].Bounds.Y, 124.0f);
  EXPECT_EQ(colour(0xFF0000FFu), -1) << "a highlighted row's own colour gives way";
  EXPECT_EQ(at(Rect<float>(124, 170, 8, 8)), -1) << "Delta is inside a closed group";
  EXPECT_EQ(std::count_if(quads.begin(), quads.end(), [](const DrawnQuad& _q) { return _q.Diffuse == 0xFF030303u; }),
            1);
}

// Thirty rows scrolled 190 down and 30 across overflow the view both ways. Every vertex in the
// normal text colour must stay within 104..286 by 104..236, the area inside the insets and left of
// and above the bars.
TEST_F(TreeTest, RowsOutsideTheRowAreaAreClipped) {
  const CTreeWidgetPtrT tree = ShowTree();
  ASSERT_NE(tree, nullptr);
  std::string shape;
  for (int i = 0; i < 30; ++i) shape += " RowWithAVeryLongName" + std::to_string(10 + i);
  Build(*tree, shape);
  tree->SetScrollValue(true, 190);
  tree->SetScrollValue(false, 30);
  m_Renderer.ClearDraws();
  tree->Draw(&m_Renderer.Renderer());
  RecordedDraw texts{};
  for (const vq::graphics::ScreenVertex& v : m_Renderer.Vertices())
    if (v.diffuse == TreeTextNormal) texts.Vertices.push_back(v);
  ASSERT_FALSE(texts.Vertices.empty());
  EXPECT_EQ(DrawBounds(texts), Rect<float>(104, 104, 182, 132)) << "rows under the bars and insets are cut";
}

// Both an unknown template and one without a font stop the load after an "m_Font" assertion, so
// the widget has no id, no bars, no children and a zero size, and is found by its type. It still
// holds nodes and tells the handler. Calls that need the layout do nothing: no row is found,
// scrolling stays at 0 with a "scroll" assertion, nothing is drawn and the mouse handlers decline.
TEST_F(TreeTest, ATreeWithoutAFontHasNoRowsAndNoBars) {
  for (const char* name : {"fontless", "no_such_template"}) {
    AssertionRecorder assertions;
    Show(std::string("<tree_widget id='tree' tree_template='") + name + "' x='100' y='100' width='200' height='150'/>",
         TreeTemplates);
    // The id is one of the common keys, which a load that stopped never reads.
    CTreeWidgetPtrT tree;
    for (const vq::gui::WidgetPtrT& child : m_Window->GetChildWidgets())
      if (auto* found = dynamic_cast<CTreeWidget*>(child.get())) tree = found;
    ASSERT_NE(tree, nullptr) << name;
    EXPECT_TRUE(tree->GetId().empty());
    tree->SetEventHandler(CTreeWidget::EventHandlerT(CTreeEventRecorder{&m_Events}));
    EXPECT_TRUE(assertions.Saw("m_Font")) << name;
    EXPECT_EQ(tree->GetVScroll(), nullptr);
    EXPECT_EQ(tree->GetHScroll(), nullptr);
    EXPECT_TRUE(tree->GetChildWidgets().empty());
    EXPECT_EQ(tree->GetSize(), Vector<float>(0, 0)) << "not even the common keys are read";
    tree->SetSize(200, 150);
    Build(*tree, "A(B) C");
    EXPECT_EQ(Shape(tree->GetFirstNode()), "A(B) C");
    tree->AddNode(vq::graphics::CImage(), u"D", nullptr, 0, 0);
    EXPECT_EQ(m_Events.Take(), std::vector<std::string>({"added D"}));
    TreeNode* node = &N("A");
    Rect<float> rect;
    tree->FindNodeByPos(Vector<float>(10, 10), node, rect);
    EXPECT_EQ(node, nullptr);
    tree->ScrollToNode(N("B"));
    tree->SetScrollValue(true, 10);
    EXPECT_EQ(tree->GetScrollValue(true), 0.0f);
    EXPECT_TRUE(assertions.Saw("scroll"));
    m_Renderer.ClearDraws();
    tree->Draw(&m_Renderer.Renderer());
    EXPECT_TRUE(m_Renderer.Draws().empty()) << name;
    EXPECT_FALSE(tree->OnMouseDown(Vector<int>(10, 10), CBaseWidget::LeftButton, 0, false));
    EXPECT_FALSE(tree->OnDoubleClick(Vector<int>(10, 10), 0, false));
    EXPECT_FALSE(tree->OnMouseWheel(Vector<int>(10, 10), 1, 0, false));
    // m_Nodes.insert keeps existing keys, so without this the second pass's N("A") would still
    // return the first tree's node.
    m_Nodes.clear();
  }
  // A tree made with no load and no handler still moves and removes nodes: Y goes to the root
  // after X, and removing X leaves Y alone.
  const CTreeWidgetPtrT bare(new CTreeWidget());
  TreeNodesT n = BuildTree(*bare, "X(Y)");
  bare->MoveNode(*n["Y"], nullptr, n["X"]);
  bare->RemoveNode(*n["X"]);
  EXPECT_EQ(Shape(bare->GetFirstNode()), "Y");
  EXPECT_EQ(bare->GetPreferredSize(), Vector<float>(0, 0));
}

// The one-frame check texture raises an assertion and is not kept, while the bars still load.
// Without it no 8 x 8 box is drawn, and a press at (108, 110), where the box would be, selects the
// group instead.
TEST_F(TreeTest, ACheckTextureOfOneFrameIsNotTaken) {
  AssertionRecorder assertions;
  const CTreeWidgetPtrT tree = ShowTree("one_frame");
  ASSERT_NE(tree, nullptr);
  EXPECT_TRUE(assertions.Saw("check_tex && check_tex->EnumFrames()==2"));
  EXPECT_EQ(tree->GetCheckTexture(), nullptr);
  ASSERT_NE(tree->GetVScroll(), nullptr) << "the rest of the template loads";
  Build(*tree, "Group(Leaf)");
  m_Renderer.ClearDraws();
  tree->Draw(&m_Renderer.Renderer());
  const std::vector<DrawnQuad> quads = DrawnQuads(m_Renderer);
  EXPECT_TRUE(std::none_of(quads.begin(), quads.end(), [](const DrawnQuad& _q) {
    return _q.Bounds.Width == 8 && _q.Bounds.Height == 8;
  })) << "no expand box";
  Press(100 + 8, 100 + 10);
  EXPECT_TRUE(N("Group").ReadFlag(TreeNode::FlagSelected)) << "no box to hit: the row is selected";
}

}  // namespace

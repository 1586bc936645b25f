// The widget tree: z-order by layer, deferred removal and re-sorting, parent links, lookup,
// flags, coordinates, anchors, and the notices that bubble up to the window.
#include <gtest/gtest.h>

#include <cmath>

#include "WidgetTestSupport.h"
#include "support/TestSupport.h"

namespace {

using namespace k47test;
using vq::u32;
using vq::gui::CBaseWindow;
using Ptr = boost::intrusive_ptr<CProbeWidget>;

// Lists the children's ids in the order the parent holds them, front first. For example, adding a,
// b and c on one layer gives "c b a".
std::string Order(const CBaseWidget& _parent) {
  std::string order;
  for (const vq::gui::WidgetPtrT& child : _parent.GetChildWidgets())
    order += (order.empty() ? "" : " ") + std::string(child->GetId().c_str());
  return order;
}

// Builds a detached probe whose layer is set before it has a parent.
Ptr Layered(const char* _id, u32 _layer) {
  Ptr probe(new CProbeWidget(_id));
  probe->SetLayer(_layer);
  return probe;
}

// Returns the child so the test keeps its own reference and can change the child later.
Ptr AddLayered(CBaseWidget& _parent, const char* _id, u32 _layer) {
  const Ptr child = Layered(_id, _layer);
  _parent.AddWidget(child);
  return child;
}

TEST(WidgetTree, TopLayerChildrenGoInFrontOfOrdinarySiblingsAndBehindAlwaysOnTopOnes) {
  CBaseWindow root;
  const Ptr a = Layered("a", CWidget::LayerTop);
  root.AddWidget(a);
  root.AddWidget(Layered("b", CWidget::LayerTop));
  root.AddWidget(Layered("c", CWidget::LayerTop));
  // Each newly added child goes in front of the children already on its layer, so the last one
  // added is listed first.
  EXPECT_EQ(Order(root), "c b a");
  // LayerTop is not kept as given: on adding, each of these children is given layer 1.
  for (const auto& child : root.GetChildWidgets()) EXPECT_EQ(child->GetLayer(), 1u);

  CBaseWindow onlyOnTop;
  onlyOnTop.AddWidget(Layered("top", CWidget::LayerAlwaysOnTop));
  const Ptr first = Layered("first", CWidget::LayerTop);
  onlyOnTop.AddWidget(first);
  onlyOnTop.AddWidget(Layered("second", CWidget::LayerTop));
  EXPECT_EQ(first->GetLayer(), 1u) << "only always-on-top siblings: layer 1";
  EXPECT_EQ(Order(onlyOnTop), "top second first");

  CBaseWindow fives;
  // Higher layers sit in front, and within layer 5 the newest child leads.
  fives.AddWidget(Layered("x", 5));
  fives.AddWidget(Layered("low", 2));
  fives.AddWidget(Layered("y", 5));
  fives.AddWidget(Layered("z", 5));
  EXPECT_EQ(Order(fives), "z y x low") << "a child goes in front of the siblings of its layer";

  // a is already a child, so adding it again neither moves it nor duplicates it.
  root.AddWidget(a);
  root.AddWidget(nullptr);
  EXPECT_EQ(Order(root), "c b a") << "adding a child twice or a null child changes nothing";
  EXPECT_EQ(a->GetParentWidget(), &root);
}

TEST(WidgetTree, ChangedLayersAreSortedAtTheNextUpdateKeepingTheOrderOfEqualLayers) {
  CBaseWindow root;
  const Ptr a = AddLayered(root, "a", 3);
  const Ptr b = AddLayered(root, "b", 2);
  const Ptr c = AddLayered(root, "c", 1);
  // A layer change does not move a child at once; the parent re-sorts at its next Update.
  c->SetLayer(CWidget::LayerAlwaysOnTop);
  a->SetLayer(2);
  EXPECT_EQ(Order(root), "a b c") << "the order waits for the update";
  root.Update();
  // After the sort c, now always on top, leads, and a and b, both on layer 2, keep their earlier
  // relative order.
  EXPECT_EQ(Order(root), "c a b");

  const Ptr orphan = Layered("orphan", 0);
  // A widget without a parent just stores the new layer, since there is no sibling list to
  // re-sort.
  orphan->SetLayer(7);
  EXPECT_EQ(orphan->GetLayer(), 7u);
}

TEST(WidgetTree, RemovedChildStaysListedUntilTheParentsUpdateThenLosesItsParent) {
  CBaseWindow root;
  CBaseWindow other;
  const Ptr a = Layered("a", 0);
  const Ptr b = Layered("b", 0);
  const Ptr foreign = Layered("foreign", 0);
  root.AddWidget(a);
  root.AddWidget(b);
  other.AddWidget(foreign);

  // Removal only marks a with FlagDead and returns true. A child of another parent, or a null
  // pointer, returns false and marks nothing.
  EXPECT_TRUE(root.RemoveWidget(a.get()));
  EXPECT_FALSE(root.RemoveWidget(foreign)) << "another parent's child";
  EXPECT_FALSE(root.RemoveWidget(static_cast<CWidget*>(nullptr)));
  EXPECT_TRUE(a->GetFlags() & CBaseWidget::FlagDead);
  EXPECT_FALSE(foreign->GetFlags() & CBaseWidget::FlagDead);
  EXPECT_EQ(Order(root), "b a");
  EXPECT_EQ(a->GetParentWidget(), &root);

  // The update detaches dead children first, clearing their parent link, and only then updates the
  // rest, so a is never updated.
  root.Update();
  EXPECT_EQ(Order(root), "b");
  EXPECT_EQ(a->GetParentWidget(), nullptr);
  EXPECT_EQ(a->Updates, 0) << "a dead child is detached before the children update";
  EXPECT_EQ(b->Updates, 1);
}

TEST(WidgetTree, AChildThatOutlivesItsParentNoLongerPointsAtIt) {
  const Ptr child = Layered("child", 0);
  {
    // The parent window is the only owner here; destroying it at the end of the block clears the
    // child's parent link.
    vq::gui::CBaseWindowPtrT parent(new CBaseWindow());
    parent->AddWidget(child);
    EXPECT_EQ(child->GetParentWidget(), parent.get());
  }
  EXPECT_EQ(child->GetParentWidget(), nullptr);
  // The child kept its default offset, so the expected absolute position is the zero vector.
  EXPECT_EQ(child->GetAbsPos(true), Vector<float>()) << "nothing above it is asked";
}

TEST(WidgetTree, RemoveAllWidgetsLetsEveryChildGoAtOnce) {
  CBaseWindow root;
  const Ptr a = Layered("a", 0);
  root.AddWidget(a);
  root.AddWidget(Layered("b", 0));
  // Unlike RemoveWidget, this takes effect at once: no Update is needed to empty the list or clear
  // the parent links.
  root.RemoveAllWidgets();
  EXPECT_TRUE(root.GetChildWidgets().empty());
  EXPECT_EQ(a->GetParentWidget(), nullptr);
}

TEST(WidgetTree, DisabledWidgetSkipsItsOwnUpdateButItsChildrenUpdate) {
  CBaseWindow root;
  const Ptr parent = Layered("parent", 0);
  const Ptr child = Layered("child", 0);
  root.AddWidget(parent);
  parent->AddWidget(child);
  // Disabling stops only the parent's own DoUpdate; the update still walks into its children.
  parent->AddFlags(CBaseWidget::FlagDisabled);
  root.Update();
  EXPECT_EQ(parent->Updates, 0);
  EXPECT_EQ(child->Updates, 1);
}

TEST(WidgetTree, LayChildWidgetInFrontMovesTheChildDirectlyBeforeTheOther) {
  CBaseWindow root;
  const Ptr a = AddLayered(root, "a", 1);
  const Ptr b = AddLayered(root, "b", 4);
  const Ptr c = AddLayered(root, "c", 9);
  // a takes b's layer, 4, so the stable re-sort at the next Update keeps it directly before b.
  root.LayChildWidgetInFront(*a, *b);
  EXPECT_EQ(Order(root), "c a b");
  EXPECT_EQ(a->GetLayer(), 4u);
  root.Update();
  EXPECT_EQ(Order(root), "c a b") << "the stable re-sort keeps it in front";

  root.LayChildWidgetInFront(*a, *a);
  EXPECT_EQ(Order(root), "c a b");

  // The member form goes through the widget's parent: c leaves the front and lands directly before
  // b.
  c->LayInFront(*b);
  EXPECT_EQ(Order(root), "a c b");
}

TEST(WidgetTree, LayChildWidgetInFrontOfNonChildrenIsReportedAndChangesNothing) {
  CBaseWindow root;
  const Ptr a = AddLayered(root, "a", 1);
  const Ptr b = AddLayered(root, "b", 2);
  const Ptr stranger = Layered("stranger", 7);
  // The recorder captures failed assertion expressions as text, so the test can check which
  // precondition fired while the calls return without changing anything.
  AssertionRecorder assertions;
  // Passing a widget that is not a child of root in either position trips an assertion and leaves
  // the order and both layers as they were.
  root.LayChildWidgetInFront(*stranger, *a);
  root.LayChildWidgetInFront(*a, *stranger);
  EXPECT_EQ(Order(root), "b a");
  EXPECT_EQ(a->GetLayer(), 1u);
  EXPECT_EQ(stranger->GetLayer(), 7u);
  EXPECT_TRUE(assertions.Saw(
      "std::find(m_ChildWidgets.begin(), m_ChildWidgets.end(), WidgetPtrT(&_child))!=m_ChildWidgets.end()"));
  EXPECT_TRUE(assertions.Saw("std::find(m_ChildWidgets.begin(), m_ChildWidgets.end(), "
                             "boost::intrusive_ptr<const CWidget>(&_in_front_of_widget))!=m_ChildWidgets.end()"));

  // A widget with no parent trips the parent assertion in LayInFront.
  stranger->LayInFront(*a);
  EXPECT_TRUE(assertions.Saw("GetParentWidget()"));
}

TEST(WidgetTree, GetWidgetFindsDirectChildrenFirstThenSearchesEachSubtreeInTurn) {
  CBaseWindow root;
  const Ptr first = Layered("first", 1);
  const Ptr second = Layered("second", 2);
  root.AddWidget(first);
  root.AddWidget(second);
  const Ptr deepInSecond = Layered("target", 0);
  const Ptr deepInFirst = Layered("target", 0);
  second->AddWidget(deepInSecond);
  first->AddWidget(deepInFirst);

  // Without the recursive flag, only direct children are matched.
  EXPECT_EQ(root.GetWidget("target"), nullptr) << "not a direct child";
  // second has the higher layer and so is in front, so its subtree is searched before first's.
  EXPECT_EQ(root.GetWidget("target", true).get(), deepInSecond.get()) << "front child's subtree first";
  const Ptr direct = Layered("target", 0);
  root.AddWidget(direct);
  // The direct child wins over the deeper matches even though it sits behind them on layer 0,
  // because all direct children are checked before any subtree.
  EXPECT_EQ(root.GetWidget("target", true).get(), direct.get());
  const CBaseWindow& constRoot = root;
  EXPECT_EQ(constRoot.GetWidget("missing", true), nullptr);
}

TEST(WidgetTree, SetFlagsToldOfHiddenAndDisabledChangesBeforeTheWordIsStored) {
  struct CFlagWatcher : CWidget {
    CFlagWatcher() : CWidget("") {}
    std::vector<std::string> Seen;
    void OnHiddenChanged(bool _hidden) override {
      Seen.push_back(std::string("hidden ") + (_hidden ? "1" : "0") + " while " + std::to_string(GetFlags()));
    }
    void OnDisabledChanged(bool _disabled) override {
      Seen.push_back(std::string("disabled ") + (_disabled ? "1" : "0") + " while " + std::to_string(GetFlags()));
    }
  };
  boost::intrusive_ptr<CFlagWatcher> w(new CFlagWatcher());
  // Both callbacks run before the new word is stored, so each one sees the flags as 0.
  w->AddFlags(CBaseWidget::FlagHidden | CBaseWidget::FlagDisabled);
  // Adding a flag other than hidden or disabled calls neither callback.
  w->AddFlags(CBaseWidget::FlagClipDraw);
  // Removing Disabled calls back with false while the word still holds all three flags, logged as
  // 7.
  w->RemFlags(CBaseWidget::FlagDisabled);
  EXPECT_EQ(w->Seen, (std::vector<std::string>{"hidden 1 while 0", "disabled 1 while 0", "disabled 0 while 7"}));
  EXPECT_EQ(w->GetFlags(), u32(CBaseWidget::FlagHidden | CBaseWidget::FlagClipDraw));
}

TEST(WidgetTree, AdaptPosRoundsHalvesAwayFromZeroAndUndoesTheRotation) {
  struct Case {
    Vector<float> offset;
    float angle;
    Vector<int> parent;
    Vector<int> local;
  };
  const float quarter = static_cast<float>(M_PI / 2);
  const Case cases[] = {
      {{0.5f, 0}, 0, {3, 0}, {3, 0}},     // 2.5 rounds to 3
      {{0.5f, 0}, 0, {0, 0}, {-1, 0}},    // -0.5 rounds to -1
      {{10, 20}, 0, {15, 27}, {5, 7}},
      {{10, 0}, quarter, {10, 5}, {5, 0}},  // a quarter turn: local x runs down the parent's y
  };
  for (const Case& c : cases) {
    const Ptr w = Layered("w", 0);
    w->SetOffset(c.offset.x, c.offset.y);
    w->SetRotation(vq::misc::MatrixRotation(c.angle));
    // AdaptPos subtracts the offset, undoes the rotation and rounds. So 3 - 0.5 = 2.5 gives 3, 0 -
    // 0.5 = -0.5 gives -1, and (10, 5) - (10, 0) = (0, 5) turned back a quarter gives (5, 0).
    EXPECT_EQ(w->AdaptPos(c.parent), c.local) << c.parent.x << "," << c.parent.y;
    // The round trip is checked only for whole offsets, because rounding 2.5 to 3 drops the half
    // and cannot be undone exactly.
    if (c.offset.x == std::floor(c.offset.x)) {
      EXPECT_EQ(w->UnadaptPos(c.local), c.parent);
    }
  }
}

TEST(WidgetTree, PolyIsTheRectangleTransformedIntoTheParent) {
  const Ptr w = Layered("w", 0);
  w->SetSize(20, 10);
  w->SetOffset(100, 50);
  w->SetRotation(vq::misc::MatrixScale(2, 3));
  // The 20 by 10 rectangle is scaled to 40 by 30 by the matrix and then placed at the offset (100,
  // 50).
  EXPECT_EQ(w->GetPoly(), vq::misc::Poly4FromRect(vq::misc::Rect<float>(100, 50, 40, 30)));
}

TEST(WidgetTree, AnchorsFollowTheParentsResize) {
  struct Case {
    u32 anchors;
    Vector<float> parentFrom, parentTo;
    Vector<float> offset, size;  // expected after the resize
  };
  // Per axis: anchoring both edges lets the size take the parent's change, anchoring only left or
  // top keeps offset and size, and anchoring only right or bottom moves the offset by the change,
  // so a parent 100 wider moves x from 10 to 110. With neither edge anchored, offset and size
  // scale by the ratio: width 100 to 150 gives 10 * 1.5 = 15 and 80 * 1.5 = 120.
  const u32 L = CWidget::AnchorLeft, R = CWidget::AnchorRight, T = CWidget::AnchorTop, B = CWidget::AnchorBottom;
  // The child starts at (10, 10) with size (80, 80).
  const Case cases[] = {
      {L | T, {100, 100}, {200, 100}, {10, 10}, {80, 80}},
      {L | R | T, {100, 100}, {200, 100}, {10, 10}, {180, 80}},
      {R | T, {100, 100}, {200, 100}, {110, 10}, {80, 80}},
      {T, {100, 100}, {150, 100}, {15, 10}, {120, 80}},
      {L | T | B, {100, 100}, {100, 50}, {10, 10}, {80, 30}},
      {L | B, {100, 100}, {100, 50}, {10, -40}, {80, 80}},
      {L, {100, 100}, {100, 150}, {10, 15}, {80, 120}},
      {0, {0, 0}, {100, 100}, {10, 10}, {80, 80}},  // from an old size of 0 nothing is scaled
  };
  for (const Case& c : cases) {
    CBaseWindow parent;
    // The child is added after the parent's first size is set, so only the second SetSize counts
    // as a resize.
    parent.SetSize(c.parentFrom.x, c.parentFrom.y);
    const Ptr child = Probe("child", 10, 10, 80, 80);
    child->SetAnchors(c.anchors);
    parent.AddWidget(child);
    parent.SetSize(c.parentTo.x, c.parentTo.y);
    EXPECT_EQ(child->GetOffset(), c.offset) << "anchors " << c.anchors;
    EXPECT_EQ(child->GetSize(), c.size) << "anchors " << c.anchors;
    // In the case with an old size of 0, nothing may be divided by that size, and the results must
    // stay finite.
    EXPECT_TRUE(std::isfinite(child->GetOffset().x) && std::isfinite(child->GetSize().y));
  }
}

TEST(WidgetTree, AnchoringChainsDownAndIsSkippedWhenTheSizeStaysTheSame) {
  CBaseWindow root;
  root.SetSize(100, 100);
  const Ptr middle = Probe("middle", 0, 0, 100, 100);
  // middle uses the anchor mask 15 and leaf none, so the leaf scales with middle's own resize; its
  // 50 becoming 100 follows middle growing from 100 to 200.
  middle->SetAnchors(15);
  const Ptr leaf = Probe("leaf", 0, 0, 50, 50);
  leaf->SetAnchors(0);
  root.AddWidget(middle);
  middle->AddWidget(leaf);
  root.SetSize(200, 200);
  EXPECT_EQ(leaf->GetSize(), Vector<float>(100, 100)) << "the middle widget's resize scales the leaf";
  leaf->SetSize(10, 10);
  // Setting the root to the size it already has leaves the leaf's hand-set 10 by 10 as it is.
  root.SetSize(200, 200);
  EXPECT_EQ(leaf->GetSize(), Vector<float>(10, 10));

  AssertionRecorder assertions;
  const Ptr orphan = Probe("orphan", 1, 2, 3, 4);
  // Anchoring needs a parent: the orphan trips the parent assertion and keeps its offset.
  orphan->UpdateAnchoredPos(50, 50);
  EXPECT_TRUE(assertions.Saw("m_ParentWidget != 0"));
  EXPECT_EQ(orphan->GetOffset(), Vector<float>(1, 2));
}

TEST(WidgetTree, ChildrenBroadcastMaskGathersTheWholeSubtree) {
  const Ptr parent = Layered("parent", 0);
  const Ptr middle = Layered("middle", 0);
  const Ptr leaf(new CProbeWidget("leaf", CWidget::BroadcastOnMouseDown));
  parent->AddWidget(middle);
  middle->AddWidget(leaf);
  // The parent's own mask stays 0, while the children's mask ORs in every descendant, here the
  // leaf's mouse-down bit, shown as 32.
  EXPECT_EQ(parent->GetBroadcastMask(), 0u);
  EXPECT_EQ(parent->GetChildrenBroadcastMask(), 32u);
}

TEST(WidgetTree, AbsolutePositionsSumOffsetsUpToTheWindowChain) {
  CBaseWindow outer;
  outer.SetOffset(1000, 1000);
  vq::gui::CBaseWindowPtrT window(new CBaseWindow());
  window->SetOffset(100, 100);
  const Ptr parent = Probe("parent", 10, 0, 50, 50);
  const Ptr child = Probe("child", 5, 5, 10, 10);
  window->AddWidget(parent);
  parent->AddWidget(child);
  // Without windows the offsets are summed up to the widget's own window: child (5, 5) plus parent
  // (10, 0) gives (15, 5).
  EXPECT_EQ(child->GetAbsPos(false), Vector<float>(15, 5));
  // With windows, the window's offset (100, 100) is added as well.
  EXPECT_EQ(child->GetAbsPos(true), Vector<float>(115, 105));
  // Nesting the window inside outer adds outer's (1000, 1000) only to the sum that includes
  // windows.
  outer.AddChildWindow(window);
  EXPECT_EQ(child->GetAbsPos(true), Vector<float>(1115, 1105));
  EXPECT_EQ(child->GetAbsPos(false), Vector<float>(15, 5));
}

class CNoticeWindow : public CBaseWindow {
 public:
  std::vector<std::string> Actions;
  // Records each notice that reaches the window as the event followed by the child's id.
  void OnChildAction(const char* _event, CWidget* _child) override {
    Actions.push_back(std::string(_event) + " " + _child->GetId().c_str());
  }
};

TEST(WidgetTree, FocusAndChildActionsBubbleUpToTheWindow) {
  CNoticeWindow window;
  const Ptr parent = Layered("parent", 0);
  const Ptr deep = Layered("deep", 0);
  const Ptr other = Layered("other", 0);
  window.AddWidget(parent);
  parent->AddWidget(deep);
  window.AddWidget(other);

  // Called on the deep widget, the notice passes up through its parent and reaches the window with
  // deep still named as the child.
  deep->OnChildAction("pressed", deep.get());
  EXPECT_EQ(window.Actions, std::vector<std::string>{"pressed deep"});

  // Focus is recorded at the window, which holds one focused widget, so focusing other unfocuses
  // deep.
  deep->SetChildFocused(deep.get());
  EXPECT_EQ(window.GetFocusedWidget(), deep.get());
  EXPECT_TRUE(deep->IsFocused());
  other->SetChildFocused(other.get());
  EXPECT_FALSE(deep->IsFocused());
  EXPECT_TRUE(other->IsFocused());
}

}  // namespace

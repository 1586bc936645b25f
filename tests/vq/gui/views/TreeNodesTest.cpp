// Tree nodes: flags that change only as a whole, the values a node keeps, the linking
// primitives and MoveNodeTo's refusals, the pre-order walk, deselecting a subtree, and nodes
// released one after the other (long chains, deep nesting) or kept by a holder after their
// tree let them go.
#include "TreeTestSupport.h"
#include "support/TestSupport.h"

namespace {

using namespace k47test;

// Single flag bits. Tests combine them with | to build flags of several bits.
constexpr vq::u32 Selected = TreeNode::FlagSelected;
constexpr vq::u32 Expanded = TreeNode::FlagExpanded;
constexpr vq::u32 Group = TreeNode::FlagGroup;

// A node with an empty image, user type 0 and user data 0, held by the returned pointer.
TreeNodePtrT NewNode(const char16_t* _text) { return TreeNodePtrT(new TreeNode(vq::graphics::CImage(), _text, 0, 0)); }

// A multi-bit raise changes nothing if any of its bits is already set: Selected raised with
// Selected | Expanded stays Selected. A multi-bit clear removes all its bits once any one is set:
// Expanded cleared with Selected | Expanded becomes 0.
TEST(TreeNode, FlagsOfSeveralBitsAreRaisedOnlyWhenNoneIsSetAndClearedWhenOneIs) {
  enum Op { Raise, Clear };
  const struct {
    vq::u32 start;
    Op op;
    vq::u32 flags, expected;
  } cases[] = {
      {0, Raise, Expanded, Expanded},
      {Expanded, Raise, Expanded, Expanded},
      {Selected, Raise, Selected | Expanded, Selected},
      {0, Raise, Selected | Expanded, Selected | Expanded},
      {Expanded, Clear, Selected | Expanded, 0},
      {Group, Clear, Selected | Expanded, Group},
      {Selected | Group, Clear, Selected | Expanded | Group, 0},
  };
  for (const auto& c : cases) {
    const TreeNodePtrT node = NewNode(u"n");
    node->RaiseFlag(c.start);
    if (c.op == Raise)
      node->RaiseFlag(c.flags);
    else
      node->ClearFlag(c.flags);
    EXPECT_EQ(node->GetFlags(), c.expected) << c.start << (c.op == Raise ? " raise " : " clear ") << c.flags;
    // ReadFlag of several bits is true when any one of them is set.
    EXPECT_EQ(node->ReadFlag(c.flags), (c.expected & c.flags) != 0);
  }
}

TEST(TreeNode, KeepsIconTextColourAndScriptValues) {
  // The textures must be ready before the "tree_icon" image is loaded for the node.
  CTestTexturesUse textures;
  ASSERT_TRUE(textures.Ready());
  const TreeNodePtrT node(new TreeNode(vq::graphics::CImage("tree_icon"), u"Name", 7, 42));
  EXPECT_EQ(node->GetIcon().GetRect().Width, 12.0f);
  EXPECT_EQ(node->GetText(), u"Name");
  EXPECT_EQ(node->GetUserType(), 7);
  EXPECT_EQ(node->GetUserData(), 42);
  // An ARGB value of 0 means the node has no colour of its own.
  EXPECT_EQ(node->GetColor().ToARGB(), 0u) << "no colour of its own";
  EXPECT_EQ(node->GetFlags(), 0u);
  node->SetText(u"Other");
  node->SetUserType(-1);
  node->SetUserData(9);
  node->SetColor(vq::graphics::Color(0xFF102030u));
  EXPECT_EQ(node->GetText(), u"Other");
  EXPECT_EQ(node->GetUserType(), -1);
  EXPECT_EQ(node->GetUserData(), 9);
  EXPECT_EQ(node->GetColor().ToARGB(), 0xFF102030u);
  EXPECT_EQ(node->GetParent(), nullptr);
  EXPECT_EQ(node->GetFirstChild(), nullptr);
}

TEST(TreeNode, LinkingPrimitivesKeepBothLinksOfEveryNode) {
  CTreeWidget tree;
  TreeNodesT n = BuildTree(tree, "A B C");
  // Linking A after nothing, while it is already first, leaves the order unchanged.
  tree.LinkAfter(*n["A"], nullptr);
  EXPECT_EQ(Shape(tree.GetFirstNode()), "A B C") << "the first child stays where it is";
  // DetachNode hands the node back in a holder, with its parent and both sibling links cleared.
  const TreeNodePtrT b = tree.DetachNode(*n["B"]);
  EXPECT_EQ(Shape(tree.GetFirstNode()), "A C");
  EXPECT_EQ(b->GetParent(), nullptr);
  EXPECT_EQ(b->GetPrevSibling(), nullptr);
  EXPECT_EQ(b->GetNextSibling(), nullptr);
  // InsertNode adds the node as the last child, so B comes after C.
  tree.InsertNode(*b, tree.GetRoot());
  EXPECT_EQ(Shape(tree.GetFirstNode()), "A C B");
  const TreeNodePtrT a = tree.DetachNode(*n["A"]);
  EXPECT_EQ(Shape(tree.GetFirstNode()), "C B");
  tree.InsertNode(*a, *n["C"]);  // the primitive links whatever it is given
  EXPECT_EQ(Shape(tree.GetFirstNode()), "C(A) B");
  // DeselectDescendants returns false when it cleared nothing.
  EXPECT_FALSE(tree.DeselectDescendants(*n["B"])) << "a leaf has no descendants";
}

TEST(TreeNode, MoveNodeToRefusesTheRootOtherParentsNonGroupsItsOwnPlaceAndItsOwnSubtree) {
  const struct {
    const char* node;
    // Each case gives the node, its new parent and the sibling it should follow. It also gives the
    // result and shape expected, and the text of a failed assertion, if one is expected.
    const char* parent;  // "" for none (the root)
    const char* prev;    // "" for none (first child)
    bool moved;
    const char* shape;
    const char* assertion;
  } cases[] = {
      {"B", "A", "C", true, "A(C B) D E(F)", ""},
      {"D", "", "", true, "D A(B C) E(F)", ""},
      {"C", "", "D", true, "A(B) D C E(F)", ""},
      {"B", "E", "F", true, "A(C) D E(F B)", ""},
      {"F", "A", "", true, "A(F B C) D E", ""},
      {"B", "A", "", false, "A(B C) D E(F)", ""},
      {"E", "", "D", false, "A(B C) D E(F)", ""},
      {"B", "D", "", false, "A(B C) D E(F)", "_new_parent->ReadFlag(CNode::FlagGroup)"},
      {"B", "E", "C", false, "A(B C) D E(F)", "!_new_prev_sibling || _new_prev_sibling->m_Parent==_new_parent"},
      {"A", "A", "", false, "A(B C) D E(F)", ""},
      {"E", "E", "F", false, "A(B C) D E(F)", ""},
      {"root", "A", "", false, "A(B C) D E(F)", "&_node!=m_Root"},
      // Found by the script fuzzer: a node after itself fell out of its parent's list.
      {"C", "A", "C", false, "A(B C) D E(F)", ""},
      {"D", "", "D", false, "A(B C) D E(F)", ""},
  };
  for (const auto& c : cases) {
    CTreeWidget tree;
    TreeNodesT n = BuildTree(tree, "A(B C) D E(F)");
    // These two names let the table name the root and a null pointer.
    n["root"] = &tree.GetRoot();
    n[""] = nullptr;
    AssertionRecorder assertions;
    LogCapture log;
    // For example, B under A after C is allowed and gives "A(C B) D E(F)". B under A with no
    // previous sibling is refused, since B is already first there.
    const bool moved = tree.MoveNodeTo(*n[c.node], n[c.parent], n[c.prev]);
    const std::string what = std::string(c.node) + " under '" + c.parent + "' after '" + c.prev + "'";
    EXPECT_EQ(moved, c.moved) << what;
    EXPECT_EQ(Shape(tree.GetFirstNode()), c.shape) << what;
    if (*c.assertion)
      EXPECT_TRUE(assertions.Saw(c.assertion)) << what;
    else
      EXPECT_EQ(assertions.Count(), 0u) << what;
    // The warning is expected exactly when the node and the parent are the same, as in A into A,
    // and in E into E after F.
    const bool intoItself = std::string(c.node) == c.parent;
    EXPECT_EQ(log.Contains("[gui][2]: tree: a node cannot move into its own subtree"), intoItself) << what;
  }
}

TEST(TreeNode, AMoveIntoTheNodesOwnDescendantIsRefusedWithAWarning) {
  CTreeWidget tree;
  TreeNodesT n = BuildTree(tree, "A(B(C(D))) E");
  LogCapture log;
  // MoveNodeTo and MoveNode both refuse a parent lying below the moved node, and neither changes
  // the tree.
  EXPECT_FALSE(tree.MoveNodeTo(*n["A"], n["C"], n["D"]));
  EXPECT_FALSE(tree.MoveNode(*n["B"], n["C"], nullptr));
  EXPECT_EQ(Shape(tree.GetFirstNode()), "A(B(C(D))) E");
  EXPECT_TRUE(log.Contains("[gui][2]: tree: a node cannot move into its own subtree"));
}

// Records a walk: visited names, ">" for a step down, "<" for a step up.
struct WalkRecorder {
  std::string steps;
  std::string stopAt;
  // Returns true when the visited name equals stopAt, which ends the walk.
  bool Visit(TreeNode& _node) {
    steps += (steps.empty() ? "" : " ") + Narrow(_node.GetText());
    return Narrow(_node.GetText()) == stopAt;
  }
  void Enter() { steps += " >"; }
  void Leave() { steps += " <"; }
};

TEST(TreeNode, TheWalkGoesInPreOrderAndClimbsPastTheRoot) {
  CTreeWidget tree;
  BuildTree(tree, "A(B(C) D) E(F) G", {"E"});
  const struct {
    bool expandedOnly;
    const char* stopAt;
    const char* steps;
  } cases[] = {
      {true, "", "A > B > C < D < E G < <"},
      {false, "", "A > B > C < D < E > F < G < <"},
      {false, "D", "A > B > C < D"},
  };
  for (const auto& c : cases) {
    WalkRecorder walk{"", c.stopAt};
    CTreeWidget::WalkNodes(tree.GetFirstNode(), walk, c.expandedOnly);
    EXPECT_EQ(walk.steps, c.steps) << c.expandedOnly << " " << c.stopAt;
  }
}

TEST(TreeNode, DeselectingDescendantsClearsTheWholeSubtreeButNotTheNode) {
  CTreeWidget tree;
  // B is closed, but its child C is still cleared, so the walk used here is not limited to open
  // groups.
  TreeNodesT n = BuildTree(tree, "A(B(C) D) E", {"B"});
  for (const char* name : {"A", "C", "D", "E"}) n[name]->RaiseFlag(Selected);
  // Returns true because C and D were cleared, while A itself keeps its flag.
  EXPECT_TRUE(tree.DeselectDescendants(*n["A"]));
  CTreeWidget::SelectedNodesT selected;
  tree.GetSelectedNodes(selected);
  EXPECT_EQ(selected, (CTreeWidget::SelectedNodesT{n["A"], n["E"]}));
  EXPECT_FALSE(tree.DeselectDescendants(*n["A"])) << "nothing left below";
}

TEST(TreeNode, LongChainsAndDeepNestingAreReleasedWithoutDeepRecursion) {
  constexpr int Count = 100000;
  CTreeWidget tree;
  TreeNodePtrT kept;
  TreeNode* prev = nullptr;
  // A chain of 100000 siblings at the top level. The node at index 50000 is also held in kept.
  for (int i = 0; i < Count; ++i) {
    const TreeNodePtrT node = NewNode(u"s");
    if (prev)
      tree.LinkAfter(*node, prev);
    else
      tree.InsertNode(*node, tree.GetRoot());
    if (i == Count / 2) kept = node;
    prev = node.get();
  }
  CTreeWidget deep;
  TreeNode* parent = &deep.GetRoot();
  // 100000 groups, each nested in the one before.
  for (int i = 0; i < Count; ++i) {
    const TreeNodePtrT node = NewNode(u"d");
    node->RaiseFlag(Group);
    deep.InsertNode(*node, *parent);
    parent = node.get();
  }
  deep.Clear();
  tree.Clear();
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->GetParent(), nullptr);
  EXPECT_EQ(kept->GetPrevSibling(), nullptr);
  int rest = 0;
  // The held node counts itself and the siblings after it: indices 50000 to 99999, which is 50000
  // nodes.
  for (const TreeNode* node = kept.get(); node; node = node->GetNextSibling()) ++rest;
  EXPECT_EQ(rest, Count / 2) << "a held node keeps its later siblings";
  // Releasing the held node releases the rest of the chain it still links.
  kept.reset();
}

TEST(TreeNode, ANodeHeldAfterItsTreeLetItGoNamesNoFreedNode) {
  CTreeWidget tree;
  TreeNodesT n = BuildTree(tree, "A(B C(D)) E");
  const TreeNodePtrT c(n["C"]);
  const TreeNodePtrT e(n["E"]);
  // Only C and E stay held, and every other node is released. Their links to released nodes must
  // read as null.
  tree.Clear();
  EXPECT_EQ(c->GetParent(), nullptr) << "A is gone";
  EXPECT_EQ(c->GetPrevSibling(), nullptr) << "B is gone";
  EXPECT_EQ(e->GetParent(), nullptr);
  EXPECT_EQ(e->GetPrevSibling(), nullptr);
  ASSERT_NE(c->GetFirstChild(), nullptr);
  EXPECT_EQ(c->GetFirstChild()->GetParent(), c.get()) << "its own children stay its own";

  // The same tree can be filled again after Clear.
  TreeNodesT m = BuildTree(tree, "F(G H)");
  const TreeNodePtrT h(m["H"]);
  // Removing F releases G, so H, which is still held, has no parent and no previous sibling, and
  // the tree is left empty.
  tree.RemoveNode(*m["F"]);
  EXPECT_EQ(h->GetParent(), nullptr);
  EXPECT_EQ(h->GetPrevSibling(), nullptr);
  EXPECT_EQ(tree.GetFirstNode(), nullptr);
}

}  // namespace

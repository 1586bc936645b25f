// The editor's selection mirrored between tree rows and the quest nodes they show: the whole
// subtree either way, rows showing nothing passed over but not their children, the group
// variant on direct children only, and a null row.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "quest/ImageObject.h"
#include "quest/Level.h"
#include "quest/SceneGroup.h"
#include "quest/TreeSelection.h"
#include "vq/gui/TreeWidget.h"

namespace k47test {
namespace {

using vq::gui::CTreeWidget;
using Row = CTreeWidget::CNode;
using NamesT = std::set<std::string>;

// Rows by name, each showing the quest node of the same name unless said otherwise:
//   L (a level)
//     a
//       b (shows nothing)
//         c
//       d (a group)
//         e (a state of d)
//     f (names a node that no longer exists)
//       g
//     h (a group)
//   z
class TreeSelectionTest : public ::testing::Test {
 protected:
  TreeSelectionTest() : m_Tree(new CTreeWidget()) {
    Add("L", nullptr, m_Level.get());
    Add("a", "L", Image("a"));
    Add("b", "a", nullptr);
    Add("c", "b", Image("c"));
    qe::CSceneGroup* const d = Group("d");
    Add("d", "a", d);
    qe::CImageObject* const e = Image("e");
    d->InsertChild(qe::SceneObjectPtrT(e), nullptr);
    Add("e", "d", e);
    int gone = 0;
    {
      const qe::SceneObjectPtrT passing(new qe::CImageObject());
      gone = qe::TreeNodeToInt(passing.get());
    }
    Add("f", "L", nullptr)->SetUserData(gone);
    Add("g", "f", Image("g"));
    Add("h", "L", Group("h"));
    Add("z", nullptr, Image("z"));
  }

  qe::CImageObject* Image(const std::string& _name) {
    auto* image = new qe::CImageObject();
    image->SetId(_name);
    m_Objects[_name] = image;
    return image;
  }

  qe::CSceneGroup* Group(const std::string& _name) {
    auto* group = new qe::CSceneGroup();
    group->SetId(_name);
    m_Objects[_name] = group;
    return group;
  }

  // Rows are groups so that rows can be added under them.
  Row* Add(const std::string& _name, const char* _parent, qe::CTreeNode* _shown) {
    Row* const parent = _parent ? m_Rows.at(_parent) : nullptr;
    Row* const row = m_Tree->AddNode(vq::graphics::CImage(), std::u16string(_name.begin(), _name.end()), parent, 0,
                                     qe::TreeNodeToInt(_shown));
    row->RaiseFlag(Row::FlagGroup);
    m_Rows[_name] = row;
    return row;
  }

  void Select(const NamesT& _rows, const NamesT& _objects) {
    for (const auto& [name, row] : m_Rows) {
      if (_rows.count(name))
        row->RaiseFlag(Row::FlagSelected);
      else
        row->ClearFlag(Row::FlagSelected);
    }
    for (const auto& [name, object] : m_Objects) object->SetSelected(_objects.count(name) != 0);
  }

  NamesT SelectedRows() const {
    NamesT names;
    for (const auto& [name, row] : m_Rows)
      if (row->ReadFlag(Row::FlagSelected)) names.insert(name);
    return names;
  }

  NamesT SelectedObjects() const {
    NamesT names;
    for (const auto& [name, object] : m_Objects)
      if (object->IsSelected()) names.insert(name);
    return names;
  }

  Row* RowNamed(const char* _name) { return _name ? m_Rows.at(_name) : &m_Tree->GetRoot(); }

  vq::gui::CTreeWidgetPtrT m_Tree;
  qe::LevelPtrT m_Level{new qe::CLevel()};
  std::map<std::string, qe::SceneObjectPtrT> m_Objects;
  std::map<std::string, Row*> m_Rows;
};

std::string Names(const NamesT& _names) {
  std::string text;
  for (const auto& name : _names) text += name + " ";
  return text;
}

TEST_F(TreeSelectionTest, MirrorsTheSelectionEitherWay) {
  enum Walk { Subtree, Groups };
  const struct {
    Walk walk;
    const char* from;  // null: the tree's root
    bool toTree;
    NamesT rows, objects;                  // selected before
    NamesT expectedRows, expectedObjects;  // selected after
  } cases[] = {
      // To the quest nodes: every row below L, through b and f to the rows below them; z lies
      // outside, a level takes no selection.
      {Subtree, "L", false, {"L", "a", "b", "c", "e", "g", "z"}, {"d", "h"},
       {"L", "a", "b", "c", "e", "g", "z"}, {"a", "c", "e", "g"}},
      // To the rows: b and f keep their own flags, and so does L, the row given.
      {Subtree, "L", true, {"L", "b", "d", "f"}, {"a", "c", "g", "h", "z"},
       {"L", "b", "f", "a", "c", "g", "h"}, {"a", "c", "g", "h", "z"}},
      // From the root L is cleared, since a level is never selected.
      {Subtree, nullptr, true, {"L", "b", "e"}, {"z"}, {"b", "z"}, {"z"}},
      // Only what lies below the row given.
      {Subtree, "a", true, {"a", "h"}, {"a", "c", "e", "z"}, {"a", "c", "e", "h"}, {"a", "c", "e", "z"}},
      {Subtree, nullptr, false, {"a", "z"}, {"c", "g"}, {"a", "z"}, {"a", "z"}},
      // Groups: of L's direct children a, f and h only h shows a group; d and e lie deeper.
      {Groups, "L", false, {"a", "d", "e", "g", "h"}, {}, {"a", "d", "e", "g", "h"}, {"h"}},
      {Groups, "L", false, {}, {"a", "d", "h"}, {}, {"a", "d"}},
      {Groups, "L", true, {"L", "a", "d"}, {"a", "d", "e", "h"}, {"L", "a", "d", "h"}, {"a", "d", "e", "h"}},
      {Groups, "L", true, {"h", "d"}, {"d"}, {"d"}, {"d"}},
      // Of a's direct children b shows nothing and d is a group; d's state e is not visited.
      {Groups, "a", true, {"e"}, {"c", "d", "h"}, {"d", "e"}, {"c", "d", "h"}},
      {Groups, "a", false, {"d"}, {"e"}, {"d"}, {"d", "e"}},
      // The root's direct children are a level and an image.
      {Groups, nullptr, false, {"L", "z"}, {}, {"L", "z"}, {}},
  };
  for (const auto& c : cases) {
    Select(c.rows, c.objects);
    if (c.walk == Subtree)
      qe::SincSelection(RowNamed(c.from), c.toTree);
    else
      qe::SincGroupSelection(RowNamed(c.from), c.toTree);
    const std::string label = std::string(c.walk == Subtree ? "subtree" : "groups") + " from " +
                              (c.from ? c.from : "root") + (c.toTree ? " to the tree" : " to the quest");
    EXPECT_EQ(Names(SelectedRows()), Names(c.expectedRows)) << label;
    EXPECT_EQ(Names(SelectedObjects()), Names(c.expectedObjects)) << label;
  }
}

TEST_F(TreeSelectionTest, ARowShowsTheLiveNodeItsNumberNames) {
  EXPECT_EQ(qe::AttachedTreeNode(*m_Rows.at("L")), m_Level.get());
  EXPECT_EQ(qe::AttachedTreeNode(*m_Rows.at("d")), m_Objects.at("d").get());
  EXPECT_EQ(qe::AttachedTreeNode(*m_Rows.at("b")), nullptr);
  EXPECT_EQ(qe::AttachedTreeNode(*m_Rows.at("f")), nullptr) << "its node is gone";
}

TEST_F(TreeSelectionTest, ANullRowChangesNothing) {
  const NamesT rows{"a", "d", "z"};
  const NamesT objects{"c", "h"};
  Select(rows, objects);
  for (bool toTree : {false, true}) {
    qe::SincSelection(nullptr, toTree);
    qe::SincGroupSelection(nullptr, toTree);
  }
  EXPECT_EQ(SelectedRows(), rows);
  EXPECT_EQ(SelectedObjects(), objects);
}

TEST(TreeSelection, ReachesTheBottomOfADeepTreeAndComesBack) {
  constexpr int Depth = 100000;
  CTreeWidget tree;
  Row* parent = &tree.GetRoot();
  for (int i = 0; i < Depth; ++i) {
    const CTreeWidget::NodePtrT row(new Row(vq::graphics::CImage(), u"r", 0, 0));
    tree.InsertNode(*row, *parent);
    parent = row.get();
  }
  const qe::SceneObjectPtrT deepest(new qe::CImageObject());
  parent->SetUserData(qe::TreeNodeToInt(deepest.get()));
  parent->RaiseFlag(Row::FlagSelected);
  const qe::SceneObjectPtrT beside(new qe::CImageObject());
  const CTreeWidget::NodePtrT besideRow(new Row(vq::graphics::CImage(), u"s", 0, qe::TreeNodeToInt(beside.get())));
  besideRow->RaiseFlag(Row::FlagSelected);
  tree.InsertNode(*besideRow, tree.GetRoot());
  qe::SincSelection(tree.GetRoot().GetFirstChild(), false);
  EXPECT_TRUE(deepest->IsSelected());
  EXPECT_FALSE(beside->IsSelected()) << "a later sibling of the row given lies outside its subtree";
  tree.Clear();
}

}  // namespace
}  // namespace k47test

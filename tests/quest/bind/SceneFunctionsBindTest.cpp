// The functions of qe that find and build in the scene tree: the editor's selection between
// tree rows and quest nodes, scene children built from settings elements, the inventory and
// cursor looks of an object, and a level's search by id.
#include <string>

#include "quest/ImageObject.h"
#include "quest/SceneGroup.h"
#include "quest/TreeNode.h"
#include "quest/bind/QuestBindTestSupport.h"
#include "vq/gui/TreeWidget.h"

namespace k47test {
namespace {

using SceneFunctionsBindTest = QuestBindTest;
using Row = vq::gui::CTreeWidget::CNode;

// A new image object with the given id, held by an intrusive pointer.
boost::intrusive_ptr<qe::CImageObject> Image(const char* _id) {
  boost::intrusive_ptr<qe::CImageObject> image(new qe::CImageObject());
  image->SetId(_id);
  return image;
}

TEST_F(SceneFunctionsBindTest, SelectionFollowsTheRowsOrTheQuestNodes) {
  // Rows, each showing the quest node of its name: top (the group g) > a > b; top > s (g's
  // state); top > g.
  const auto a = Image("a");
  const auto b = Image("b");
  const auto s = Image("s");
  const boost::intrusive_ptr<qe::CSceneGroup> g(new qe::CSceneGroup());
  // s becomes a state of the group g, so it is a node inside a group.
  g->InsertChild(s, nullptr);
  const boost::intrusive_ptr<vq::gui::CTreeWidget> tree(new vq::gui::CTreeWidget());
  // Each row's value is the number of the node it shows. FlagGroup is raised on every row, the
  // ones showing images included.
  const auto add = [&](Row* _parent, qe::CTreeNode* _shown) {
    Row* row = tree->AddNode(vq::graphics::CImage(), u"row", _parent, 0, qe::TreeNodeToInt(_shown));
    row->RaiseFlag(Row::FlagGroup);
    return row;
  };
  Row* const top = add(nullptr, g.get());
  Row* const rowA = add(top, a.get());
  Row* const rowB = add(rowA, b.get());
  Row* const rowS = add(top, s.get());
  // row_g shows g again, as top does, so g is shown by two rows.
  Row* const rowG = add(top, g.get());
  Global("top", top);
  Global("row_a", rowA);
  Global("row_b", rowB);
  Global("row_s", rowS);
  Global("row_g", rowG);
  // One '1' or '0' per row, from the flag the test sets and reads as the row's selection.
  Run("function Selected(...) local s = '' for _, row in ipairs({...}) do "
      "s = s .. (row.ReadFlag(1) and '1' or '0') end return s end");

  // a, b and g are selected; s is not.
  a->SetSelected(true);
  b->SetSelected(true);
  g->SetSelected(true);
  // Nodes into rows, below top only: row_a=1, row_b=1, row_s=0 (its raised flag cleared), row_g=1.
  // top keeps 0, giving "01101".
  Run("row_s.RaiseFlag(1) qe.SincSelection(top, true)");
  EXPECT_EQ(Eval("Selected(top, row_a, row_b, row_s, row_g)"), "01101") << "every row below, not the one given";

  // Rows into nodes, from row_a's subtree: row_b is cleared, so b is deselected. row_a itself and
  // row_s outside it leave a and s as they were.
  Run("row_a.ClearFlag(1) row_b.ClearFlag(1) row_s.RaiseFlag(1) qe.SincSelection(row_a, false)");
  EXPECT_FALSE(b->IsSelected()) << "the row's selection reaches its node";
  EXPECT_TRUE(a->IsSelected()) << "the given row is not synchronised";
  EXPECT_FALSE(s->IsSelected()) << "nothing outside the given row's subtree";

  // The group variant: direct children showing a group, no descent.
  s->SetSelected(true);
  // Rows into nodes for the direct children of top showing a group. row_g clears g. row_s shows an
  // image, so s stays selected.
  Run("row_g.ClearFlag(1) row_s.ClearFlag(1) qe.SincGroupSelection(top, false)");
  EXPECT_FALSE(g->IsSelected());
  EXPECT_TRUE(s->IsSelected()) << "only rows showing a group";
  g->SetSelected(true);
  s->SetSelected(true);
  // Nodes into group rows: row_g gets g's 1. row_s keeps the 0 cleared above, giving "10".
  Run("qe.SincGroupSelection(top, true)");
  EXPECT_EQ(Eval("Selected(row_g, row_s)"), "10");

  // A nil row is accepted by both functions and reports nothing.
  Run("qe.SincSelection(nil, true) qe.SincGroupSelection(nil, false)");
  EXPECT_TRUE(Errors().empty()) << LastError();
}

TEST_F(SceneFunctionsBindTest, LoadedChildrenBelongToWhatTakesThem) {
  const CParsedXml object("<object type='image' id='lamp' hint='a lamp'/>");
  const CParsedXml group("<group id='g'><object type='image' id='s1'/><object type='image' id='s2'/></group>");
  const CParsedXml area("<area id='zone'/>");
  const CParsedXml sound("<object type='sound' id='x'/>");
  Global("object_xml", object.Element());
  Global("group_xml", group.Element());
  Global("area_xml", area.Element());
  Global("sound_xml", sound.Element());
  // An object element gives an image with its hint, whatever the flag. A group gives type 2 with
  // two states, and s2 knows g as its parent ("22g"). An area, a sound or nil gives nil.
  ExpectResults({
      {"qe.LoadSceneChild_(object_xml, false).GetHint()", "a lamp"},
      {"qe.LoadSceneChild_(object_xml, true).GetType()", "1"},
      {"(function() local g = qe.LoadSceneChild_(group_xml, false) local cg = __cast(g, qe.CSceneGroup) "
       "return g.GetType() .. cg.EnumChilds() .. tostring(cg.GetStateById('s2').GetParentGroup().GetId()) end)()",
       "22g"},
      {"qe.LoadSceneChild_(area_xml, false)", "nil"},
      {"qe.LoadSceneChild_(sound_xml, false)", "nil"},
      {"qe.LoadSceneChild_(nil, false)", "nil"},
  });
  Collect();

  // The script's value is the one holder of a new child until a scene takes it.
  Run("loaded = qe.LoadSceneChild_(object_xml, false)");
  lua_getglobal(L(), "loaded");
  // Takes the C++ object behind "loaded" into a counted pointer of its own, adding a second
  // reference.
  qe::SceneObjectPtrT loaded(vexbind::i::PM<qe::CBaseSceneObject*>::ExtractParam(L(), -1));
  lua_pop(L(), 1);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->GetRefCount(), 2u) << "the script value and this test";
  // The scene takes the object and the script drops its own value, so the count stays 2: scene and
  // test.
  Run("scene = qe.CScene() scene.InsertObject(loaded, nil) loaded = nil");
  Collect();
  EXPECT_EQ(loaded->GetRefCount(), 2u) << "the scene and this test";
  // Collecting the scene releases its reference, leaving the test's alone.
  Run("scene = nil");
  Collect();
  EXPECT_EQ(loaded->GetRefCount(), 1u) << "only this test";
  EXPECT_TRUE(Errors().empty()) << LastError();
}

TEST_F(SceneFunctionsBindTest, InventoryAndCursorLooksOfAnObject) {
  Run(R"lua(
    function Img(id, hidden) local o = qe.CImageObject() o.SetId(id)
      if hidden then o.RaiseObjectFlag(qe.CBaseSceneObject.ObjectFlagHidden) end return o end
    function Group(...) local g, last = qe.CSceneGroup(), nil
      for _, state in ipairs({...}) do g.InsertChild(state, last) last = state end return g end
    function Look(find, object) local found = find(object) return found and found.GetId() or 'nil' end
    function Hinted(id, hint) local o = Img(id) o.SetHint(hint) return o end
    function Hint(find, object) return find(object).GetHint() end
    inv, cur = qe.FindObjectInventCondition, qe.FindObjectCursorInventState
  )lua");
  // The inventory look of a plain object is the object itself. In a group it is an __inv state,
  // the last of several. Failing that, a __cur state, hidden or not. Then the first state not
  // hidden (b), and else the first state (a). An empty group, a group nested without other states,
  // and nil give nil.
  ExpectResults({
      {"Look(inv, Img('plain'))", "plain"},
      {"Look(inv, Group(Img('a', true), Img('__inv', true), Img('__cur'), Img('__inv')))", "__inv"},
      {"Look(inv, Group(Img('a', true), Img('__cur', true), Img('b')))", "__cur"},
      {"Look(inv, Group(Img('a', true), Img('b'), Img('c')))", "b"},
      {"Look(inv, Group(Img('a', true), Img('b', true)))", "a"},
      {"Look(inv, Group())", "nil"},
      {"Look(inv, Group(Group(Img('inner'))))", "nil"},
      {"Look(inv, nil)", "nil"},
      {"Look(cur, Group(Img('a'), Img('__cur', true), Img('__cur')))", "__cur"},
      {"Look(cur, Group(Img('a'), Img('__inv')))", "nil"},
      {"Look(cur, Img('__cur'))", "nil"},
      {"Look(cur, nil)", "nil"},
      {"__get_typeex(inv(Img('plain')))", "qe.CSceneObject"},
      // The last __inv of the inventory look, the first __cur of the cursor look.
      {"Hint(inv, Group(Hinted('__inv', 'first'), Hinted('__inv', 'second')))", "second"},
      {"Hint(cur, Group(Hinted('__cur', 'first'), Hinted('__cur', 'second')))", "first"},
  });
  EXPECT_TRUE(Errors().empty()) << LastError();
}

TEST_F(SceneFunctionsBindTest, FindObjectByIdLooksIntoGroupsAndRemovedObjectsWhenAsked) {
  // The level's one scene holds an object flagged removed, a group with the state s, and the area
  // zone.
  Run(R"lua(
    local function Named(node, id) node.SetId(id) return node end
    local gone, g = Named(qe.CImageObject(), 'gone'), Named(qe.CSceneGroup(), 'g')
    gone.RaiseObjectFlag(qe.CBaseSceneObject.ObjectFlagRemoved)
    g.InsertChild(Named(qe.CImageObject(), 's'), nil)
    local scene = qe.CScene()
    scene.InsertObject(gone, nil) scene.InsertObject(g, nil) scene.InsertArea(Named(qe.CArea(), 'zone'), nil)
    level = qe.CLevel() level.InsertScene(scene, nil)
    function Find(id, groups, removed) local found = level.FindObjectById(id, groups, removed)
      return found and tostring(found.GetId()) or 'nil' end
  )lua");
  // The second argument lets the search reach group states, the third lets it reach removed
  // objects. The group itself and the area are found without either. An unknown id or nil gives
  // nil.
  ExpectResults({
      {"Find('gone', false, false)", "nil"},
      {"Find('gone', false, true)", "gone"},
      {"Find('s', false, true)", "nil"},
      {"Find('s', true, false)", "s"},
      {"Find('g', false, false)", "g"},
      {"Find('zone', false, false)", "zone"},
      {"Find('none', true, true)", "nil"},
      {"Find(nil, true, true)", "nil"},
  });
  // Drops the level, and with it the scene and objects the script made.
  Run("level = nil");
  EXPECT_TRUE(Errors().empty()) << LastError();
}

}  // namespace
}  // namespace k47test

// What a script keeps from the quest engine's containers (a scene's objects and areas, a
// group's states, an area's corners, the inventory box's entries, an effects list) once the
// container removed it, was emptied, cloned or collected: every kind of later call on it ends
// in a sound value or in a Lua error naming the class or the position, never in freed memory,
// and nothing a script inserts leaves a null for the next walk.
#include <cstring>
#include <string>

#include "quest/bind/CountedSceneNodes.h"
#include "quest/bind/QuestBindTestSupport.h"

namespace k47test {
namespace {

// Helpers over the counted tree: B() fills the inventory box "box" with the lamp and the
// group (entry 0 the group, entry 1 the lamp), E() hands an effect on the lamp to the
// script's effects list "list"; Probe() runs the engine's own walks over every list left.
constexpr const char* Helpers = R"lua(
  function B()
    box = qe.CObjectsBox()
    box.InsertObject(Scene().IsContentObject('lamp'), nil)
    box.InsertObject(Scene().IsContentObject('g'), nil)
  end
  function E()
    list = qe.CEffectsList()
    effect = qe.CAlphaEffect(Scene().IsContentObject('lamp'), true, false, 10, nil)
    list.AddEffect(effect)
  end
  function Probe()
    qe.g_EffectsList.Instance().Update()
    if list then list.Update() end
    if box then box.FindObjectInBox('none') end
    local level = quest and Level()
    local scene = level and level.GetSceneById('a')
    if not scene then return end
    level.FindObjectById('none', true, true)
    scene.IsContentArea('none')
    local group, area = scene.IsContentObject('g'), scene.IsContentArea('zone')
    if group then __cast(group, qe.CSceneGroup).GetStateById('none') end
    if area then __cast(area, qe.CArea).GetNearestPoint(V(50, 50)) end
  end
)lua";

// A report that a row's call must raise starts with this mark, then a part of its text.
constexpr const char* Raises = "error: ";
constexpr const char* Stale = "error: the position is no longer inside its container";

class QuestContainerLifetimeBindTest : public QuestBindTest {
 protected:
  void SetUp() override {
    QuestBindTest::SetUp();
    Bind(BindCountedSceneNodes);
    CNodeCensus::Reset();
  }

  struct Row {
    const char* take;  // builds or finds what the script keeps
    const char* drop;  // makes its container let go of it, or drops the container
    int alive;         // counted nodes alive after the drop and a collection
    const char* use;   // a call on what the script kept
    const char* expect;  // its value as text, or Raises and a part of the report
  };

  void Check(std::initializer_list<Row> _rows) {
    for (const Row& r : _rows) {
      SCOPED_TRACE(std::string(r.take) + " / " + r.drop + " / " + r.use);
      Run(CountedTree);
      Run(Helpers);
      Run(r.take);
      Run(r.drop);
      Collect();
      EXPECT_EQ(CNodeCensus::Alive(), r.alive);
      const std::string expect = r.expect;
      if (expect.rfind(Raises, 0) == 0) {
        Errors().clear();
        Host().Run(r.use);
        EXPECT_FALSE(Errors().empty()) << "no report";
        if (!Errors().empty()) {
          EXPECT_NE(Errors()[0].find(expect.substr(std::strlen(Raises))), std::string::npos) << Errors()[0];
        }
        Errors().clear();
      } else {
        EXPECT_EQ(Eval(r.use), expect);
      }
      Run("Probe()");
      Run("quest, kept, it, copy, box, list, effect = nil, nil, nil, nil, nil, nil, nil");
      Run("qe.g_EffectsList.Instance().Clear()");
      Collect();
      EXPECT_EQ(CNodeCensus::Alive(), 0) << "a node outlived every holder";
      EXPECT_EQ(CNodeCensus::Doubles(), 0) << "a node died twice";
      EXPECT_TRUE(Errors().empty()) << LastError();
      Errors().clear();
      CNodeCensus::Reset();
    }
  }
};

TEST_F(QuestContainerLifetimeBindTest, SceneObjects) {
  Check({
      {"kept = __cast(Scene().IsContentObject('g'), qe.CSceneGroup)", "Scene().RemoveObject(kept)", TreeNodes,
       "kept.GetStateById('state').GetId()", "state"},
      {"kept = __cast(Level().FindObjectById('lamp', true, true), qe.CImageObject)", "quest = nil", 1,
       "(function() kept.SetId('lit') kept.SetTextureId('opaque') return kept.GetId() end)()", "lit"},
      {"kept = __cast(Level().FindObjectById('g', true, true), qe.CSceneGroup)", "quest = nil", 2,
       "kept.GetId() .. kept.EnumChilds() .. tostring(kept.GetParentGroup())", "g1nil"},
      {"kept = __cast(__cast(Scene(), qe.CTreeNode), qe.CScene)", "quest = nil", TreeNodes - 2,
       "kept.GetId() .. tostring(kept.GetParentLevel()) .. kept.EnumObjects() .. kept.EnumAreas()", "anil21"},
      {"it = Scene().GetObjects()", "Scene().RemoveObject(it.Get().get())", TreeNodes - 1, "it.Next()", Stale},
      {"it = Scene().GetAreas()", "Scene().RemoveArea(it.Get().get())", TreeNodes - 2, "it.Get()", Stale},
      {"it = Scene().GetObjects()", "quest = nil", TreeNodes - 2, "it.Get().get().GetId()", "lamp"},
      {"kept = Scene()", "", TreeNodes, "kept.InsertObject(nil, nil)",
       "error: Can't match method to call 'qe.CScene.InsertObject'"},
      {"kept = Scene()", "", TreeNodes, "kept.InsertObject(qe.CBaseSceneObjectPtrT(nil), nil)",
       "error: Can't match method to call 'qe.CScene.InsertObject'"},
      {"kept = Scene()", "", TreeNodes, "kept.InsertArea(nil, nil)",
       "error: Can't match method to call 'qe.CScene.InsertArea'"},
      {"kept = Scene()", "kept.InsertObject(test.CCountedImage(), nil)", TreeNodes + 1, "kept.EnumObjects()", "3"},
  });
}

TEST_F(QuestContainerLifetimeBindTest, GroupStates) {
  Check({
      {"kept = __cast(Group().GetStateById('state'), qe.CImageObject)",
       "Scene().RemoveObject(Scene().IsContentObject('g'))", TreeNodes - 1,
       "kept.GetId() .. tostring(kept.GetParentGroup())", "statenil"},
      {"kept = __cast(Group().GetStateById('state'), qe.CImageObject)", "quest = nil", 1,
       "(function() kept.SetHint('h') return tostring(kept.GetHint()) .. kept.GetType() end)()", "h1"},
      {"it = Group().GetChilds()", "Group().RemoveChild(it.Get().get())", TreeNodes - 1, "it.Get()", Stale},
      {"it = Group().GetChilds()", "Scene().RemoveObject(Scene().IsContentObject('g'))", TreeNodes,
       "it.Get().get().GetId()", "state"},
      {"copy = Group().Clone()", "Scene().RemoveObject(Scene().IsContentObject('g'))", TreeNodes - 2,
       "__cast(copy, qe.CSceneGroup).GetStateById('state').GetId()", "state"},
      {"kept = Group()", "", TreeNodes, "kept.InsertChild(nil, nil)",
       "error: Can't match method to call 'qe.CSceneGroup.InsertChild'"},
      {"kept = Group()", "", TreeNodes, "kept.InsertChild(qe.CBaseSceneObjectPtrT(nil), nil)",
       "error: Can't match method to call 'qe.CSceneGroup.InsertChild'"},
  });
}

TEST_F(QuestContainerLifetimeBindTest, AreasAndPoints) {
  Check({
      {"kept = Area().GetNearestPoint(V(1, 2))", "Area().RemovePoint(kept.second)", TreeNodes,
       "kept.second.GetPos().Y", "2"},
      {"kept = Area().GetNearestPoint(V(1, 2))", "quest = nil", 1, "tostring(kept.first) .. kept.second.GetPos().X",
       "false1"},
      {"kept = Area().GetNearestPoint(V(1, 2))", "kept.second = test.CCountedPoint(V(7, 8))", TreeNodes + 1,
       "kept.second.GetPos().Y .. Area().EnumPoints()", "81"},
      {"kept = Area().GetNearestPoint(V(1, 2))", "Area().RemovePoint(kept.second) kept.second = nil", TreeNodes - 1,
       "tostring(kept.second)", "nil"},
      {"kept = Area()", "Scene().RemoveArea(kept)", TreeNodes,
       "kept.EnumPoints() .. kept.GetNearestPoint(V(1, 2)).second.GetPos().Y", "12"},
      // The corners are a tracked list: the position stood on the corner that left.
      {"it = Area().GetPoints()", "Area().RemovePoint(it.Get().get())", TreeNodes - 1, "it.Get()", Stale},
      {"it = Area().GetPoints()", "quest = nil", 2, "it.Get().get().GetPos().Y", "2"},
      {"kept = Area()", "", TreeNodes, "kept.InsertPoint(nil, nil)",
       "error: Can't match method to call 'qe.CArea.InsertPoint'"},
      {"kept = Area()", "", TreeNodes, "kept.InsertPoint(qe.CAreaPointPtrT(nil), nil)",
       "error: Can't match method to call 'qe.CArea.InsertPoint'"},
      // The holder the call makes from the point is its one implicit construction: a point
      // is not built from a vector on the way.
      {"kept = Area()", "", TreeNodes, "kept.InsertPoint(V(3, 4), nil)",
       "error: Can't match method to call 'qe.CArea.InsertPoint'"},
      {"kept = Area()", "", TreeNodes,
       "(function() kept.InsertPoint(test.CCountedPoint(V(3, 4)), nil) "
       "kept.InsertPoint(qe.CAreaPointPtrT(test.CCountedPoint(V(5, 6))), nil) return kept.EnumPoints() end)()",
       "3"},
  });
}

TEST_F(QuestContainerLifetimeBindTest, InventoryEntries) {
  Check({
      {"B() kept = box.GetObject(1)", "box.RemoveObject('lamp')", TreeNodes, "local item = kept.Item",
       "error: qe.BoxItem: the object is gone"},
      {"B() kept = box.GetObject(1)", "box.RemoveObject('lamp')", TreeNodes,
       "kept.Item = qe.CBaseSceneObjectPtrT(nil)", "error: qe.BoxItem: the object is gone"},
      {"B() kept = box.GetObject(0)", "box.Clear()", TreeNodes, "kept.InventState.get()",
       "error: qe.BoxItem: the object is gone"},
      {"B() kept = box.GetObject(1).Item", "box.Clear()", TreeNodes, "kept.get()", "error: the object is gone"},
      {"B() kept = box.GetObjects().Get()", "box.Clear()", TreeNodes, "kept.Item.get()",
       "error: qe.BoxItem: the object is gone"},
      {"B() it = box.GetObjects()", "box.RemoveObject('g')", TreeNodes, "it.Next()", Stale},
      {"B() kept = box.GetObject(1)", "box.RemoveObject('g')", TreeNodes,
       "(function() kept.InventState = qe.CBaseSceneObjectPtrT(nil) return kept.Item.get().GetId() end)()", "lamp"},
      {"B() kept = box.GetObject(1)", "box = nil quest = nil", 3, "kept.Item.get().GetId()", "lamp"},
      {"B() kept = __cast(box.GetObject(1).Item.get(), qe.CImageObject)", "box.Clear() quest = nil", 1,
       "kept.GetId()", "lamp"},
      {"B() kept = box.GetObject(2)", "", TreeNodes, "tostring(kept)", "nil"},
  });
}

TEST_F(QuestContainerLifetimeBindTest, EffectsList) {
  Check({
      {"E()", "list.Clear() quest = nil", 1,
       "(function() list.AddEffect(effect) list.Update() return list.Update() end)()", "nil"},
      {"E() effect = nil", "quest = nil", 1, "(function() list.Update() return 'updated' end)()", "updated"},
      {"E()", "list = nil quest = nil", 1,
       "(function() qe.g_EffectsList.Instance().AddEffect(effect) return 'added' end)()", "added"},
      // A list the script made is its own: a value that reaches it reads it as gone once the
      // script finalised it.
      {"E() kept = __cast(list, qe.CEffectsList)", "getmetatable(list).__gc(list) list = nil quest = nil", 1,
       "kept.Update()",
       "error: qe.CEffectsList: the object is gone"},
      {"", "", TreeNodes, "qe.g_EffectsList.Instance().AddEffect(nil)",
       "error: Can't match method to call 'qe.CEffectsList.AddEffect'"},
      {"", "", TreeNodes, "qe.g_EffectsList.Instance().AddEffect(qe.CBaseEffectPtrT(nil))",
       "error: Can't match method to call 'qe.CEffectsList.AddEffect'"},
  });
}

}  // namespace
}  // namespace k47test

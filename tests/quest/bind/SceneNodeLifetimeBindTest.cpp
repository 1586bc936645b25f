// What scripts keep of the scene tree after the engine let go: a level, scene, object, state,
// area or point that a script found in its container stays whole when the container removes
// it, empties itself, is cloned or is destroyed, and dies once, when the script lets go too.
#include <string>

#include "quest/bind/CountedSceneNodes.h"
#include "quest/bind/QuestBindTestSupport.h"

namespace k47test {
namespace {

class SceneNodeLifetimeBindTest : public QuestBindTest {
 protected:
  void SetUp() override {
    QuestBindTest::SetUp();
    Bind(BindCountedSceneNodes);
    CNodeCensus::Reset();
    // A quest file without levels, so that loading the quest empties it.
    m_Folder.Put("properties/quest.xml", "<?xml version=\"1.0\"?>\n<Quest/>\n");
  }

  WorkingFolder m_Folder;
};

TEST_F(SceneNodeLifetimeBindTest, WhatAScriptKeepsOutlivesItsContainer) {
  const struct {
    const char* take;  // keeps a node of the tree as "kept"
    const char* drop;  // makes the tree let go of it
    int alive;         // counted nodes left alive after collection
    const char* use;   // reads the kept node
    const char* result;
  } cases[] = {
      {"kept = Level()", "quest.RemoveLevel(kept)", TreeNodes, "kept.GetSceneById('a').GetId()", "a"},
      {"kept = Level()", "quest.Load()", TreeNodes, "tostring(kept.GetSceneById('a').GetId()) .. quest.EnumLevels()", "a0"},
      {"kept = Level()", "quest = nil", TreeNodes - 1, "kept.EnumScenes()", "1"},
      {"kept = Scene()", "Level().RemoveScene(kept)", TreeNodes, "tostring(kept.GetParentLevel().GetId()) .. kept.EnumObjects()",
       "one2"},
      {"kept = Scene()", "quest = nil", TreeNodes - 2, "tostring(kept.GetParentLevel()) .. kept.EnumObjects()", "nil2"},
      {"kept = Scene()", "copy = Level().Clone() quest = nil", TreeNodes - 2,
       "tostring(kept.GetParentLevel()) .. copy.GetSceneById('a').GetParentLevel().GetId()", "nilone"},
      {"kept = Scene().IsContentObject('lamp')", "Scene().RemoveObject(kept)", TreeNodes, "kept.GetId()", "lamp"},
      {"kept = Scene().IsContentObject('lamp')", "Level().RemoveObject('lamp')", TreeNodes,
       "kept.GetId() .. tostring(Scene().IsContentObject('lamp'))", "lampnil"},
      {"kept = Scene().IsContentObject('lamp')", "quest = nil", 1, "kept.GetId()", "lamp"},
      {"kept = Scene().IsContentArea('zone')", "Scene().RemoveArea(kept)", TreeNodes, "kept.GetId()", "zone"},
      {"kept = Group().GetStateById('state')", "Group().RemoveChild(kept)", TreeNodes, "kept.GetId()", "state"},
      {"kept = Group().GetStateById('state')", "Scene().RemoveObject(Scene().IsContentObject('g'))", TreeNodes - 1,
       "tostring(kept.GetParentGroup()) .. kept.GetId()", "nilstate"},
      {"kept = Group().GetStateById('state')",
       "copy = Group().Clone() Scene().RemoveObject(Scene().IsContentObject('g'))", TreeNodes - 1,
       "tostring(kept.GetParentGroup()) .. __cast(copy, qe.CSceneGroup).GetStateById('state').GetParentGroup().GetId()",
       "nilg"},
      {"kept = Area().GetPoints().Get().get()", "Area().RemovePoint(kept)", TreeNodes, "kept.GetPos().Y", "2"},
      {"kept = Area().GetPoints().Get().get()", "Scene().RemoveArea(Scene().IsContentArea('zone'))", TreeNodes - 1,
       "kept.GetPos().X", "1"},
      {"cursor = qe.CCursor() cursor.SetCursorObject(Scene().IsContentObject('lamp')) kept = cursor.GetCursorObject()",
       "cursor.SetCursorObject(nil) Scene().RemoveObject(Scene().IsContentObject('lamp'))", TreeNodes, "kept.GetId()",
       "lamp"},
      {"holder = qe.CScenePtrT(Scene()) kept = holder.get()", "holder = nil Level().RemoveScene(Scene())", TreeNodes,
       "kept.GetId()", "a"},
  };
  for (const auto& c : cases) {
    Run(CountedTree);
    Run(c.take);
    Collect();
    ASSERT_EQ(CNodeCensus::Alive(), TreeNodes) << c.take;
    Run(c.drop);
    Collect();
    EXPECT_EQ(CNodeCensus::Alive(), c.alive) << c.take << " / " << c.drop;
    EXPECT_EQ(Eval(c.use), c.result) << c.take << " / " << c.drop;
    Run("quest, kept, copy, cursor, holder = nil, nil, nil, nil, nil");
    Collect();
    EXPECT_EQ(CNodeCensus::Alive(), 0) << c.take << " / " << c.drop << ": a node outlived every holder";
    EXPECT_EQ(CNodeCensus::Doubles(), 0) << c.take << " / " << c.drop << ": a node died twice";
    CNodeCensus::Reset();
  }
  EXPECT_TRUE(Errors().empty()) << LastError();
}

// What an iterator's Get gives is a holder of the script's own: it keeps the node alive after
// the list dropped it, and swapping it leaves the list as it was.
TEST_F(SceneNodeLifetimeBindTest, IteratorsHandOutHoldersOfTheirOwn) {
  const struct {
    const char* list;   // the iterator over one list of the tree
    const char* empty;  // an empty holder of the list's kind
    const char* drop;   // makes the tree let go of the first entry
    int alive;          // counted nodes left alive while "kept" holds that entry
    const char* use;    // reads the entry through "kept"
    const char* result;
    const char* whole;  // reads the list after a swap on what its Get gave
    const char* entries;
  } cases[] = {
      {"quest.GetLevels()", "qe.CLevelPtrT(nil)", "quest.RemoveLevel(Level())", TreeNodes, "kept.GetSceneById('a').GetId()",
       "a", "tostring(Level().GetId()) .. quest.EnumLevels()", "one1"},
      {"quest.GetLevels()", "qe.CLevelPtrT(nil)", "quest.Load()", TreeNodes, "kept.EnumScenes()", "1",
       "tostring(Level().GetId()) .. quest.EnumLevels()", "one1"},
      {"Level().GetScenes()", "qe.CScenePtrT(nil)", "quest = nil", TreeNodes - 2, "tostring(kept.GetId()) .. kept.EnumObjects()", "a2",
       "tostring(Scene().GetId()) .. Level().EnumScenes()", "a1"},
      {"Scene().GetObjects()", "qe.CBaseSceneObjectPtrT(nil)", "Scene().RemoveObject(kept.get())", TreeNodes, "kept.GetId()",
       "lamp", "Scene().IsContentObject('lamp').GetId() .. Scene().IsContentObject('g').GetId()", "lampg"},
      {"Scene().GetAreas()", "qe.CBaseSceneObjectPtrT(nil)", "quest = nil", 2, "kept.GetId()", "zone",
       "tostring(Area().GetId()) .. Scene().EnumAreas()", "zone1"},
      {"Group().GetChilds()", "qe.CBaseSceneObjectPtrT(nil)", "Scene().RemoveObject(Scene().IsContentObject('g'))",
       TreeNodes - 1, "kept.GetId()", "state", "Group().GetStateById('state').GetId()", "state"},
      {"Area().GetPoints()", "qe.CAreaPointPtrT(nil)", "Area().RemovePoint(kept.get())", TreeNodes, "kept.GetPos().Y", "2",
       "Area().GetPoints().Get().get().GetPos().X .. Area().EnumPoints()", "11"},
  };
  for (const auto& c : cases) {
    Run(CountedTree);
    Run(std::string("kept = ") + c.list + ".Get()");
    Run(c.drop);
    Collect();
    EXPECT_EQ(CNodeCensus::Alive(), c.alive) << c.list << " / " << c.drop;
    EXPECT_EQ(Eval(c.use), c.result) << c.list << " / " << c.drop;
    Run("quest, kept = nil, nil");
    Collect();
    EXPECT_EQ(CNodeCensus::Alive(), 0) << c.list << " / " << c.drop << ": a node outlived every holder";

    Run(CountedTree);
    Run(std::string(c.list) + ".Get().swap(" + c.empty + ")");
    EXPECT_EQ(Eval(c.whole), c.entries) << c.list;
    Run("quest = nil");
    Collect();
    EXPECT_EQ(CNodeCensus::Alive(), 0) << c.list << ": a node outlived the swap";
    EXPECT_EQ(CNodeCensus::Doubles(), 0) << c.list << ": a node died twice";
    CNodeCensus::Reset();
  }
  EXPECT_TRUE(Errors().empty()) << LastError();
}

TEST_F(SceneNodeLifetimeBindTest, ANodeThatNoCountHoldsIsOnlyLookedAt) {
  // A level that lives on the native stack, as a test or an embedding program may keep one.
  CCounted<qe::CLevel> level;
  level.SetId("stack");
  level.InsertScene(qe::ScenePtrT(new qe::CScene()), nullptr);
  Global("scene", level.GetScenes().Get().get());
  EXPECT_EQ(Eval("tostring(scene.GetParentLevel().GetId())"), "stack");
  Collect();
  EXPECT_EQ(level.GetRefCount(), 0u);
  EXPECT_EQ(CNodeCensus::Alive(), 1) << "collecting the script's value left the level alone";
  EXPECT_EQ(CNodeCensus::Doubles(), 0);
  EXPECT_TRUE(Errors().empty()) << LastError();
}

}  // namespace
}  // namespace k47test

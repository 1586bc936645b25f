// What scripts keep of the scene tree after the engine let go: a level, scene, object, state,
// area or point that a script found in its container stays whole when the container removes
// it, empties itself, is cloned or is destroyed, and dies once, when the script lets go too;
// a list's entry that a walk handed out reads as gone once it left the list.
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

// What an iterator's Get gives is the list's own entry: it reads as gone once the node left the
// list (the node dies with its last holder), a swap through it writes into the list, and nil or
// an empty holder never takes its place.
TEST_F(SceneNodeLifetimeBindTest, IteratorsHandOutTheListsOwnEntries) {
  const struct {
    const char* list;   // the iterator over one list of the tree
    const char* empty;  // an empty holder of the list's kind
    const char* drop;   // makes the tree let go of the first entry
    int alive;          // counted nodes left alive once the tree dropped that entry
    const char* whole;    // reads the list
    const char* entries;  // the list as built
    const char* other;    // a node of the list's kind from outside the tree, swapped into the entry
    const char* swapped;  // the list after that swap
  } cases[] = {
      {"quest.GetLevels()", "qe.CLevelPtrT(nil)", "quest.RemoveLevel(Level())", 1, "Ids(quest.GetLevels())", "one",
       "Named(test.CCountedLevel(), 'two')", "two"},
      {"quest.GetLevels()", "qe.CLevelPtrT(nil)", "quest.Load()", 1, "Ids(quest.GetLevels())", "one",
       "Named(test.CCountedLevel(), 'two')", "two"},
      {"Level().GetScenes()", "qe.CScenePtrT(nil)", "Level().RemoveScene(Scene())", 2, "Ids(Level().GetScenes())", "a",
       "Named(test.CCountedScene(), 'b')", "b"},
      {"Scene().GetObjects()", "qe.CBaseSceneObjectPtrT(nil)", "Scene().RemoveObject(Scene().IsContentObject('lamp'))",
       TreeNodes - 1, "Ids(Scene().GetObjects())", "lamp g", "Named(test.CCountedImage(), 'bulb')", "bulb g"},
      {"Scene().GetAreas()", "qe.CBaseSceneObjectPtrT(nil)", "Scene().RemoveArea(Area())", TreeNodes - 2,
       "Ids(Scene().GetAreas())", "zone", "Named(test.CCountedArea(), 'field')", "field"},
      {"Group().GetChilds()", "qe.CBaseSceneObjectPtrT(nil)", "Group().RemoveChild(Group().GetStateById('state'))",
       TreeNodes - 1, "Ids(Group().GetChilds())", "state", "Named(test.CCountedImage(), 'other')", "other"},
      {"Area().GetPoints()", "qe.CAreaPointPtrT(nil)", "Area().RemovePoint(Area().GetPoints().Get().get())", TreeNodes - 1,
       "Ids(Area().GetPoints(), function(p) return p.GetPos().X end)", "1", "test.CCountedPoint(V(5, 6))", "5"},
  };
  Run("function Ids(it, read) local out = {} while not it.IsEnd() do local node = it.Get().get() "
      "out[#out + 1] = tostring(read and read(node) or node.GetId()) it.Next() end return table.concat(out, ' ') end");
  Run("function Named(node, id) node.SetId(id) return node end");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.list) + " / " + c.drop);
    Run(CountedTree);
    Run(std::string("kept = ") + c.list + ".Get()");
    Run(c.drop);
    Collect();
    EXPECT_EQ(CNodeCensus::Alive(), c.alive) << "the entry a script kept holds no node of its own";
    Errors().clear();
    EXPECT_EQ(Eval("kept.get()"), "<error>");
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("the object is gone"), std::string::npos) << Errors()[0];
    Errors().clear();
    Run("quest, kept = nil, nil");
    Collect();
    EXPECT_EQ(CNodeCensus::Alive(), 0) << "a node outlived every holder";

    Run(CountedTree);
    Host().Run(std::string(c.list) + ".Get().swap(" + c.empty + ")");
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("a list entry holds an object, not nil or an empty holder"), std::string::npos) << Errors()[0];
    Errors().clear();
    EXPECT_EQ(Eval(c.whole), c.entries);
    Run(std::string(c.list) + ".Get().swap(" + c.other + ")");
    EXPECT_EQ(Eval(c.whole), c.swapped);
    Errors().clear();
    Run("quest = nil");
    Collect();
    EXPECT_EQ(CNodeCensus::Alive(), 0) << "a node outlived the swap";
    EXPECT_EQ(CNodeCensus::Doubles(), 0) << "a node died twice";
    CNodeCensus::Reset();
  }
  Run("Named, Ids = nil, nil");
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

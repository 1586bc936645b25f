// Quests, levels and scenes from scripts: building, walking, editing and copying the tree,
// the level's indexed texts, the scene's flags, the quest data, and what Lua owns.
#include <string>

#include "quest/Level.h"
#include "quest/Quest.h"
#include "quest/TreeNode.h"
#include "quest/bind/CountedSceneNodes.h"
#include "quest/bind/QuestBindTestSupport.h"

namespace k47test {
namespace {

// Each test starts from the same script-built tree and must end with every counted scene having
// died exactly once; counted scenes come from BindCountedSceneNodes and CNodeCensus tallies them.
class SceneModelBindTest : public QuestBindTest {
 protected:
  // The tree relies on the insertion rule: a nil position inserts at the front and a node inserts
  // right after it. So c goes in, then a at the front, then b after a, giving a,b,c.
  void SetUp() override {
    QuestBindTest::SetUp();
    // The census is reset before any counted node exists, so Alive and Doubles in TearDown count
    // only this test's nodes.
    CNodeCensus::Reset();
    Bind(BindCountedSceneNodes);
    // A level with the scenes a, b and c, in that order, and a quest with the levels one and two.
    Run(R"lua(
      function Ids(it) local ids = {} while not it.IsEnd() do ids[#ids + 1] = tostring(it.Get().get().GetId()) it.Next() end
        return table.concat(ids, ',') end
      function Scene(id) local s = qe.CScene() s.SetId(id) return s end
      function Level(id) local l = qe.CLevel() l.SetId(id) return l end
      lvl = Level('one')
      lvl.InsertScene(Scene('c'), nil)
      lvl.InsertScene(Scene('a'), nil)
      lvl.InsertScene(Scene('b'), lvl.GetSceneById('a'))
      quest = qe.CQuest()
      quest.InsertLevel(lvl, nil)
      quest.InsertLevel(Level('two'), lvl)
    )lua");
  }
  void TearDown() override {
    // Every global a test may leave holding nodes is cleared and collected first, so the
    // finalizers release those nodes before the counts are read.
    Run("lvl, quest, kept = nil, nil, nil");
    Collect();
    QuestBindTest::TearDown();
    // Checked after the base fixture's own teardown, so a scene still alive here is one that no
    // holder ever released.
    EXPECT_EQ(CNodeCensus::Alive(), 0) << "a counted scene outlived its last holder";
    EXPECT_EQ(CNodeCensus::Doubles(), 0) << "a counted scene died twice";
  }
};

// The pairs run in order on the same tree, so later edits see earlier ones. After b is removed the
// level holds a,c, and removing nil leaves its count at 2.
TEST_F(SceneModelBindTest, ScriptsBuildWalkAndEditTheTree) {
  ExpectResults({
      {"Ids(lvl.GetScenes())", "a,b,c"},
      {"Ids(quest.GetLevels())", "one,two"},
      {"quest.EnumLevels()", "2"},
      {"lvl.EnumScenes()", "3"},
      {"tostring(quest.GetLevelById('two').GetId())", "two"},
      {"quest.GetLevelById('three')", "nil"},
      {"tostring(lvl.GetSceneById('b').GetParentLevel().GetId())", "one"},
      {"qe.CQuest().GetLevels().IsEnd()", "true"},
      {"qe.CQuest(quest).EnumLevels()", "2"},
      {"(function() lvl.RemoveScene(lvl.GetSceneById('b')) return Ids(lvl.GetScenes()) end)()", "a,c"},
      {"(function() lvl.RemoveScene(nil) return lvl.EnumScenes() end)()", "2"},
      {"(function() quest.RemoveLevel(quest.GetLevelById('two')) return Ids(quest.GetLevels()) end)()", "one"},
      {"(function() local it = lvl.GetScenes() it.Get().get().SetId('first') return lvl.GetSceneById('first') ~= nil end)()",
       "true"},
  });
  // The message, and with it Errors()[0], is built only when the expectation fails, that is, when
  // Errors is not empty.
  EXPECT_TRUE(Errors().empty()) << Errors()[0];
}

TEST_F(SceneModelBindTest, CloneCopiesTheScenesAndHandsTheCopyToLua) {
  // The copy is renamed and one of its scenes edited, so the results can show that the original
  // kept its own scenes and parent. The copy's b answers to 'copy' and the original's b to 'one'.
  Run("copy = lvl.Clone() copy.SetId('copy') copy.GetSceneById('a').SetId('changed')");
  // 'owned' in the type report shows that Lua holds the clone, so dropping copy and collecting
  // releases it.
  ExpectResults({
      {"Ids(copy.GetScenes())", "changed,b,c"},
      {"Ids(lvl.GetScenes())", "a,b,c"},
      {"tostring(copy.GetSceneById('b').GetParentLevel().GetId())", "copy"},
      {"tostring(lvl.GetSceneById('b').GetParentLevel().GetId())", "one"},
      {"__get_typeex(copy)", "qe.CLevel owned"},
  });
  Run("copy = nil");
  Collect();
  EXPECT_TRUE(Errors().empty()) << Errors()[0];
}

// Out-of-range indexes read as an empty string, and writes to them change nothing. SetLuaScript at
// index 2 leaves scripts 0 and 1 empty, while a sound set at SoundOpenScene reads back at index 1.
TEST_F(SceneModelBindTest, IndexedTextsAndFlagsKeepToTheirRange) {
  // 0.5 passed to SetShowChildSceneAreas reads back as false. The flag cases pin the results of
  // SetFlags, RaiseFlag and ClearFlag as the binding exposes them.
  ExpectResults({
      {"qe.CLevel().GetSound(2)", ""},
      {"qe.CLevel().GetLuaScript(-1)", ""},
      {"(function() local l = qe.CLevel() l.SetSound('door', qe.CLevel.SoundOpenScene) return l.GetSound(1) end)()",
       "door"},
      {"(function() local l = qe.CLevel() l.SetLuaScript('x = 1', 2) return l.GetLuaScript(0) .. l.GetLuaScript(1) end)()",
       ""},
      {"qe.CLevel().GetShowChildSceneAreas()", "true"},
      {"(function() local l = qe.CLevel() l.SetShowChildSceneAreas(0.5) return l.GetShowChildSceneAreas() end)()",
       "false"},
      {"qe.CScene().GetParentLevel()", "nil"},
      {"qe.CScene().GetFlags()", "0"},
      {"qe.CScene().GetSize().X + qe.CScene().GetOffset().Y", "0"},
      {"(function() local s = qe.CScene() s.SetFlags(1) s.RaiseFlag(3) return s.GetFlags() end)()", "1"},
      {"(function() local s = qe.CScene() s.SetFlags(1) s.ClearFlag(3) return s.GetFlags() end)()", "0"},
      {"(function() local s = qe.CScene() s.SetFlags(3) return s.ReadFlag(qe.CScene.FlagSceneInNewWindow) end)()",
       "true"},
  });
  EXPECT_TRUE(Errors().empty()) << Errors()[0];
}

// Each scene removes, by pointers another container returned, nodes that belong elsewhere. It also
// offers an object to RemoveArea and an area to RemoveObject, and every container must come out as
// it was.
TEST_F(SceneModelBindTest, RemovingAnotherParentsChildChangesNeitherParent) {
  Run(R"lua(
    other = Level('other') other.InsertScene(Scene('x'), nil)
    otherQuest = qe.CQuest() otherQuest.InsertLevel(other, nil)
    here, there = lvl.GetSceneById('a'), other.GetSceneById('x')
    for _, s in ipairs({here, there}) do
      local o, r = qe.CImageObject(), qe.CArea() o.SetId(s.GetId() .. 'o') r.SetId(s.GetId() .. 'r')
      s.InsertObject(o, nil) s.InsertArea(r, nil)
    end
    lvl.RemoveScene(there) quest.RemoveLevel(other)
    here.RemoveObject(there.IsContentObject('xo')) here.RemoveArea(there.IsContentArea('xr'))
    here.RemoveArea(here.IsContentObject('ao')) here.RemoveObject(here.IsContentArea('ar'))
  )lua");
  // The counts 1111 and the unchanged parents show that no removal took effect on either side.
  ExpectResults({
      {"Ids(lvl.GetScenes()) .. ' ' .. Ids(other.GetScenes())", "a,b,c x"},
      {"Ids(quest.GetLevels()) .. ' ' .. Ids(otherQuest.GetLevels())", "one,two other"},
      {"there.GetParentLevel().GetId() .. here.GetParentLevel().GetId()", "otherone"},
      {"here.EnumObjects() .. here.EnumAreas() .. there.EnumObjects() .. there.EnumAreas()", "1111"},
      {"there.IsContentObject('xo').GetId() .. there.IsContentArea('xr').GetId()", "xoxr"},
  });
  Run("other, otherQuest, here, there = nil, nil, nil, nil");
  EXPECT_TRUE(Errors().empty()) << Errors()[0];
}

// CreateLevel answers nil both for an id the data does not know and for a nil id, without raising
// a script error.
TEST_F(SceneModelBindTest, QuestDataGivesNoLevelForUnknownOrMissingIds) {
  ExpectResults({
      {"qe.g_QuestData.Instance().CreateLevel('no such level')", "nil"},
      {"qe.g_QuestData.Instance().CreateLevel(nil)", "nil"},
      {"__get_typeex(qe.g_QuestData.Instance())", "qe.CQuestData"},
  });
  EXPECT_TRUE(Errors().empty()) << Errors()[0];
}

TEST_F(SceneModelBindTest, ALevelMadeFromTheQuestDataLivesWhileTheScriptKeepsIt) {
  {
    // The folder, and the quest file in it, last only to the end of this block, so Load and
    // CreateLevel must run inside it.
    WorkingFolder folder;
    folder.Put("properties/quest.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                       "<Quest><level id='attic'><scene id='A1'><objects/><areas/></scene></level></Quest>");
    Run("data = qe.g_QuestData.Instance() data.Load() made = data.CreateLevel('attic')");
  }
  // The level is read from the script's value on the stack top, then popped, leaving the stack as
  // it was.
  lua_getglobal(L(), "made");
  qe::CLevel* made = static_cast<qe::CLevel*>(vexbind::i::PM<qe::CLevel*>::ExtractParam(L(), -1));
  lua_pop(L(), 1);
  ASSERT_NE(made, nullptr);
  // IntToIntTreeNode maps this number back to the node, and the test expects nullptr from it once
  // the level has died.
  const int number = qe::TreeNodeToInt(made);
  // A count of 1 means the script's value is the level's only holder, so dropping that value must
  // free the level.
  EXPECT_EQ(made->GetRefCount(), 1u) << "the script value holds the new level";
  EXPECT_EQ(Eval("tostring(made.GetSceneById('A1').GetParentLevel().GetId())"), "attic");
  Run("made = nil");
  Collect();
  EXPECT_EQ(qe::IntToIntTreeNode(number), nullptr) << "the level outlived the script value, its only holder";
  // No quest data is left for the other tests.
  WorkingFolder empty;
  // This runs while the empty folder is current, so the reload leaves no quest data behind for
  // later tests.
  Run("data.Load() data = nil");
  EXPECT_TRUE(Errors().empty()) << Errors()[0];
}

TEST_F(SceneModelBindTest, ConstValuesReachOnlyTheConstOverloads) {
  const qe::CLevel* level = nullptr;
  Run("kept = lvl");
  lua_getglobal(L(), "kept");
  // Casting to const before handing the pointer back to Lua makes const_level a const value. Its
  // GetScenes then resolves to the const overload and hands out const entries.
  level = static_cast<const qe::CLevel*>(vexbind::i::PM<qe::CLevel*>::ExtractParam(L(), -1));
  lua_pop(L(), 1);
  Global("const_level", level);
  ExpectResults({
      {"__get_typeex(lvl.GetScenes())", "qe.CLevel.SceneIteratorT owned"},
      {"__get_typeex(const_level.GetScenes())", "qe.CLevel.ConstSceneIteratorT owned"},
      {"__get_typeex(lvl.GetScenes().Get())", "qe.CScenePtrT"},
      {"__get_typeex(const_level.GetScenes().Get())", "qe.CScenePtrT const"},
      {"Ids(const_level.GetScenes())", "a,b,c"},
  });
  EXPECT_TRUE(Errors().empty()) << Errors()[0];
}

TEST_F(SceneModelBindTest, IteratorsHoldersAndMismatchesAreReported) {
  Run("it = qe.CQuest().GetLevels()");
  // Each chunk must fail with exactly the given report. The mismatch reports list the candidates
  // the binding tried and the argument types it received.
  ExpectReports({
      {"it.Get()", "qe.CQuest.LevelIteratorT.Get: the position is at the end"},
      {"it.Next()", "qe.CQuest.LevelIteratorT.Next: the position is at the end"},
      {"f = qe.CScenePtrT(nil).GetId",
       "MetaOperatorIndex: error - can't reach GetId through the empty "
       "qe.CScenePtrT.\n"},
      {"qe.CScenePtrT(qe.CScene()).swap(lvl)",
       "Can't match method to call 'qe.CScenePtrT.swap', candidates are:\nswap(qe.CScenePtrT&)\nParameters are:\n"
       "* custom class: qe.CLevel\nCaused by: no one can be used.\n"},
      {"lvl.RemoveScene(qe.CLevel())",
       "Can't match method to call 'qe.CLevel.RemoveScene', candidates are:\nRemoveScene(qe.CScene*)\nParameters are:\n"
       "* custom class: qe.CLevel\nCaused by: no one can be used.\n"},
      {"lvl.SetId(5)",
       "Can't match method to call 'qe.CLevel.SetId', candidates are:\nSetId(const std.string&)\nParameters are:\n"
       "* number\nCaused by: no one can be used.\n"},
      {"qe.CQuest(qe.CLevel())",
       "Can't match constructor to create qe.CQuest, candidates are:\nCQuest()\nCQuest(qe.CQuest&)\nParameters are:\n"
       "* custom class: qe.CLevel\nCaused by: no one can be used."},
  });
  // The iterator and the captured method are released so that TearDown's checks find nothing still
  // held.
  Run("it, f = nil, nil");
}

TEST_F(SceneModelBindTest, ScenesMadeByScriptsLiveWhileTheEngineHoldsThem) {
  // The script makes the counted scene and then drops its only reference, so the one survivor
  // after collection is held by the level alone.
  Run("kept = test.CCountedScene() kept.SetId('counted') lvl.InsertScene(kept, nil)");
  Run("kept = nil");
  Collect();
  EXPECT_EQ(CNodeCensus::Alive(), 1) << "the level holds the scene";
  // h is the level's entry for the counted scene, and swapping it with h2 moves that scene into
  // h2. name keeps pointing at the scene directly. getid was taken from h before the swap but
  // reads through h when called, so it answers 'other'.
  Run("h = lvl.GetScenes().Get() h2 = qe.CScenePtrT(Scene('other')) name = h.get() getid = h.GetId h.swap(h2)");
  ExpectResults({{"tostring(h.get().GetId())", "other"},
                 {"tostring(h2.get().GetId())", "counted"},
                 {"tostring(name.GetId())", "counted"},
                 {"tostring(getid())", "other"}});
  // Releasing h2 with the other values is what lets the counted scene die, and the census must
  // then read zero.
  Run("h, h2, name, getid = nil, nil, nil, nil lvl.RemoveScene(lvl.GetSceneById('counted'))");
  Collect();
  EXPECT_EQ(CNodeCensus::Alive(), 0) << "nothing holds the scene any more";
  EXPECT_TRUE(Errors().empty()) << Errors()[0];
}

}  // namespace
}  // namespace k47test

// Levels and the quest: the quest file read and written, scenes and levels in order, finding
// and removing objects by id, the focus with its scripts, cursor hooks and hint in the
// scripts' level state, the level scripts, copies, and tree nodes kept by scripts as numbers.
#include <filesystem>
#include <functional>

#include "QuestTestSupport.h"
#include "quest/Area.h"
#include "quest/Cursor.h"
#include "quest/FocusScripts.h"
#include "quest/ImageObject.h"
#include "quest/Level.h"
#include "quest/LevelLua.h"
#include "quest/Quest.h"
#include "quest/SceneEffects.h"
#include "quest/SceneGroup.h"
#include "vq/lua/LuaTestFixture.h"

namespace k47test {
namespace {

using qe::CBaseSceneObject;
using qe::CImageObject;
using qe::CLevel;
using qe::CQuest;
using qe::CScene;
using qe::CSceneGroup;
using qe::LevelPtrT;
using qe::SceneObjectPtrT;
using qe::ScenePtrT;
using vq::misc::Vector;

// Three levels; the second scene of "cellar" holds a group whose state "open" has no hint, and
// a removed object "rat".
const char* const QuestXml =
    "<Quest>"
    "<level id='hall' s1='level script' s2='start script' sound1='box' sound2='open'>"
    "<scene id='front'><objects><object type='image' id='lamp' hint='A lamp' image_id='opaque' size='4 4'/>"
    "</objects><areas><area id='exit'><point offset='0 0'/><point offset='10 0'/><point offset='0 10'/></area></areas>"
    "</scene></level>"
    "<level id='cellar'><scene id='stairs'><objects/><areas/></scene>"
    "<scene id='vault'><objects>"
    "<group id='door' hint='The door'><object type='image' id='open' image_id='opaque'/>"
    "<object type='image' id='shut' hint='Shut' image_id='opaque'/></group>"
    "<object type='image' id='rat' object_flags='4' image_id='opaque'/>"
    "<object type='image' id='lamp' image_id='opaque'/>"
    "</objects><areas/></scene></level>"
    "<level id='attic'/>"
    "</Quest>";

// Joins each level's id with a trailing ';' in the quest's order, so an empty quest gives "" and a
// level listed twice shows twice.
std::string LevelIds(const CQuest& _quest) {
  std::string ids;
  for (auto it = _quest.GetLevels(); !it.IsEnd(); it.Next()) ids += it.Get()->GetId() + ";";
  return ids;
}

// Same as LevelIds, but for the scenes of one level, in the level's order.
std::string SceneIds(const CLevel& _level) {
  std::string ids;
  for (auto it = _level.GetScenes(); !it.IsEnd(); it.Next()) ids += it.Get()->GetId() + ";";
  return ids;
}

// Makes a fresh node of any type that has SetId and puts it under an intrusive pointer from the
// start, so the test owns it before any insert call.
template <class Node>
boost::intrusive_ptr<Node> Named(const char* _id) {
  boost::intrusive_ptr<Node> node(new Node());
  node->SetId(_id);
  return node;
}

// Turns a null result into the text "null", so a missing object can be compared as a string.
std::string IdOf(const CBaseSceneObject* _object) { return _object ? _object->GetId() : "null"; }

class QuestFileTest : public ::testing::Test {
 protected:
  void Put(const std::string& _xml) {
    m_Folder.Put(CQuest::QuestFile, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + _xml);
  }
  WorkingFolder m_Folder;
};

TEST_F(QuestFileTest, LoadsEveryLevelWithItsScenesScriptsAndSounds) {
  Put(QuestXml);
  CQuest quest;
  quest.Load();
  // "attic" is an empty level element, yet it still counts as a level.
  EXPECT_EQ("hall;cellar;attic;", LevelIds(quest));
  EXPECT_EQ(3u, quest.EnumLevels());
  CLevel* hall = quest.GetLevelById("hall");
  ASSERT_NE(nullptr, hall);
  EXPECT_EQ("level script", hall->GetLuaScript(CLevel::ScriptLevel));
  EXPECT_EQ("start script", hall->GetLuaScript(CLevel::ScriptStart));
  EXPECT_EQ("box", hall->GetSound(CLevel::SoundMovingToABox));
  EXPECT_EQ("open", hall->GetSound(CLevel::SoundOpenScene));
  CLevel* cellar = quest.GetLevelById("cellar");
  ASSERT_NE(nullptr, cellar);
  EXPECT_EQ("stairs;vault;", SceneIds(*cellar));
  EXPECT_EQ(cellar, cellar->GetSceneById("vault")->GetParentLevel());
  // The vault counts three objects at its top: the group "door", the removed "rat" and "lamp". The
  // group's two states are not counted.
  EXPECT_EQ(3u, cellar->GetSceneById("vault")->EnumObjects());
  EXPECT_EQ(nullptr, quest.GetLevelById("garden"));
  EXPECT_EQ(nullptr, cellar->GetSceneById("garden"));

  // Loading again replaces the levels.
  quest.Load();
  // Three and not six, because the second load replaced the levels rather than adding to them.
  EXPECT_EQ(3u, quest.EnumLevels());
}

// Expects "a;b;c;": the first level is found inside <chapter>, and the elements beside it load as
// levels whatever their name, so <note> becomes "c". <meta> and the later top-level "late" are not
// taken.
TEST_F(QuestFileTest, LevelsAreFoundDepthFirstAndTheirSiblingsOfAnyNameLoad) {
  Put("<Quest><meta version='2'/><chapter><level id='a'/><level id='b'/><note id='c'/></chapter>"
      "<level id='late'/></Quest>");
  CQuest quest;
  quest.Load();
  EXPECT_EQ("a;b;c;", LevelIds(quest));
}

TEST_F(QuestFileTest, MissingOrUnreadableFileLeavesTheQuestEmpty) {
  CQuest quest;
  // A level is put in first, so the count of 0 below shows that a failed load still clears the
  // quest.
  quest.InsertLevel(LevelPtrT(new CLevel()), nullptr);
  {
    LogCapture log;
    quest.Load();
    EXPECT_TRUE(log.Contains("CSettings::LoadXml failed on file properties/quest.xml")) << log.Text();
  }
  EXPECT_EQ(0u, quest.EnumLevels());
  // A document of another kind: its levels are not taken.
  Put("<Quests><level id='a'/></Quests>");
  {
    LogCapture log;
    quest.Load();
    EXPECT_TRUE(log.Contains("'properties/quest.xml' is not of its kind: its root element (line 2) is <Quests>, "
                             "where <Quest> belongs"))
        << log.Text();
  }
  EXPECT_EQ(0u, quest.EnumLevels());
  // The file is removed so that a folder can be made at the same path.
  std::filesystem::remove(CQuest::QuestFile);
  // A level is put back so that the last check again proves the quest is cleared.
  quest.InsertLevel(LevelPtrT(new CLevel()), nullptr);
  // A folder in place of the file cannot be read.
  m_Folder.Put(std::string(CQuest::QuestFile) + "/level.xml", "<Quest><level id='a'/></Quest>");
  quest.Load();
  EXPECT_EQ(0u, quest.EnumLevels());
}

TEST_F(QuestFileTest, SavedQuestLoadsAgainTheSame) {
  Put(QuestXml);
  CQuest quest;
  quest.Load();
  // The script holds '<', '&', '>' and quotes, so the round trip checks that the XML escaping
  // keeps them.
  quest.GetLevelById("attic")->SetLuaScript("if a < b then say(\"<&>\") end", CLevel::ScriptStart);
  // Saves to the same path that Load reads, so `again` below reads what was just written.
  quest.Save(CQuest::QuestFile);
  // Each level is written with Save in full mode (state flag false) into one root, giving text to
  // compare byte for byte with the reloaded quest.
  const std::string first = Written([&](vq::misc::CXmlElement& _root) {
    for (auto it = quest.GetLevels(); !it.IsEnd(); it.Next()) it.Get()->Save(_root, false);
  });
  CQuest again;
  again.Load();
  EXPECT_EQ("hall;cellar;attic;", LevelIds(again));
  EXPECT_EQ("if a < b then say(\"<&>\") end", again.GetLevelById("attic")->GetLuaScript(CLevel::ScriptStart));
  EXPECT_EQ("box", again.GetLevelById("hall")->GetSound(CLevel::SoundMovingToABox));
  const std::string second = Written([&](vq::misc::CXmlElement& _root) {
    for (auto it = again.GetLevels(); !it.IsEnd(); it.Next()) it.Get()->Save(_root, false);
  });
  EXPECT_EQ(first, second);
  // The level element keeps its attributes in this written order: the id, the two scripts, then
  // the two sounds.
  EXPECT_EQ(AttributeNames(second, "level"), (std::vector<std::string>{"id", "s1", "s2", "sound1", "sound2"}));
}

// In state mode (true), Load takes the id and the scenes but leaves the scripts and sounds already
// set, and Save writes the id and the scenes only.
TEST(LevelTest, StateOnlyKeepsScriptsAndSoundsAndWritesOnlyTheId) {
  CParsedXml parsed("<level id='new' s1='x' sound1='y'><scene id='s'><objects/><areas/></scene></level>");
  CLevel level;
  level.SetLuaScript("kept", CLevel::ScriptLevel);
  level.SetSound("kept sound", CLevel::SoundMovingToABox);
  level.Load(parsed.Element(), true);
  EXPECT_EQ("new", level.GetId());
  EXPECT_EQ("kept", level.GetLuaScript(CLevel::ScriptLevel));
  EXPECT_EQ("kept sound", level.GetSound(CLevel::SoundMovingToABox));
  EXPECT_EQ("s;", SceneIds(level));
  const std::string state = Written([&](vq::misc::CXmlElement& _root) { level.Save(_root, true); });
  EXPECT_EQ(AttributeNames(state, "level"), (std::vector<std::string>{"id"}));
  EXPECT_NE(std::string::npos, state.find("<scene id=\"s\""));
  // A null element leaves the level as it was, id included.
  level.Load(nullptr, false);
  EXPECT_EQ("new", level.GetId());
}

// Only 0 (ScriptLevel / SoundMovingToABox) and 1 (ScriptStart / SoundOpenScene) are stored. Any
// other index reads "" and its writes are lost, without touching the two real slots.
TEST(LevelTest, ScriptAndSoundIndicesOutsideTheTwoReadEmptyAndIgnoreWrites) {
  CLevel level;
  for (int index : {-1, 2, 100}) {
    level.SetLuaScript("text", index);
    level.SetSound("id", index);
    EXPECT_EQ("", level.GetLuaScript(index)) << index;
    EXPECT_EQ("", level.GetSound(index)) << index;
  }
  EXPECT_EQ("", level.GetLuaScript(CLevel::ScriptLevel));
  EXPECT_EQ("", level.GetLuaScript(CLevel::ScriptStart));
  level.SetLuaScript("start", CLevel::ScriptStart);
  EXPECT_EQ("start", level.GetLuaScript(1));
}

// Trace: a gives "a"; b at the front gives "b;a"; c after a gives "b;a;c"; d after a scene not in
// the level goes to the front, giving "d;b;a;c".
TEST(LevelTest, ScenesAndLevelsInsertAfterTheGivenOneOrAtTheFront) {
  CLevel level;
  const ScenePtrT a = Named<CScene>("a"), b = Named<CScene>("b"), c = Named<CScene>("c"), d = Named<CScene>("d");
  level.InsertScene(a, nullptr);
  level.InsertScene(b, nullptr);
  level.InsertScene(c, a.get());
  CScene stranger;
  level.InsertScene(d, &stranger);
  EXPECT_EQ("d;b;a;c;", SceneIds(level));
  EXPECT_EQ(&level, d->GetParentLevel());
  // Inserting a again after c gives "d;b;a;c;a". The single RemoveScene then drops both entries of
  // that pointer.
  level.InsertScene(a, c.get());
  level.RemoveScene(a.get());
  EXPECT_EQ("d;b;c;", SceneIds(level));
  EXPECT_EQ(3u, level.EnumScenes());
  // Clears the scene list, so the level counts no scenes afterwards.
  level.ClearObjectsList();
  EXPECT_EQ(0u, level.EnumScenes());

  CQuest quest;
  const LevelPtrT x = Named<CLevel>("x"), y = Named<CLevel>("y"), z = Named<CLevel>("z");
  quest.InsertLevel(x, nullptr);
  quest.InsertLevel(y, nullptr);
  quest.InsertLevel(z, x.get());
  quest.InsertLevel(x, y.get());
  // Trace: x; y at the front gives "y;x"; z after x gives "y;x;z"; x again after y gives
  // "y;x;x;z". A level may appear twice, and RemoveLevel below drops both entries.
  EXPECT_EQ("y;x;x;z;", LevelIds(quest));
  EXPECT_EQ(x.get(), quest.GetLevelById("x"));
  quest.RemoveLevel(x.get());
  EXPECT_EQ("y;z;", LevelIds(quest));
}

TEST(LevelTest, UpdateLinksAndTheDestructorSetTheScenesLevel) {
  const ScenePtrT scene(new CScene());
  const ScenePtrT foreign(new CScene());
  CLevel other;
  {
    LevelPtrT level(new CLevel());
    level->InsertScene(scene, nullptr);
    level->InsertScene(foreign, nullptr);
    // The link is cleared by hand so that UpdateLinks has to restore it.
    scene->SetParentLevel(nullptr);
    level->UpdateLinks();
    EXPECT_EQ(level.get(), scene->GetParentLevel());
    CQuest quest;
    quest.InsertLevel(level, nullptr);
    scene->SetParentLevel(nullptr);
    // The quest's UpdateLinks reaches the scenes through its levels.
    quest.UpdateLinks();
    EXPECT_EQ(level.get(), scene->GetParentLevel());
    // "foreign" now names another level, so the dying level must leave its link alone.
    foreign->SetParentLevel(&other);
  }
  // The scene outlived its level: it names none, and a scene of another level keeps its own.
  EXPECT_EQ(nullptr, scene->GetParentLevel());
  EXPECT_EQ(&other, foreign->GetParentLevel());
}

// The effects list is shared by the whole program. Destroying any level, even one that has no
// scenes and no tie to the effect's object, empties it.
TEST(LevelTest, DestroyingALevelStopsEverySceneEffect) {
  qe::CEffectsList& effects = qe::CEffectsList::Instance();
  SceneObjectPtrT object(new CImageObject());
  effects.AddEffect(qe::EffectPtrT(new qe::CAlphaEffect(object, true, false, 100.0f, nullptr)));
  ASSERT_EQ(1u, effects.GetCount());
  // Builds a level and destroys it at once, only for its destructor.
  delete new CLevel();
  EXPECT_EQ(0u, effects.GetCount());
}

class LevelObjectsTest : public QuestFileTest {
 protected:
  // Scene order afterwards is stairs, vault, front, and the test cases below depend on it.
  void SetUp() override {
    Put(QuestXml);
    m_Quest.Load();
    m_Level = m_Quest.GetLevelById("cellar");
    ASSERT_NE(nullptr, m_Level);
    // The hall's scene joins the cellar, so an area and a second "lamp" are there too.
    m_Level->InsertScene(m_Quest.GetLevelById("hall")->GetSceneById("front"), m_Level->GetSceneById("vault"));
  }
  CQuest m_Quest;
  // Points into m_Quest, which owns the level and keeps it alive for the whole test.
  CLevel* m_Level = nullptr;
};

// Meaning of the switches: `groups` also searches the states inside groups, and `removed` also
// returns objects flagged removed (the rat has object_flags='4'). Areas are found too. With two
// "lamp" objects, the vault's wins because the vault comes before front.
TEST_F(LevelObjectsTest, FindObjectByIdHonoursItsSwitches) {
  struct Case {
    const char* id;
    bool groups;
    bool removed;
    std::string found;
  };
  const std::vector<Case> cases = {
      {"door", false, false, "vault/door"}, {"open", false, false, "null"}, {"open", true, false, "vault/open"},
      {"rat", false, false, "null"},        {"rat", false, true, "vault/rat"}, {"exit", false, false, "front/exit"},
      {"lamp", false, false, "vault/lamp"}, {"nothing", true, true, "null"},
  };
  for (const Case& c : cases) {
    const CBaseSceneObject* found = m_Level->FindObjectById(c.id, c.groups, c.removed);
    std::string where = "null";
    // Finds the scene that holds the result: it is either a direct object, a state whose parent
    // group sits in the scene, or an area. The location is reported as "scene/id".
    for (auto scenes = m_Level->GetScenes(); found && !scenes.IsEnd(); scenes.Next()) {
      for (auto o = scenes.Get()->GetObjects(); !o.IsEnd(); o.Next())
        if (o.Get().get() == found || (o.Get()->GetType() == CBaseSceneObject::GroupType &&
                                       found->GetParentGroup() == o.Get().get()))
          where = scenes.Get()->GetId() + "/" + c.id;
      for (auto a = scenes.Get()->GetAreas(); !a.IsEnd(); a.Next())
        if (a.Get().get() == found) where = scenes.Get()->GetId() + "/" + c.id;
    }
    EXPECT_EQ(c.found, where) << c.id << " groups " << c.groups << " removed " << c.removed;
  }
  // A removed state is found all the same.
  m_Level->FindObjectById("shut", true, false)->RaiseObjectFlag(CBaseSceneObject::ObjectFlagRemoved);
  EXPECT_EQ("shut", IdOf(m_Level->FindObjectById("shut", true, false)));
}

TEST_F(LevelObjectsTest, RemoveObjectTakesTheLastOfThatIdAndNotStatesOrAreas) {
  CScene* vault = m_Level->GetSceneById("vault");
  CScene* front = m_Level->GetSceneById("front");
  // Scenes run stairs, vault, front, so the last "lamp" is front's and the vault keeps its own.
  m_Level->RemoveObject("lamp");
  EXPECT_EQ(nullptr, front->IsContentObject("lamp"));
  EXPECT_NE(nullptr, vault->IsContentObject("lamp"));
  m_Level->RemoveObject("open");
  m_Level->RemoveObject("exit");
  m_Level->RemoveObject("nothing");
  // State ids, area ids and unknown ids remove nothing.
  EXPECT_NE(nullptr, m_Level->FindObjectById("open", true, false));
  EXPECT_NE(nullptr, front->IsContentArea("exit"));
  m_Level->RemoveObject("door");
  EXPECT_EQ(nullptr, vault->IsContentObject("door"));
  // The total child list follows.
  std::string childs;
  // GetChilds lists the vault's top-level children; door, rat, lamp became rat, lamp.
  for (auto it = vault->GetChilds(); !it.IsEnd(); it.Next()) childs += it.Get()->GetId() + ";";
  EXPECT_EQ("rat;lamp;", childs);
}

// Clone gives new scenes and objects, with links to the clone, the same flags and sounds, and the
// same saved XML. The copy constructor below shares the scene pointers instead.
TEST_F(LevelObjectsTest, CloneCopiesTheScenesDeeply) {
  m_Level->SetShowChildSceneAreas(false);
  m_Level->SetSound("s", CLevel::SoundOpenScene);
  LevelPtrT clone(m_Level->Clone());
  EXPECT_EQ(SceneIds(*m_Level), SceneIds(*clone));
  EXPECT_FALSE(clone->GetShowChildSceneAreas());
  EXPECT_EQ("s", clone->GetSound(CLevel::SoundOpenScene));
  EXPECT_NE(m_Level->GetSceneById("vault"), clone->GetSceneById("vault"));
  EXPECT_EQ(clone.get(), clone->GetSceneById("vault")->GetParentLevel());
  EXPECT_NE(m_Level->FindObjectById("open", true, false), clone->FindObjectById("open", true, false));
  const auto saved = [](CLevel& _level) {
    return Written([&](vq::misc::CXmlElement& _root) { _level.Save(_root, false); });
  };
  EXPECT_EQ(saved(*m_Level), saved(*clone));
  // A copy shares the scenes.
  CLevel copy(*m_Level);
  EXPECT_EQ(m_Level->GetSceneById("vault"), copy.GetSceneById("vault"));
}

// Records in the level state the order of everything the level calls there.
class CRecordedFocusScripts : public qe::CFocusScripts {
 public:
  explicit CRecordedFocusScripts(CRecordingLua& _lua) : m_Lua(_lua) {}
  // The hooks record into the Lua table `calls`, so their order interleaves with the cursor widget
  // calls that the level makes in Lua.
  void RunMouseEnterScript(CBaseSceneObject* _object) override { Record("enter " + _object->GetId()); }
  void RunMouseLeaveScript(CBaseSceneObject* _object) override { Record("leave " + _object->GetId()); }
  void Record(const std::string& _what) {
    EXPECT_TRUE(m_Lua.Run("table.insert(calls, '" + _what + "')"));
    // Stores the cursor hint at the moment each hook runs, which shows whether the hint changed
    // before or after the scripts.
    m_HintsSeen.push_back(qe::CCursor::Instance()->GetHintText());
  }
  std::vector<std::u16string> m_HintsSeen;

 private:
  CRecordingLua& m_Lua;
};

class LevelFocusTest : public LevelObjectsTest {
 protected:
  void SetUp() override {
    LevelObjectsTest::SetUp();
    vq::diag::message::Supress(true);
    // The level looks up a Lua state by this name. Without it, the level logs that the state was
    // not found.
    m_Lua = std::make_unique<CRecordingLua>(qe::LevelLuaName);
    // Stubs: SetGameCursor records "set <id>", DropGameCursor records "drop <argument count>", and
    // `quest` is the table that gets on_box_take.
    EXPECT_TRUE(m_Lua->Run("calls = {} quest = {} cursor_lua_widget = {"
                           "SetGameCursor = function(id) table.insert(calls, 'set ' .. id) end,"
                           "DropGameCursor = function(...) table.insert(calls, 'drop ' .. select('#', ...)) end}"));
    m_Scripts = std::make_unique<CRecordedFocusScripts>(*m_Lua);
    // The focus scripts are global, so TearDown must unset them before m_Scripts is destroyed.
    qe::SetFocusScripts(m_Scripts.get());
    // The cursor is a shared singleton, so its hint is reset around each test.
    qe::CCursor::Instance()->SetHintText("");
  }
  void TearDown() override {
    qe::SetFocusScripts(nullptr);
    qe::CCursor::Instance()->SetHintText("");
  }
  // The calls recorded since the last look, joined by "|".
  std::string Calls() {
    // Joins the calls and empties the list in Lua, then reads the result through the C API. The
    // pop keeps the Lua stack balanced.
    EXPECT_TRUE(m_Lua->Run("__calls = table.concat(calls, '|') calls = {}"));
    lua_getglobal(m_Lua->GetState(), "__calls");
    const std::string calls = lua_tostring(m_Lua->GetState(), -1);
    lua_pop(m_Lua->GetState(), 1);
    return calls;
  }
  static std::u16string Hint() { return qe::CCursor::Instance()->GetHintText(); }
  // Both switches are on, so states and removed objects are found too.
  CBaseSceneObject* Find(const char* _id) { return m_Level->FindObjectById(_id, true, true); }

  std::unique_ptr<CRecordingLua> m_Lua;
  std::unique_ptr<CRecordedFocusScripts> m_Scripts;
};

// Trace: focusing lamp gives enter, then set lamp. Moving to the state shut gives leave lamp,
// enter shut, and set door, because the cursor takes the group's id. Focusing the same object
// again calls nothing. Focusing null gives leave, then drop with 0 arguments; a second null calls
// nothing.
TEST_F(LevelFocusTest, FocusChangesRunTheHooksInOrder) {
  CBaseSceneObject* lamp = m_Quest.GetLevelById("hall")->FindObjectById("lamp", false, false);
  CBaseSceneObject* shut = Find("shut");
  m_Level->UpdateFocusedObject(lamp);
  EXPECT_EQ("enter lamp|set lamp", Calls());
  EXPECT_EQ(u"A lamp", Hint());
  // The hint changes after the scripts ran.
  EXPECT_EQ(std::vector<std::u16string>{u""}, m_Scripts->m_HintsSeen);
  // shut is a state inside the vault's group, so the cursor shows the group's id rather than the
  // state's.
  m_Level->UpdateFocusedObject(shut);
  EXPECT_EQ("leave lamp|enter shut|set door", Calls());
  EXPECT_EQ(u"Shut", Hint());
  EXPECT_EQ(shut, m_Level->GetFocusedObject());
  m_Level->UpdateFocusedObject(shut);
  EXPECT_EQ("", Calls());
  m_Level->UpdateFocusedObject(nullptr);
  EXPECT_EQ("leave shut|drop 0", Calls());
  EXPECT_EQ(u"", Hint());
  EXPECT_EQ(nullptr, m_Level->GetFocusedObject());
  m_Level->UpdateFocusedObject(nullptr);
  EXPECT_EQ("", Calls());
  EXPECT_TRUE(m_Lua->m_Errors.empty());
}

// The state "open" has no hint, so focusing it shows its group's hint. Afterwards, UpdateHint with
// shut or null leaves the hint as it was; only with the focused "open" does it pick up the group's
// new hint.
TEST_F(LevelFocusTest, AStateWithoutHintShowsItsGroupsHint) {
  m_Level->UpdateFocusedObject(Find("open"));
  EXPECT_EQ(u"The door", Hint());
  EXPECT_EQ("enter open|set door", Calls());
  Find("door")->SetHint("The old door");
  m_Level->UpdateHint(Find("shut"));
  EXPECT_EQ(u"The door", Hint());
  m_Level->UpdateHint(nullptr);
  EXPECT_EQ(u"The door", Hint());
  m_Level->UpdateHint(Find("open"));
  EXPECT_EQ(u"The old door", Hint());
}

// Removing an unrelated object keeps the focus. Removing the group that holds the focused state
// clears both focus and hint, without a leave script.
TEST_F(LevelFocusTest, RemovingTheFocusedObjectOrItsGroupClearsFocusAndHint) {
  m_Level->UpdateFocusedObject(Find("open"));
  Calls();
  m_Level->RemoveObject("rat");
  EXPECT_EQ(Find("open"), m_Level->GetFocusedObject());
  m_Level->RemoveObject("door");
  EXPECT_EQ(nullptr, m_Level->GetFocusedObject());
  EXPECT_EQ(u"", Hint());
  // No script runs for it.
  EXPECT_EQ("", Calls());
}

// The object is focused, then taken out of its scene, and the test's own pointer ends with the
// block. The level's focus still holds an object the leave hook can use.
TEST_F(LevelFocusTest, AFocusedObjectRemovedThroughItsSceneStaysSafe) {
  {
    SceneObjectPtrT rat(new CImageObject());
    rat->SetId("mouse");
    m_Level->GetSceneById("vault")->InsertObject(rat, nullptr);
    m_Level->UpdateFocusedObject(rat.get());
    m_Level->GetSceneById("vault")->RemoveObject(*rat);
  }
  Calls();
  // The leave script still sees the object the scene let go of.
  m_Level->UpdateFocusedObject(nullptr);
  EXPECT_EQ("leave mouse|drop 0", Calls());
}

// With no Lua state and no focus scripts, the focus and hint still update. The missing state is
// logged once across all three calls: the first and last matches are at the same place.
TEST_F(LevelFocusTest, WithoutTheLevelStateTheFocusStillMoves) {
  m_Lua.reset();
  qe::SetFocusScripts(nullptr);
  LogCapture log;
  m_Level->UpdateFocusedObject(Find("lamp"));
  m_Level->UpdateFocusedObject(nullptr);
  m_Level->UpdateFocusedObject(Find("shut"));
  EXPECT_EQ(u"Shut", Hint());
  EXPECT_EQ(Find("shut"), m_Level->GetFocusedObject());
  const std::string line = "Lua state qe_level not found";
  EXPECT_NE(std::string::npos, log.Text().find(line));
  EXPECT_EQ(log.Text().find(line), log.Text().rfind(line));
}

// Both scripts are run as the function quest.on_box_take, so calling it afterwards repeats the
// start script that was run last.
TEST_F(LevelFocusTest, LevelScriptsRunAsTheBoxTakeFunction) {
  CLevel* hall = m_Quest.GetLevelById("hall");
  hall->SetLuaScript("table.insert(calls, 'level')", CLevel::ScriptLevel);
  hall->SetLuaScript("table.insert(calls, 'start')", CLevel::ScriptStart);
  hall->RunLevelScript();
  EXPECT_EQ("level", Calls());
  hall->RunStartLevelScript();
  EXPECT_EQ("start", Calls());
  // The last script run stays defined under the name.
  EXPECT_TRUE(m_Lua->Run("quest.on_box_take()"));
  EXPECT_EQ("start", Calls());

  CLevel quiet;
  quiet.SetLuaScript("table.insert(calls, 'quiet start')", CLevel::ScriptStart);
  // "quiet" has only a start script, and RunLevelScript runs its empty level script, so nothing is
  // recorded.
  quiet.RunLevelScript();
  EXPECT_EQ("", Calls());

  // A script that does not compile is reported and runs nothing, not even the one defined
  // before it.
  CLevel broken;
  broken.SetLuaScript("table.insert(calls, (", CLevel::ScriptLevel);
  broken.RunLevelScript();
  EXPECT_EQ("", Calls());
  ASSERT_EQ(1u, m_Lua->m_Errors.size());
  broken.SetLuaScript("error('no box here')", CLevel::ScriptLevel);
  broken.RunLevelScript();
  // A script that compiles but fails at run time is reported with its error text.
  ASSERT_EQ(2u, m_Lua->m_Errors.size());
  EXPECT_NE(std::string::npos, m_Lua->m_Errors[1].find("no box here"));
}

// A node's number is nonzero and stable, and it maps back to the node while the node lives. A copy
// gets its own number. After the node dies, its number maps to null, and so do 0, negative numbers
// and numbers never issued.
TEST(TreeNodeNumbersTest, NumbersNameLiveNodesOnly) {
  EXPECT_EQ(0, qe::TreeNodeToInt(nullptr));
  EXPECT_EQ(nullptr, qe::IntToIntTreeNode(0));
  int number = 0;
  {
    LevelPtrT level(new CLevel());
    number = qe::TreeNodeToInt(level.get());
    EXPECT_NE(0, number);
    EXPECT_EQ(number, qe::TreeNodeToInt(level.get()));
    EXPECT_EQ(level.get(), qe::IntToIntTreeNode(number));
    LevelPtrT copy(new CLevel(*level));
    EXPECT_NE(number, qe::TreeNodeToInt(copy.get()));
  }
  EXPECT_EQ(nullptr, qe::IntToIntTreeNode(number));
  for (int unknown : {-1, 12345678, INT_MAX}) EXPECT_EQ(nullptr, qe::IntToIntTreeNode(unknown)) << unknown;
}

// A scene a scene widget or a script keeps after it left its level (removed, copied, its
// level gone, moved to another level): its level link names a level that still lives or
// none, and every kind of call on the scene works.
TEST(LevelTest, AScenesLevelLinkNeverOutlivesTheLevel) {
  struct Road {
    const char* what;
    // Leaves the scene; the level it should name afterwards.
    std::function<CLevel*(LevelPtrT&, ScenePtrT&, CLevel&)> leave;
  };
  const Road roads[] = {
      {"removed, the level kept", [](LevelPtrT& _level, ScenePtrT& _scene, CLevel&) {
         _level->RemoveScene(_scene.get());
         return _level.get();
       }},
      {"removed, then the level destroyed", [](LevelPtrT& _level, ScenePtrT& _scene, CLevel&) {
         _level->RemoveScene(_scene.get());
         _level = nullptr;
         return static_cast<CLevel*>(nullptr);
       }},
      {"copied, then the level destroyed", [](LevelPtrT& _level, ScenePtrT& _scene, CLevel&) {
         // The clone is made while the scene is still in the level, yet it names no level once
         // that level is gone.
         _scene = _scene->Clone();
         _level = nullptr;
         return static_cast<CLevel*>(nullptr);
       }},
      {"level destroyed", [](LevelPtrT& _level, ScenePtrT&, CLevel&) {
         _level = nullptr;
         return static_cast<CLevel*>(nullptr);
       }},
      {"moved, the first level destroyed", [](LevelPtrT& _level, ScenePtrT& _scene, CLevel& _other) {
         _other.InsertScene(_scene, nullptr);
         _level = nullptr;
         return &_other;
       }},
      {"its level copied, then destroyed", [](LevelPtrT& _level, ScenePtrT& _scene, CLevel&) {
         // `copy` is destroyed when the lambda returns, so the scene kept from it names none,
         // though the first level still lives.
         const LevelPtrT copy(_level->Clone());
         _scene = copy->GetSceneById("s");
         return static_cast<CLevel*>(nullptr);
       }},
  };
  // One recording renderer serves every road and is cleared before each draw.
  CRecordingRenderer frame;
  for (const Road& road : roads) {
    CLevel other;
    LevelPtrT level(new CLevel());
    ScenePtrT scene = Named<CScene>("s");
    // A triangle area gives DrawGame something to draw when the scene is under a level.
    boost::intrusive_ptr<qe::CArea> area(new qe::CArea());
    for (const Vector<float>& at : {Vector<float>(0, 0), Vector<float>(10, 0), Vector<float>(0, 10)})
      area->AppendPoint(new qe::CAreaPoint(at));
    scene->InsertArea(area, nullptr);
    level->InsertScene(scene, nullptr);

    CLevel* const expected = road.leave(level, scene, other);
    ASSERT_NE(scene, nullptr) << road.what;
    EXPECT_EQ(scene->GetParentLevel(), expected) << road.what;
    frame.ClearDraws();
    scene->DrawGame(&frame.Renderer());
    EXPECT_EQ(frame.Draws().empty(), expected == nullptr) << road.what << ": areas show only under a level";
    // A clone of the scene names the same level as the scene, or none.
    EXPECT_EQ(ScenePtrT(scene->Clone())->GetParentLevel(), expected) << road.what;
    EXPECT_NE(Written([&](vq::misc::CXmlElement& _root) { scene->Save(_root, false); }), "") << road.what;
  }
}

}  // namespace
}  // namespace k47test

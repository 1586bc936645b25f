/*
 * Lua scripts reach the game's profile manager singleton and its profiles through the k47
 * bindings, and each test checks what a script sees or changes against the C++ manager. The
 * fixture empties the singleton, points it and the game options at the fixture's saves folder,
 * binds the std string classes and then the profile classes into a recording Lua state, and notes
 * the stack height that its destructor checks again. Scripts run through Run, and Eval reads a
 * value back as text. GetProfile gives const objects whose setters do not match, while
 * CreateProfile and GetCurrentProfile give writable ones.
 */
#include <gtest/gtest.h>

#include "game/GameOptions.h"
#include "game/ProfileManager.h"
#include "game/ProfilesLuaBind.h"
#include "game/PlayerDataFixture.h"
#include "vq/lua/StdLuaBind.h"
#include "vq/lua/LuaTestFixture.h"

using k47::CProfileManager;
using k47test::CRecordingLua;

namespace {

// The game's one manager, emptied and given the fixture's saves folder, and a Lua state
// with the profile bindings.
class ProfilesLuaBindTest : public k47test::PlayerDataTest {
 protected:
  ProfilesLuaBindTest() : m_Manager(k47::g_ProfileManager::Instance()) {
    // The manager outlives every test, so profiles an earlier test left behind are deleted one at
    // a time from index 0 until the count reaches zero.
    vq::diag::message::Supress(true);
    while (m_Manager.EnumProfiles() > 0) m_Manager.DeleteProfile(m_Manager.GetProfile(0u)->GetName());
    m_Manager.SetSavesFolder(Saves());
    // The game options share the folder, since choosing a profile from a script touches them too,
    // as the first test checks.
    k47::g_GameOptions::Instance().SetSavesFolder(Saves());
    Bind(m_Lua);
    // Taken after binding, so the destructor's comparison fails any test or helper that leaves
    // values on the Lua stack.
    m_Top = lua_gettop(m_Lua.GetState());
  }
  ~ProfilesLuaBindTest() override { EXPECT_EQ(lua_gettop(m_Lua.GetState()), m_Top) << "the Lua stack height changed"; }

  // The string classes come first, as in every host that carries the engine's bindings.
  static void Bind(CRecordingLua& _lua) {
    _lua.BeginBinding();
    vexbind::std_bind::BindStd(&_lua);
    k47::BindProfiles(_lua);
    _lua.EndBinding();
  }

  // The value of a Lua expression as tostring gives it.
  static std::string Eval(CRecordingLua& _lua, const std::string& _expression) {
    // The extra parentheses keep only the first value of the expression, and tostring turns nil
    // into the text nil; a failed run gives <error>, which no test expects.
    if (!_lua.Run("__eval_result = tostring((" + _expression + "))")) return "<error>";
    lua_getglobal(_lua.GetState(), "__eval_result");
    std::string text = lua_tostring(_lua.GetState(), -1);
    lua_pop(_lua.GetState(), 1);
    return text;
  }
  std::string Eval(const std::string& _expression) { return Eval(m_Lua, _expression); }
  // Empty when the recording state has logged no error, else the latest one.
  std::string LastError() const { return m_Lua.m_Errors.empty() ? std::string() : m_Lua.m_Errors.back(); }

  // The singleton itself, so C++ checks see what scripts changed.
  CProfileManager& m_Manager;
  CRecordingLua m_Lua{"main"};
  int m_Top = 0;
};

}  // namespace

TEST_F(ProfilesLuaBindTest, ScriptsReachTheGamesManagerAndItsProfiles) {
  k47::CProfile* first = m_Manager.CreateProfile(u"first", false);
  m_Manager.CreateProfile(u"second", false);
  first->SetPointsCount(42);
  ASSERT_TRUE(m_Lua.Run("m = k47.g_ProfileManager.Instance()"));
  EXPECT_EQ(Eval("m.EnumProfiles()"), "2");
  EXPECT_EQ(Eval("m.GetProfile(0).GetPointsCount()"), "42");
  // Indices start at 0, so with two profiles index 2 is the first one out of range, and it comes
  // back as nil rather than as an error.
  EXPECT_EQ(Eval("m.GetProfile(2)"), "nil") << "an index equal to the count";
  EXPECT_EQ(Eval("m.GetCurrentProfile()"), "nil") << "none is current";
  // GetProfile hands out a const view, while GetCurrentProfile below gives a writable one.
  EXPECT_EQ(Eval("__get_typeex(m.GetProfile(0))"), "k47.CProfile const");

  ASSERT_TRUE(m_Lua.Run("m.SetCurrentProfile(1)"));
  ASSERT_NE(m_Manager.GetCurrentProfile(), nullptr);
  EXPECT_EQ(m_Manager.GetCurrentProfile()->GetName(), u"second");
  EXPECT_EQ(Eval("__get_typeex(m.GetCurrentProfile())"), "k47.CProfile");
  EXPECT_EQ(k47::g_GameOptions::Instance().GetProfilesOptions().count(m_Manager.GetCurrentProfile()->GetGUID()), 1u)
      << "choosing from a script switches the options too";

  ASSERT_TRUE(m_Lua.Run("m.Save()"));
  // Save writes saves.xml, whose root element records the current profile's name.
  EXPECT_NE(SavedFile("saves.xml").find("<Profiles current_profile_name=\"second\" >"), std::string::npos);
  m_Lua.Run("m = nil");
}

TEST_F(ProfilesLuaBindTest, EveryNumberOfAProfileIsReadAndSetThroughTheCurrentProfile) {
  // The true argument makes p current, which the loop's setters rely on.
  m_Manager.CreateProfile(u"p", true);
  const char* names[] = {"StepType",   "PointsCount",    "HintsCount",    "ThermometerPoints", "AlphaThermometerPoints",
                         "LevelState", "HintsUseCount",  "HintsUseFlag"};
  int value = 10;
  // Each setter goes through the writable current profile and each getter through the const view
  // of the same profile, with values 10 to 17 in the order of names, so StepType ends at 10 and
  // HintsUseFlag, the eighth, at 17.
  for (const char* name : names) {
    const std::string n = name;
    ASSERT_TRUE(m_Lua.Run("k47.g_ProfileManager.Instance().GetCurrentProfile().Set" + n + "(" + std::to_string(value) + ")"));
    EXPECT_EQ(Eval("k47.g_ProfileManager.Instance().GetProfile(0).Get" + n + "()"), std::to_string(value)) << n;
    ++value;
  }
  const k47::CProfile* p = m_Manager.GetProfile(0u);
  EXPECT_EQ(p->GetStepType(), 10);
  EXPECT_EQ(p->GetHintsUseFlag(), 17);
}

TEST_F(ProfilesLuaBindTest, AProfileFromGetProfileIsReadOnly) {
  m_Manager.CreateProfile(u"p", true);
  // The run is expected to fail, so its result is not asserted; the recorded error names the const
  // call that matched no candidate, and the points stay 0.
  m_Lua.Run("k47.g_ProfileManager.Instance().GetProfile(0).SetPointsCount(5)");
  EXPECT_EQ(LastError(),
            "Can't match method to call 'k47.CProfile.SetPointsCount const', candidates are:\nSetPointsCount(int)\n"
            "Parameters are:\n* number\nCaused by: no one can be used.\n");
  EXPECT_EQ(m_Manager.GetProfile(0u)->GetPointsCount(), 0);
}

TEST_F(ProfilesLuaBindTest, ConstantsAndTheScriptsOwnProfiles) {
  const struct {
    const char* name;
    const char* value;
  } constants[] = {{"GameStepTypeLevel", "0"},  {"GameStepTypeComics", "1"},    {"LevelStateTypeNew", "0"},
                   {"LevelStateTypeInGame", "1"}, {"LevelStateTypeFinished", "2"}};
  for (const auto& c : constants) EXPECT_EQ(Eval(std::string("k47.CProfile.") + c.name), c.value) << c.name;

  // A profile constructed by the script is owned by Lua, starts with step type -1 and stays
  // outside the manager.
  ASSERT_TRUE(m_Lua.Run("own = k47.CProfile(); own.SetPointsCount(3)"));
  EXPECT_EQ(Eval("__get_typeex(own)"), "k47.CProfile owned");
  EXPECT_EQ(Eval("own.GetPointsCount()"), "3");
  EXPECT_EQ(Eval("own.GetStepType()"), "-1");
  EXPECT_EQ(m_Manager.EnumProfiles(), 0u) << "a script's profile is no part of the manager";
  m_Lua.Run("own = nil");
  // After the global is dropped, a full collection frees the owned profile, and that must log no
  // error.
  lua_gc(m_Lua.GetState(), LUA_GCCOLLECT, 0);
  EXPECT_TRUE(m_Lua.m_Errors.empty()) << LastError();
}

TEST_F(ProfilesLuaBindTest, EveryStateReachesTheSameManager) {
  // A second state, bound the same way; what it changes is seen from the main state because both
  // reach the one singleton.
  CRecordingLua other("level");
  Bind(other);
  m_Manager.CreateProfile(u"a", false);
  m_Manager.CreateProfile(u"b", false);
  ASSERT_TRUE(other.Run("k47.g_ProfileManager.Instance().SetCurrentProfile(1)"));
  ASSERT_TRUE(other.Run("k47.g_ProfileManager.Instance().GetCurrentProfile().SetHintsCount(9)"));
  EXPECT_EQ(Eval("k47.g_ProfileManager.Instance().GetProfile(1).GetHintsCount()"), "9");
  EXPECT_EQ(Eval("k47.g_ProfileManager.Instance().GetCurrentProfile() ~= nil"), "true");
}

// Names and other texts: Lua strings (UTF-8) stand for the wide and narrow strings the
// members take, and their results reach scripts as std.wstring and std.string objects.
TEST_F(ProfilesLuaBindTest, TextMembersTakeLuaStringsAndGiveStringObjects) {
  // The decimal escapes are the UTF-8 bytes of the name that the C++ side reads back as a wide
  // string, and the true argument makes that profile current.
  ASSERT_TRUE(m_Lua.Run("m = k47.g_ProfileManager.Instance(); ann = m.CreateProfile('Ann', false); "
                        "zoe = m.CreateProfile('Zo\\195\\171', true)"));
  ASSERT_EQ(m_Manager.EnumProfiles(), 2u);
  EXPECT_EQ(m_Manager.GetCurrentProfile()->GetName(), u"Zo\u00eb");
  // The GUID is read on the C++ side, since the script's results are compared as text against it
  // and the save file name is built from it.
  const std::string guid = m_Manager.GetProfile(u"Ann")->GetGUID();
  const struct {
    const char* expression;
    std::string value;
  } cases[] = {
      {"ann.GetName()", "Ann"},
      {"__get_type(ann.GetName())", "std.wstring"},
      {"zoe.GetName()", "Zo\xC3\xAB"},
      {"ann.GetGUID()", guid},
      {"__get_type(ann.GetGUID())", "std.string"},
      {"m.GetProfile('Ann').GetGUID()", guid},
      {"m.GetProfile('nobody')", "nil"},
      {"m.GetSavesFolder()", SavesPath()},
      {"ann.GetSaveFileName()", SavesPath() + "/" + guid + ".sav"},
      {"m.CompareWithoutCase('ANN', 'ann')", "true"},
      {"m.CompareWithoutCase('ZO\\195\\139', 'zo\\195\\171')", "true"},
      {"m.CompareWithoutCase('Ann', 'Anne')", "false"},
      {"m.CompareWithoutCase(ann.GetName(), std.wstring('aNN'))", "true"},
  };
  // Eval turns the string objects back into UTF-8 text, so wide names compare with plain strings;
  // CompareWithoutCase ignores case outside ASCII too and takes a std.wstring as well as a Lua
  // string.
  for (const auto& c : cases) EXPECT_EQ(Eval(c.expression), c.value) << c.expression;

  ASSERT_TRUE(m_Lua.Run("m.SetCurrentProfile('Ann'); cur = m.GetCurrentProfile(); cur.SetGameGUID('game-7'); "
                        "cur.SetStep('level_3'); cur.SetName('Anna')"));
  const k47::CProfile* anna = m_Manager.GetCurrentProfile();
  ASSERT_NE(anna, nullptr);
  EXPECT_EQ(anna->GetName(), u"Anna");
  EXPECT_EQ(anna->GetGameGUID(), "game-7");
  EXPECT_EQ(anna->GetStep(), "level_3");
  EXPECT_EQ(Eval("cur.GetGameGUID() .. '/' .. cur.GetStep()"), "game-7/level_3");

  // Switching to zoe before deleting Hanna keeps a current profile, because deleting the current
  // one leaves none, as the last test shows.
  ASSERT_TRUE(m_Lua.Run("m.Rename('Anna', 'Hanna'); m.SetCurrentProfile(zoe.GetName()); m.DeleteProfile('Hanna')"));
  EXPECT_EQ(m_Manager.EnumProfiles(), 1u);
  EXPECT_EQ(m_Manager.GetProfile(u"Hanna"), nullptr);
  EXPECT_EQ(m_Manager.GetCurrentProfile()->GetName(), u"Zo\u00eb");
  // Profiles that do not exist change nothing and report nothing.
  ASSERT_TRUE(m_Lua.Run("m.Rename('nobody', 'x'); m.DeleteProfile('nobody'); m.SetCurrentProfile('nobody')"));
  EXPECT_EQ(m_Manager.EnumProfiles(), 1u);
  EXPECT_TRUE(m_Lua.m_Errors.empty()) << LastError();
  m_Lua.Run("m = nil; ann = nil; zoe = nil; cur = nil");
}

TEST_F(ProfilesLuaBindTest, TextSettersDoNotApplyToAProfileFromGetProfile) {
  m_Manager.CreateProfile(u"p", true);
  m_Lua.Run("k47.g_ProfileManager.Instance().GetProfile(0).SetName('q')");
  EXPECT_EQ(LastError(),
            "Can't match method to call 'k47.CProfile.SetName const', candidates are:\nSetName(const std.wstring&)\n"
            "Parameters are:\n* string\nCaused by: no one can be used.\n");
  // The failed call left the name as it was; the same setter reached through the current profile,
  // the same object, does apply.
  EXPECT_EQ(m_Manager.GetProfile(0u)->GetName(), u"p");
  ASSERT_TRUE(m_Lua.Run("k47.g_ProfileManager.Instance().GetCurrentProfile().SetName('q')"));
  EXPECT_EQ(m_Manager.GetProfile(0u)->GetName(), u"q");
}

// Names as long or as odd as a script may make them survive the save and the next start.
TEST_F(ProfilesLuaBindTest, LongAndUnusualNamesFromScriptsAreKept) {
  // The 10000-character name and the one holding a control byte, a tab, a quote and XML's special
  // characters must both come back exactly from saves.xml.
  ASSERT_TRUE(m_Lua.Run("m = k47.g_ProfileManager.Instance(); m.CreateProfile(string.rep('n', 10000), false); "
                        "m.CreateProfile('a\\1b\\t\"<&>', true); m.Save(); m = nil"));
  while (m_Manager.EnumProfiles() > 0) m_Manager.DeleteProfile(m_Manager.GetProfile(0u)->GetName());
  // With the manager emptied, Load is the only source of the two profiles; the long name comes
  // first, and the second, created current, is current again.
  m_Manager.Load();
  ASSERT_EQ(m_Manager.EnumProfiles(), 2u);
  EXPECT_EQ(Eval("k47.g_ProfileManager.Instance().GetProfile(0).GetName().size()"), "10000");
  EXPECT_EQ(Eval("k47.g_ProfileManager.Instance().GetCurrentProfile().GetName()"), "a\1b\t\"<&>");
  EXPECT_TRUE(m_Lua.m_Errors.empty()) << LastError();
}

// A profile screen keeps the objects it showed while one of them is deleted: every way of
// getting a profile gives an object that stays usable, detached from the manager, until the
// script lets it go.
TEST_F(ProfilesLuaBindTest, ProfilesHeldByAScriptOutliveTheirDeletion) {
  // Each road is a script that leaves a profile named gone in p, and writable tells whether its
  // setters apply.
  const struct {
    const char* how;
    const char* get;
    bool writable;
  } roads[] = {
      {"CreateProfile", "p = m.CreateProfile('gone', true)", true},
      {"GetCurrentProfile", "m.CreateProfile('gone', true); p = m.GetCurrentProfile()", true},
      {"GetProfile by index", "m.CreateProfile('gone', false); p = m.GetProfile(m.EnumProfiles() - 1)", false},
      {"GetProfile by name", "m.CreateProfile('gone', false); p = m.GetProfile('gone')", false},
  };
  // Created once before the loop, stays is index 0, so gone is always the last index and the only
  // profile deleted.
  m_Manager.CreateProfile(u"stays", false);
  for (const auto& road : roads) {
    ASSERT_TRUE(m_Lua.Run(std::string("m = k47.g_ProfileManager.Instance(); ") + road.get)) << road.how;
    // The collection right after the deletion shows that p alone keeps the object usable.
    ASSERT_TRUE(m_Lua.Run("guid = p.GetGUID(); m.DeleteProfile('gone'); collectgarbage()")) << road.how;
    EXPECT_EQ(m_Manager.EnumProfiles(), 1u) << road.how;
    EXPECT_EQ(m_Manager.GetCurrentProfile(), nullptr) << road.how;
    EXPECT_EQ(Eval("p.GetName()"), "gone") << road.how;
    EXPECT_EQ(Eval("p.GetGUID() == guid"), "true") << road.how;
    EXPECT_EQ(Eval("p.GetPointsCount()"), "0") << road.how;
    if (road.writable) {
      ASSERT_TRUE(m_Lua.Run("p.SetHintsCount(4); p.SetName('renamed')")) << road.how;
      EXPECT_EQ(Eval("p.GetHintsCount()"), "4") << road.how;
      EXPECT_EQ(Eval("p.GetName()"), "renamed") << road.how;
      EXPECT_EQ(Eval("m.GetProfile('renamed')"), "nil") << road.how << ": the manager does not see it";
    }
    EXPECT_EQ(Eval("m.GetProfile(0).GetName()"), "stays") << road.how;
    m_Lua.Run("p = nil; m = nil");
    // Collecting between roads frees the previous p, so no earlier object remains when the next
    // road runs.
    lua_gc(m_Lua.GetState(), LUA_GCCOLLECT, 0);
  }
  EXPECT_TRUE(m_Lua.m_Errors.empty()) << LastError();
}

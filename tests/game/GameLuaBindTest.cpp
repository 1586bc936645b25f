// The game's script bindings on a host with the engine's bindings: the options and records
// in the main state, the font viewer and its holder, the functions and constants that
// "__QEBindGame" gives a further state, the signed character codes, the truncated volumes,
// the bands around a bordered clip, and files handed to a recording "xdg-open".
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "game/Achievements.h"
#include "game/FontViewerWindow.h"
#include "game/GameLuaBind.h"
#include "game/GameOptions.h"
#include "game/GameScriptFunctions.h"
#include "game/Profile.h"
#include "game/RecordTable.h"
#include "game/WindowEffects.h"
#include "support/TestSupport.h"
#include "support/WorkingFolder.h"
#include "vq/gui/Widget.h"
#include "vq/lua/BindVQ.h"
#include "vq/lua/LuaTestFixture.h"
#include "vq/lua/vexbind/impl/Push.h"

namespace {

using namespace k47test;
using vq::misc::Rect;
using vq::misc::Vector;

class GameLuaBindTest : public LuaTest {
 protected:
  // Diagnostic messages are suppressed. The engine's bindings go into the main host before the
  // game's, and m_Top records the stack height once both are bound.
  void SetUp() override {
    vq::diag::message::Supress(true);
    m_Host = std::make_unique<CRecordingLua>("main");
    vq::lua::BindVQ(Host());
    k47::BindGame(Host());
    m_Top = lua_gettop(L());
  }
  // A second state that the main state's script fills through "__QEBindGame".
  void BindOther() {
    // The further state gets only the engine's bindings directly. The game's arrive when the main
    // state's script finds it by the name "other" and passes it to "__QEBindGame", so BindOther
    // must run before EvalOther.
    m_Other = std::make_unique<CRecordingLua>("other");
    vq::lua::BindVQ(*m_Other);
    Run("__QEBindGame(vq.lua.CLua.GetLua('other'))");
  }
  std::string EvalOther(const std::string& _expression) {
    // The expression is wrapped in tostring and stored in a global, so every result, nil included,
    // comes back as text, and a failed run gives "<error>". The pop returns the other state's
    // stack to its earlier height.
    if (!m_Other->Run("__eval_result = tostring((" + _expression + "))")) return "<error>";
    lua_getglobal(m_Other->GetState(), "__eval_result");
    std::string text = lua_tostring(m_Other->GetState(), -1);
    lua_pop(m_Other->GetState(), 1);
    return text;
  }
  void TearDown() override {
    // The further state is released before the base fixture's own teardown runs.
    m_Other.reset();
    LuaTest::TearDown();
  }

  std::unique_ptr<CRecordingLua> m_Other;
};

TEST(GameScriptFunctions, CharToIntIsSignedOnEveryPlatform) {
  // Bytes above 127 come out as their value minus 256: 128 gives -128, 233 gives 233 - 256 = -23
  // and 255 gives -1, whatever the platform's char signedness.
  const std::pair<int, int> cases[] = {{0, 0}, {65, 65}, {127, 127}, {128, -128}, {233, -23}, {255, -1}};
  for (const auto& c : cases) EXPECT_EQ(k47::CharToInt(char(c.first)), c.second) << c.first;
}

TEST(GameScriptFunctions, BandsAroundABorderedClip) {
  const Vector<int> screen(1024, 768);
  struct Case {
    const char* what;
    Vector<float> size;
    float x, y;
    std::vector<Rect<float>> bands;
    bool clipShown;
  };
  // The expected bands follow from the clip reaching one pixel less than its size. A 101 by 51
  // clip at (200, 100) leaves bands from x 300 = 200 + 101 - 1 and y 150 = 100 + 51 - 1, and a
  // half-off clip gives -50 + 101 - 1 = 50. A clip wholly off the screen is not shown, and only
  // the screen area beside it stays as bands.
  const Case cases[] = {
      {"as large as the screen at the origin", {1024, 768}, 0, 0,
       {Rect<float>(1023, 0, 1024, 767), Rect<float>(0, 767, 1024, 768)}, true},
      {"inside", {101, 51}, 200, 100,
       {Rect<float>(0, 0, 1024, 100), Rect<float>(0, 100, 200, 50), Rect<float>(300, 100, 1024, 50),
        Rect<float>(0, 150, 1024, 768)},
       true},
      {"wholly below", {100, 100}, 10, 768, {Rect<float>(0, 0, 1024, 768)}, false},
      {"wholly left, lower down", {100, 100}, -200, 50, {Rect<float>(0, 0, 1024, 50)}, false},
      {"wholly left at the top", {100, 100}, -200, 0, {}, false},
      {"half off the top left", {101, 101}, -50, -50, {Rect<float>(50, 0, 1024, 50), Rect<float>(0, 50, 1024, 768)},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const k47::misc::BorderedClip layout = k47::misc::BorderBands(c.size, c.x, c.y, screen);
    EXPECT_EQ(layout.bands, c.bands);
    EXPECT_EQ(layout.clipShown, c.clipShown);
  }
}

TEST_F(GameLuaBindTest, TheOptionsAndTheirConstantsReachTheMainState) {
  k47::CGameOptions& options = k47::g_GameOptions::Instance();
  // Values set from the script land in the C++ singleton: the Hard constant is level 1, and the
  // volume keeps the float 49.9.
  Run("o = k47.g_GameOptions.Instance(); o.SetDificultyLevel(k47.CGameOptions.DificultyLevelHard); "
      "o.SetSoundVolume(49.9); o.SetBrightness(0.5)");
  EXPECT_EQ(options.GetDificultyLevel(), 1);
  EXPECT_FLOAT_EQ(options.GetSoundVolume(), 49.9f);
  EXPECT_EQ(Eval("o.GetBrightness()"), "0.5");
  EXPECT_EQ(Eval("k47.CGameOptions.DificultyLevelNoirmal"), "0");
  // The script's '\233' byte passes through CharToInt as 233 - 256 = -23.
  EXPECT_EQ(Eval("k47.CharToInt('\\233')"), "-23");
  EXPECT_EQ(Eval("#k47.misc.CreateGUIDString() > 0"), "true");
  // The script's reference is dropped and the level reset, so the shared singleton starts the next
  // test at level 0.
  Run("o = nil");
  options.SetDificultyLevel(0);
}

TEST_F(GameLuaBindTest, AFurtherStateGetsTheHelpersAndConstantsButNotTheOptionsMethods) {
  BindOther();
  k47::CGameOptions& options = k47::g_GameOptions::Instance();
  // The further state's volume helpers give whole numbers cut toward zero: 49.9 gives 49 and 0.99
  // gives 0.
  const std::pair<float, const char*> volumes[] = {{49.9f, "49"}, {0.99f, "0"}, {100.0f, "100"}};
  for (const auto& v : volumes) {
    options.SetSoundVolume(v.first);
    options.SetMusicVolume(v.first);
    EXPECT_EQ(EvalOther("k47.GetSoundVolume()"), v.second) << v.first;
    EXPECT_EQ(EvalOther("k47.GetMusicVolume()"), v.second) << v.first;
  }
  // Setting the level through the helper reaches the same singleton that the main state uses.
  ASSERT_TRUE(m_Other->Run("k47.SetDificultyLevel(1)"));
  EXPECT_EQ(options.GetDificultyLevel(), 1);
  EXPECT_EQ(EvalOther("k47.GetDificultyLevel()"), "1");
  options.SetDificultyLevel(0);
  EXPECT_EQ(EvalOther("k47.CGameOptions.DificultyLevelHard"), "1");
  EXPECT_EQ(EvalOther("k47.g_GameOptions"), "nil") << "the options themselves stay in the main state";
  EXPECT_EQ(EvalOther("k47.CGameOptions.GetSoundVolume"), "nil");
  // The profile manager's Instance function and the misc strings do reach the further state.
  EXPECT_EQ(EvalOther("type(k47.g_ProfileManager.Instance)"), "function");
  EXPECT_EQ(EvalOther("type(k47.misc.GetString(1))"), "userdata");
  EXPECT_EQ(Eval("k47.GetSoundVolume"), "nil") << "the helpers are the further states' own";
}

// __QEBindGame binds into the state it is given, where no protected call of the script's
// stands: with the arena too full for the game's tables, Lua's panic there ended the process.
TEST_F(GameLuaBindTest, BindingTheGameIntoAStateWithTheArenaFullIsTheScriptsErrorNotTheProcesssEnd) {
  m_Other = std::make_unique<CRecordingLua>("other");
  vq::lua::BindVQ(*m_Other);
  // The other state has no garbage whose collection would make room.
  Run("other = vq.lua.CLua.GetLua('other')");
  // A full collection clears the state's garbage first, so collecting during the bind cannot free
  // room under the arena's limit.
  lua_gc(m_Other->GetState(), LUA_GCCOLLECT, 0);
  // The failure comes back once, as the script's report. The binding host's stack depth and
  // current host return to zero and null, so a later bind starts clean.
  EXPECT_EQ(ReportsWithTheArenaFull("__QEBindGame(other)"),
            std::vector<std::string>({"__QEBindGame: not enough memory to bind the game into the state\n"}));
  EXPECT_EQ(vexbind::CHost::GetStackDepth(), 0);
  EXPECT_EQ(vexbind::CHost::GetCurrentBindingHost(), nullptr);
  // With room again, the same state binds normally and gets the constants.
  Run("__QEBindGame(other) other = nil");
  EXPECT_EQ(EvalOther("k47.CGameOptions.DificultyLevelHard"), "1");
  EXPECT_TRUE(Errors().empty()) << LastError();
}

TEST_F(GameLuaBindTest, EffectsGoOnWidgetsAndNilIsAScriptError) {
  BindOther();
  const vq::gui::WidgetPtrT widget(new vq::gui::CWidget("w"));
  // The widget is pushed into the further state by pointer, as its base widget type.
  vexbind::i::PushByPtr<vq::gui::CBaseWidget>(m_Other->GetState(), m_Other.get(), widget.get());
  lua_setglobal(m_Other->GetState(), "w");
  ASSERT_TRUE(m_Other->Run("k47.AddEffectToWidget(w, 500, vq.misc.FloatVector(0, 0), vq.misc.FloatVector(1, 1), "
                           "vq.misc.FloatVector(2, 2))"));
  ASSERT_TRUE(m_Other->Run("k47.AddRemoveEffectToWidget(w, 100)"));
  std::vector<bool> kinds;
  // Each effect adds two flags, first whether it is a scene effect and then whether it is a remove
  // effect, so {true, false, false, true} means the scene effect first and the remove effect
  // second.
  for (auto effect = widget->GetEffects(); !effect.IsEnd(); effect.Next()) {
    kinds.push_back(dynamic_cast<k47::CSimpleSceneEffect*>(effect.Get().get()) != nullptr);
    kinds.push_back(dynamic_cast<k47::CRemoveWidgetEffect*>(effect.Get().get()) != nullptr);
  }
  EXPECT_EQ(kinds, (std::vector<bool>{true, false, false, true}));

  // Nil stops the script at the call, as Lua's own errors do, and pcall catches it.
  const std::pair<std::string, std::string> nils[] = {
      {"k47.AddEffectToWidget", "nil, 500, vq.misc.FloatVector(0, 0), vq.misc.FloatVector(1, 1), vq.misc.FloatVector(2, 2)"},
      {"k47.AddRemoveEffectToWidget", "nil, 100"}};
  for (const auto& [function, arguments] : nils) {
    SCOPED_TRACE(function);
    const std::string message = function + ": the widget is nil";
    m_Other->m_Errors.clear();
    // Under pcall the nil is caught: ok is false, the message names the function, and nothing
    // reaches the host's error list.
    ASSERT_TRUE(m_Other->Run("ok, message = pcall(" + function + ", " + arguments + ")"));
    EXPECT_EQ(EvalOther("ok"), "false");
    EXPECT_EQ(EvalOther("message"), message);
    EXPECT_TRUE(m_Other->m_Errors.empty());
    // Unprotected, the run fails at the call and the statement after it never runs. The same
    // message is recorded exactly once.
    EXPECT_FALSE(m_Other->Run("reached = false; " + function + "(" + arguments + "); reached = true"));
    EXPECT_EQ(EvalOther("reached"), "false");
    EXPECT_EQ(m_Other->m_Errors, std::vector<std::string>{message});
  }
  // The script's reference is dropped while the widget still exists.
  m_Other->Run("w = nil");
}

TEST_F(GameLuaBindTest, RecordsAreWalkedAndTheFontViewerIsHeld) {
  k47::CRecordTable& records = k47::g_RecordTable::Instance();
  records.Clear();
  k47::CProfile player;
  player.SetName(u"Ann");
  player.SetGameGUID("1f");
  records.AddRecord(player, 700);
  std::vector<std::string> seen;
  // The expected text is built from the C++ walk rather than assumed. The Lua walk must give the
  // same scores in the same order.
  for (auto it = records.GetRecords(); !it.IsEnd(); it.Next()) seen.push_back(std::to_string(it.Get().Score));
  Run("names = {}; it = k47.g_RecordTable.Instance().GetRecords(); "
      "while not it.IsEnd() do names[#names + 1] = tostring(it.Get().Score); it.Next() end; it = nil");
  std::string joined;
  for (const std::string& s : seen) joined += (joined.empty() ? "" : ",") + s;
  EXPECT_NE(joined.find("700"), std::string::npos);
  EXPECT_EQ(Eval("table.concat(names, ',')"), joined);
  // Adding one to the first record's Score from the script changes the table's own record.
  Run("first = k47.g_RecordTable.Instance().GetRecords().Get(); first.Score = first.Score + 1; first = nil");
  EXPECT_EQ(records.GetRecords().Get().Score, std::stoi(seen.front()) + 1) << "a record is written through its field";
  EXPECT_EQ(Eval("k47.g_RecordTable.Instance().GetLastRecordPos()"), std::to_string(records.GetLastRecordPos()));

  // Once v is gone and collected, only the holder h keeps the window. Swapping with an empty
  // holder then moves it across and leaves h empty.
  Run("v = k47.CFontViewerWindow(); v.SetOffset(7, 9); h = k47.CFontViewerWindowPtrT(v); v = nil; "
      "collectgarbage()");
  EXPECT_EQ(Eval("__get_typeex(h.get())"), "k47.CFontViewerWindow");
  EXPECT_EQ(Eval("h.get().GetOffset().Y"), "9") << "the holder keeps the window";
  Run("empty = k47.CFontViewerWindowPtrT(nil); empty.swap(h)");
  EXPECT_EQ(Eval("h.get()"), "nil");
  EXPECT_EQ(Eval("__get_typeex(empty.get())"), "k47.CFontViewerWindow");
  // Every script reference is dropped and collected before the test ends.
  Run("v = nil; h = nil; empty = nil; collectgarbage()");
}

// The opener is started, not waited for: its record appears shortly after.
std::string WaitForFile(const std::string& _path) {
  // Polls every 20 ms for up to 5 s. Once the file exists with content it waits 20 ms more before
  // reading, and a timeout gives the empty string.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    struct stat info {};
    if (stat(_path.c_str(), &info) == 0 && info.st_size > 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      return ReadFile(_path);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return "";
}

// PATH holds only the test's folder while alive.
class ScopedPath {
 public:
  // An unset PATH is saved as the empty string, and the destructor writes the saved text back.
  explicit ScopedPath(const std::string& _path) : m_Old(getenv("PATH") ? getenv("PATH") : "") {
    setenv("PATH", _path.c_str(), 1);
  }
  ~ScopedPath() { setenv("PATH", m_Old.c_str(), 1); }

 private:
  std::string m_Old;
};

// Found by the script fuzzer: a second reading defined every achievement again, which the
// store reports as a damaged file with a development assertion.
TEST_F(GameLuaBindTest, AchievementDefinitionsAreReadOnce) {
  WorkingFolder folder;
  folder.Put("properties/achievements.xml",
             "<?xml version='1.0'?><Achievements><ach id='a' score='1' image='' title='' description=''/>"
             "</Achievements>");
  k47::CAchievements achievements;
  // A pointer to the local object goes into the main state, and "fresh = nil" at the end drops it
  // before the object leaves scope.
  vexbind::i::PushByPtr<k47::CAchievements>(L(), &Host(), &achievements);
  lua_setglobal(L(), "fresh");
  // The first LoadSettings reads the single definition from the working folder. The repeat below
  // is reported, and the count stays at 1.
  Run("fresh.LoadSettings()");
  ExpectReports({{"fresh.LoadSettings()", "k47.CAchievements.LoadSettings: the achievements' definitions are read already\n"},
                 // Progress of an id without a definition reached a development assertion too.
                 {"fresh.GetProfileAchievements('1a').AddProgress('nothing', 1)",
                  "k47.CProfileAchievements.AddProgress: no achievement \"nothing\" is defined\n"}});
  EXPECT_EQ(achievements.GetAllSettings().size(), 1u);
  Errors().clear();
  // Progress on the defined id goes through without any report.
  Run("fresh.GetProfileAchievements('1a').AddProgress('a', 1)");
  EXPECT_TRUE(Errors().empty()) << LastError();
  Run("fresh = nil");
}

TEST_F(GameLuaBindTest, ExecuteFileHandsTheWholePathToXdgOpenAsOneArgument) {
  TempDir dir;
  const std::string record = dir.File("record.txt");
  // The fake opener writes its argument count and first argument to a .tmp file and then renames
  // it, so WaitForFile never reads a half-written record.
  WriteFile(dir.File("xdg-open"), "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" + record + ".tmp'\nmv '" + record +
                                      ".tmp' '" + record + "'\n");
  ASSERT_EQ(chmod(dir.File("xdg-open").c_str(), 0700), 0);
  // The name holds spaces, both kinds of quote and a semicolon, so any shell splitting would raise
  // the count above 1 or change the path.
  const std::string odd = dir.File("a b 'c\" ;d");
  WriteFile(odd, "x");
  {
    // PATH leads to the fake opener first, and /usr/bin and /bin keep sh, printf and mv reachable
    // for its script.
    const ScopedPath path(dir.Path() + ":/usr/bin:/bin");
    Run("k47.misc.ExecuteFile('" + dir.File("missing") + "')");
    k47::misc::ExecuteFile(odd.c_str());
  }
  EXPECT_EQ(WaitForFile(record), "1|" + odd) << "one record: the missing path started nothing";

  const LogCapture log;
  // PATH now names a folder that was never made, so xdg-open cannot be found and the failure is
  // logged.
  const ScopedPath none(dir.File("empty"));
  k47::misc::ExecuteFile(odd.c_str());
  EXPECT_TRUE(log.Contains("Cannot start xdg-open")) << log.Text();
}

// A path longer than the 87 bytes the parameter holds is refused whole: neither it nor its
// first 87 bytes (which name a file here) are opened.
TEST_F(GameLuaBindTest, ExecuteFileRefusesAPathTooLongToHold) {
  TempDir dir;
  const std::string record = dir.File("record.txt");
  WriteFile(dir.File("xdg-open"),
            "#!/bin/sh\nprintf '%s' \"$1\" > '" + record + ".tmp'\nmv '" + record + ".tmp' '" + record + "'\n");
  ASSERT_EQ(chmod(dir.File("xdg-open").c_str(), 0700), 0);
  const std::string longPath = dir.File(std::string(100, 'x'));
  // The folder path, its slash and at least one 'x' fit in 87 bytes, so the first 87 bytes end
  // inside the file name and name the file written below.
  ASSERT_LT(dir.Path().size() + 2, 87u);
  const std::string cut = longPath.substr(0, 87);
  WriteFile(longPath, "x");
  WriteFile(cut, "x");
  const std::string sentinel = dir.File("sentinel");
  WriteFile(sentinel, "x");
  {
    const ScopedPath path(dir.Path() + ":/usr/bin:/bin");
    // The long path is refused with a report that gives its length.
    ExpectReports({{("k47.misc.ExecuteFile('" + longPath + "')").c_str(),
                    ("k47.misc.ExecuteFile: a text of " + std::to_string(longPath.size()) +
                     " characters does not fit in 87\n")
                        .c_str()}});
    Errors().clear();
    // Only the sentinel fits, so the record must hold the sentinel's path alone.
    Run("k47.misc.ExecuteFile('" + sentinel + "')");
  }
  EXPECT_EQ(WaitForFile(record), sentinel) << "only the path that fits was opened";
}

}  // namespace

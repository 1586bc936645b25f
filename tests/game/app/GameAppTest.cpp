// The game's application between its start and its end, frame by frame: the debug keys that
// move the frame limit, the frame counter, settings files changed on disk, and the order of
// the game's per-frame work. Each start runs in a child process (a process starts the game
// once: the texture table and the game's singletons are never rebuilt), which reports what it
// saw on stderr for the test to check.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "game/App.h"
#include "game/FrameCounter.h"
#include "game/GameMain.h"
#include "game/LoadWindow.h"
#include "game/app/GameFolderFixture.h"
#include "quest/LuaThreadManager.h"
#include "quest/SceneEffects.h"
#include "support/HeldWatchThreads.h"
#include "support/SteppedClock.h"
#include "vq/core/FrameTimer.h"
#include "vq/core/TimeManager.h"
#include "vq/core/Timer.h"
#include "vq/core/Settings.h"
#include "vq/core/SystemIntegration.h"
#include "vq/core/WindowMessages.h"
#include "vq/graphics/Renderer.h"
#include "vq/gui/Cursor.h"
#include "vq/gui/EditWidget.h"
#include "vq/gui/Window.h"
#include "vq/core/sdl/StandaloneApplicationWindows.h"
#include "vq/lua/Lua.h"
#include "vq/lua/vexbind/CallLuaFunction.h"
#include "vq/misc/Utf.h"

namespace {

using namespace k47test;
using vq::core::CStandaloneApplicationWindows;

// The game's application started in the working folder as the program starts it (its own
// Init opens the window), without the message loop: the scenario drives the frames.
class CStartedGame {
 public:
  CStartedGame() {
    // The startup folder is the process's current directory, handed over as UTF-16.
    m_App.SetStartupFolder(vq::misc::Utf8ToUtf16(std::filesystem::current_path().string()));
    m_Started = m_App.Init();
  }
  ~CStartedGame() {
    // The application is shut down first. The system integration object that Init created is
    // deleted by this class afterwards.
    m_App.DoShutdown();
    delete m_App.GetSystemIntegration();
  }
  bool Started() const { return m_Started; }
  k47::CApp& App() { return m_App; }
  void PressKey(vq::u32 _key) { Deliver(vq::core::win::WM_KEYDOWN, _key, 0); }
  // A character typed on the keyboard, as the adapter hands it on (repeat count 1).
  void TypeChar(char16_t _char) { Deliver(vq::core::win::WM_CHAR, _char, 1); }

 private:
  void Deliver(vq::u32 _message, vq::u32 _wParam, vq::u32 _lParam) {
    // Messages go straight into the window procedure of the standalone window adapter, as its
    // window would deliver them. The cast assumes that adapter is the integration Init set up.
    static_cast<CStandaloneApplicationWindows*>(m_App.GetSystemIntegration())->WindowProc(_message, _wParam, _lParam);
  }

  k47::CApp m_App;
  bool m_Started = false;
};

// The limit and the frame timer's period are joined by a space. The expectations pair 50 with 20,
// 10 with 100 and 5 with 200, so the period in milliseconds is 1000 divided by the limit, or 0
// while pacing is off.
std::string LimitAndPeriod(const k47::CApp& _app) {
  return std::to_string(_app.GetFrameLimit()) + " " + std::to_string(vq::core::g_FrameTimer.GetPeriod());
}

// Runs the scenario to its end: it must exit with 0. Gives what it wrote on stderr.
std::string ScenarioReport(const char* _name) {
  CChildProcess child(ScenarioCommand(_name));
  // The child gets kGameSeconds to finish. Its stderr carries both the ReportSeen lines and any
  // diagnostics shown on failure.
  const ProcessEnd end = child.Wait(kGameSeconds);
  EXPECT_TRUE(end.Exited) << "signal " << end.Signal << "\n" << child.Errors();
  EXPECT_EQ(end.ExitCode, 0) << child.Errors();
  // An "unexpected assertion" on stderr fails the test even when the child exits with 0.
  EXPECT_EQ(child.Errors().find("unexpected assertion"), std::string::npos) << child.Errors();
  return child.Errors();
}

}  // namespace

K47_CHILD_SCENARIO(StartedEngineState) {
  // Set the other way first, so the report shows what the start set.
  vq::core::SetAdapterOption(true);
  CStartedGame game;
  // Returning 2 marks a failed Init; ScenarioReport expects exit code 0, so the test fails.
  if (!game.Started()) return 2;
  k47::CApp& app = game.App();
  ReportSeen("adapter option", std::to_string(vq::core::GetAdapterOption()));
  ReportSeen("arena", std::to_string(vexbind::CHost::GetArenaSize()));
  ReportSeen("frame period", std::to_string(vq::core::g_FrameTimer.GetPeriod()));
  vq::core::CTimeManager* time = vq::core::CTimeManager::Instance();
  const vq::core::CGroupTimer* main = time->GetTimer("main");
  // This is 1 only when a timer named "main" exists and hangs directly under the time manager's
  // root.
  ReportSeen("main timer", std::to_string(main != nullptr && main->GetParent() == time->GetRoot()));
  const vq::misc::Vector<int> screen = app.GetRenderer()->GetSourceResolution();
  ReportSeen("logical screen", std::to_string(screen.x) + "x" + std::to_string(screen.y));
  ReportSeen("window", std::to_string(app.GetSystemIntegration()->GetWnd() != nullptr));
  ReportSeen("main state", std::to_string(app.GetLua() == vq::lua::CLua::GetLua("main")));
  // A Lua function reports the types of four globals in one string, which is then called back
  // through CallLuaFunction.
  app.GetLua()->Run("function Bound() return type(vq.core.g_Application) .. ' ' .. type(k47.g_GameOptions) .. "
                    "' ' .. type(qe.g_QuestData) .. ' ' .. type(__QEBindGame) end");
  ReportSeen("bound", vexbind::CallLuaFunction<std::string>(*app.GetLua(), "Bound"));
  ReportSeen("edit symbols", vq::misc::Utf16ToUtf8(vq::gui::CEditWidget::GetSymbolsTable()));
  return 0;
}

TEST(GameApp, InitLeavesTheEngineAsTheGameNeedsIt) {
  CGameFolder folder;
  const std::string seen = ScenarioReport("StartedEngineState");
  EXPECT_EQ(Seen(seen, "adapter option"), "0");
  EXPECT_EQ(Seen(seen, "arena"), "10485760");
  EXPECT_EQ(Seen(seen, "frame period"), "20");
  EXPECT_EQ(Seen(seen, "main timer"), "1");
  EXPECT_EQ(Seen(seen, "logical screen"), "1024x768");
  EXPECT_EQ(Seen(seen, "window"), "1") << "the options opened it";
  EXPECT_EQ(Seen(seen, "main state"), "1");
  EXPECT_EQ(Seen(seen, "bound"), "userdata table table function");
  // The expected text is the edit symbols table exactly as Init leaves it, compared as UTF-8.
  EXPECT_EQ(Seen(seen, "edit symbols"), u8"~`!@#$%^&*()_+=-?/.,|\"':[;{]}\\<> \u0412\u00B1\u0412\u00A7\u0432\u201E\u2013");
}

K47_CHILD_SCENARIO(FrameLimitKeys) {
  CStartedGame game;
  if (!game.Started()) return 2;
  // Pacing switched off by other means: a press at the top of the range starts it again.
  game.App().LimitFPS(0);
  game.PressKey(vq::core::win::VK_PRIOR);
  ReportSeen("up at the top", LimitAndPeriod(game.App()));
  // Twelve presses go past the floor: the limit stops at 5, a 200 ms period, and further presses
  // leave it there.
  for (int i = 0; i < 12; ++i) game.PressKey(vq::core::win::VK_NEXT);
  ReportSeen("down twelve times", LimitAndPeriod(game.App()));
  // One step up from the floor of 5 gives 10, a 100 ms period.
  game.PressKey(vq::core::win::VK_PRIOR);
  ReportSeen("up once", LimitAndPeriod(game.App()));
  return 0;
}

TEST(GameApp, PageUpAndPageDownMoveTheFrameLimitInStepsFromDebugLevel2) {
  const struct {
    int debug;
    const char* upAtTop;
    const char* downs;
    const char* up;
  } cases[] = {{2, "50 20", "5 200", "10 100"}, {3, "50 20", "5 200", "10 100"}, {1, "50 0", "50 0", "50 0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE("debug level " + std::to_string(c.debug));
    CGameFolder folder("debug='" + std::to_string(c.debug) + "'");
    const std::string seen = ScenarioReport("FrameLimitKeys");
    EXPECT_EQ(Seen(seen, "up at the top"), c.upAtTop);
    EXPECT_EQ(Seen(seen, "down twelve times"), c.downs);
    EXPECT_EQ(Seen(seen, "up once"), c.up);
  }
}

K47_CHILD_SCENARIO(FrameCounterFrames) {
  // The stepped clock exists before the game starts and every frame advances it by exactly 20 ms,
  // so the counter's window can be traced frame by frame.
  CSteppedClock clock;
  CStartedGame game;
  if (!game.Started()) return 2;
  k47::CFrameCounter& counter = k47::CApp::GetFrameCounter();
  ReportSeen("font", vq::misc::Utf16ToUtf8(counter.GetFontName()));
  // The first counted frame starts the second; more than 1000 ms later the count is shown.
  for (int frame = 1; frame <= 51; ++frame) {
    clock.Frame(20);
    game.App().DoRender();
  }
  // Frame 51 comes exactly 1000 ms after frame 1, which is not more than 1000, so the counter
  // still shows 0. Frame 52 is 1020 ms on and shows the 52 frames counted.
  ReportSeen("after 51 frames", std::to_string(counter.GetValue()));
  clock.Frame(20);
  game.App().DoRender();
  ReportSeen("after 52 frames", std::to_string(counter.GetValue()));
  return 0;
}

TEST(GameApp, TheFrameCounterShowsTheFramesOfEachSecondInDebugSettings) {
  const struct {
    const char* settings;
    const char* font;
    const char* after51;
    const char* after52;
  } cases[] = {{"debug='1' show_fps='true' show_fps_font='counter_font'", "counter_font", "0", "52"},
               {"debug='0' show_fps='true' show_fps_font='counter_font'", "counter_font", "0", "0"},
               {"debug='1' show_fps='false' show_fps_font='counter_font'", "white_font_16", "0", "0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    CGameFolder folder(c.settings);
    DeclareCounterFont(folder);
    const std::string seen = ScenarioReport("FrameCounterFrames");
    EXPECT_EQ(Seen(seen, "font"), c.font);
    EXPECT_EQ(Seen(seen, "after 51 frames"), c.after51);
    EXPECT_EQ(Seen(seen, "after 52 frames"), c.after52);
  }
}

K47_CHILD_SCENARIO(FilesChangedOnDisk) {
  CStartedGame game;
  if (!game.Started()) return 2;
  vq::core::CSettings& settings = game.App().GetSettings();
  vq::lua::CLua& lua = *game.App().GetLua();
  // Both lambdas read the live settings tree and Lua state on every call, so the loop below sees
  // each change as soon as it is taken in.
  const auto settingsEdition = [&] { return settings.GetChild("Constants").GetValue("edition"); };
  const auto scriptEdition = [&] { return vexbind::CallLuaFunction<std::string>(lua, "Edition"); };
  ReportSeen("settings before", settingsEdition());
  ReportSeen("script before", scriptEdition());
  WriteFile("properties/constants.xml", "<?xml version='1.0'?><Constants edition='second'/>");
  WriteFile("scripts/main.lua", "function Edition() return 'second' end");
  // The watchers look at their files once a second, on threads of their own.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Each pass calls the game's Update until both editions read "second". The 20 s deadline ends
  // the loop if they never do, and the expectations then fail.
  while ((settingsEdition() != "second" || scriptEdition() != "second") && std::chrono::steady_clock::now() < deadline)
    game.App().Update();
  ReportSeen("settings after", settingsEdition());
  ReportSeen("script after", scriptEdition());
  // EnumChildren counts the top-level groups of that name. One Constants group means it was
  // replaced, and one GUI group means the reload left other files' groups alone.
  ReportSeen("groups", std::to_string(settings.EnumChildren("Constants")));
  ReportSeen("gui kept", std::to_string(settings.EnumChildren("GUI")));
  return 0;
}

TEST(GameApp, SettingsFilesAndScriptsChangedOnDiskAreTakenInWhileTheGameRuns) {
  CGameFolder folder;
  folder.Put("properties/constants.xml", "<?xml version='1.0'?><Constants edition='first'/>");
  folder.Put("scripts/main.lua", "function Edition() return 'first' end");
  const std::string seen = ScenarioReport("FilesChangedOnDisk");
  EXPECT_EQ(Seen(seen, "settings before"), "first");
  EXPECT_EQ(Seen(seen, "script before"), "first");
  EXPECT_EQ(Seen(seen, "settings after"), "second");
  EXPECT_EQ(Seen(seen, "script after"), "second");
  EXPECT_EQ(Seen(seen, "groups"), "1") << "the group replaced, not added";
  EXPECT_EQ(Seen(seen, "gui kept"), "1");
}

K47_CHILD_SCENARIO(SettingsSavedAsTheirReloadEnds) {
  CStartedGame game;
  if (!game.Started()) return 2;
  CHeldWatchThreads threads;
  const char* const file = "properties/constants.xml";
  vq::core::CSettings& settings = game.App().GetSettings();
  const auto edition = [&] { return settings.GetChild("Constants").GetValue("edition"); };
  // Each Step drives one check of the file's watcher and returns false on failure, with exit codes
  // 3 and 4 telling which one failed. The first check sees the file unchanged, and the second,
  // after the write, sees the change.
  if (!threads.Step(file)) return 3;
  WriteFile(file, "<?xml version='1.0'?><Constants edition='second'/>");
  if (!threads.Step(file)) return 4;
  // The callback writes a third edition and drives another check at the next reset, while the
  // second edition's reload is ending. A later check must then still pick that save up.
  threads.AtNextReset([&] {
    WriteFile(file, "<?xml version='1.0'?><Constants edition='third, saved during the reload'/>");
    if (!threads.Step(file)) ReportSeen("step", "failed");
  });
  // Frames until the settings change, or long past the frame that would change them.
  const auto updateWhile = [&](const std::string& _edition) {
    // Three seconds is well past the frame that would take a pending change in, so a missed change
    // shows up as an unchanged edition rather than a hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (edition() == _edition && std::chrono::steady_clock::now() < deadline) game.App().Update();
  };
  // The first loop ends once the reload yields "second", and the second loop ends once the next
  // check yields the edition saved during that reload.
  updateWhile("first");
  ReportSeen("after the reload", edition());
  updateWhile("second");
  ReportSeen("after the next check", edition());
  return 0;
}

TEST(GameApp, ASettingsFileSavedWhileItReloadsIsReloadedByTheNextCheck) {
  CGameFolder folder;
  folder.Put("properties/constants.xml", "<?xml version='1.0'?><Constants edition='first'/>");
  const std::string seen = ScenarioReport("SettingsSavedAsTheirReloadEnds");
  EXPECT_EQ(Seen(seen, "after the reload"), "second");
  EXPECT_EQ(Seen(seen, "after the next check"), "third, saved during the reload");
  // No "step" line was written, so the check driven inside the callback succeeded.
  EXPECT_EQ(Seen(seen, "step"), "(not reported)");
}

namespace {

// Notes, at each of its updates, how many times the script threads had been pumped.
class CPumpWatchingEffect : public qe::CBaseEffect {
 public:
  explicit CPumpWatchingEffect(vq::lua::CLua& _lua) : m_Lua(_lua) {}
  bool Update() override {
    // Each update appends the current pump count as digits, so two updates leave a two-character
    // string.
    m_Seen += std::to_string(vexbind::CallLuaFunction<int>(m_Lua, "Pumps"));
    return true;
  }
  const std::string& Seen() const { return m_Seen; }

 private:
  vq::lua::CLua& m_Lua;
  std::string m_Seen;
};

}  // namespace

K47_CHILD_SCENARIO(ScriptThreadsBeforeSceneEffects) {
  CStartedGame game;
  if (!game.Started()) return 2;
  // A separate Lua state holds a ManageThreads that only counts its calls, and the thread manager
  // is pointed at it.
  vq::lua::CLua lua("threads", false);
  if (!lua.Run("pumps = 0; function ManageThreads() pumps = pumps + 1 end; function Pumps() return pumps end")) return 3;
  qe::CLuaThreadManager::Instance().SetLua(lua);
  boost::intrusive_ptr<CPumpWatchingEffect> effect(new CPumpWatchingEffect(lua));
  qe::CEffectsList::Instance().AddEffect(effect);
  game.App().Update();
  game.App().Update();
  // "12" means the threads had already been pumped once when the effect first updated and twice at
  // its second update. If the effects ran first, the string would be "01".
  ReportSeen("pumps seen by the effect", effect->Seen());
  // Both singletons are cleared before the local effect and Lua state go out of scope, so neither
  // keeps a reference to them.
  qe::CEffectsList::Instance().Clear();
  qe::CLuaThreadManager::Instance().Clear();
  return 0;
}

TEST(GameApp, EachFrameRunsTheScriptThreadsBeforeTheSceneEffects) {
  CGameFolder folder;
  EXPECT_EQ(Seen(ScenarioReport("ScriptThreadsBeforeSceneEffects"), "pumps seen by the effect"), "12");
}

K47_CHILD_SCENARIO(LoadingWindowHandsOver) {
  CStartedGame game;
  if (!game.Started()) return 2;
  k47::CApp& app = game.App();
  {
    // The window comes from the first "window" with id loading in tree order. That is the one
    // inside screens with x 32, not the later top-level one with x 64.
    const boost::intrusive_ptr<k47::CLoadWindow> window = k47::CreateLoadWindow(app.GetSettings());
    ReportSeen("window", std::string(window->GetId().c_str()) + " " + std::to_string(int(window->GetOffset().x)));
    app.SetMainWindow(window);
    ReportSeen("custom cursors before", std::to_string(vq::gui::CCursor::Instance()->IsCustomCursorsEnabled()));
    // Within three updates the load state reaches 3, the script's Run is called exactly once, and
    // custom cursors, off before, are switched on.
    for (int frame = 0; frame < 3; ++frame) app.Update();
    ReportSeen("load state", std::to_string(app.GetLoadState()));
    ReportSeen("runs", std::to_string(vexbind::CallLuaFunction<int>(*app.GetLua(), "Runs")));
    ReportSeen("custom cursors", std::to_string(vq::gui::CCursor::Instance()->IsCustomCursorsEnabled()));
  }
  return 0;
}

TEST(GameApp, TheLoadingWindowComesFromTheFirstLoadingElementAndCallsRunOnceLoaded) {
  CGameFolder folder;
  // Searched through the whole tree: the first "window" with that id, however deep.
  folder.Put("properties/gui.xml", "<?xml version='1.0'?><GUI><window id='menu'/><screens>"
                                   "<window id='loading' x='32'/></screens><window id='loading' x='64'/></GUI>");
  folder.Put("scripts/main.lua", "runs = 0; function Run() runs = runs + 1 end; function Runs() return runs end; "
                                 "quest = { OnClose = function() return true end }");
  const std::string seen = ScenarioReport("LoadingWindowHandsOver");
  EXPECT_EQ(Seen(seen, "window"), "loading 32");
  EXPECT_EQ(Seen(seen, "custom cursors before"), "0");
  EXPECT_EQ(Seen(seen, "load state"), "3");
  EXPECT_EQ(Seen(seen, "runs"), "1");
  EXPECT_EQ(Seen(seen, "custom cursors"), "1");
}

// Typed between letters the symbols table lets through, and after it the letters only the
// table refuses (a space, and the Cyrillic capital and small "ve").
const char16_t* const kTypedIntoTheEdit =
    u"a~`!@#$%^&*()_+=-?/.,|\"':[;{]}\\<> \u0412\u00B1\u0412\u00A7\u0432\u201E\u2013"
    u"\u0411" u"7 \u0412\u0432\u0433";

K47_CHILD_SCENARIO(TypingIntoAnEdit) {
  CStartedGame game;
  if (!game.Started()) return 2;
  const boost::intrusive_ptr<vq::gui::CWindow> window(new vq::gui::CWindow());
  const vq::graphics::CImage none;
  // The edit has empty images, no text and default insets. It is focused in its window so that
  // typed characters reach it.
  const vq::gui::CEditWidgetPtrT edit(new vq::gui::CEditWidget(none, none, std::u16string(), nullptr,
                                                               vq::gui::Insets<float>(), vq::gui::CWidget::IdT(), 0, 0));
  window->AddWidget(edit);
  window->SetChildFocused(edit.get());
  game.App().SetMainWindow(window);
  game.App().Update();  // the new main window takes over
  // Each UTF-16 unit goes in as its own WM_CHAR message.
  for (const char16_t* c = kTypedIntoTheEdit; *c; ++c) game.TypeChar(*c);
  ReportSeen("typed", vq::misc::Utf16ToUtf8(edit->GetText()));
  return 0;
}

TEST(GameApp, TheEditWidgetsOfTheStartedGameRefuseTheFortyForbiddenSymbols) {
  CGameFolder folder;
  const std::string seen = ScenarioReport("TypingIntoAnEdit");
  // Only 'a', U+0411, '7' and U+0433 survive: every symbol of the table, the space, U+0412 and
  // U+0432 are refused.
  EXPECT_EQ(Seen(seen, "typed"), u8"a\u04117\u0433");
}

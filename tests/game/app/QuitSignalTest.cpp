// Quit signals (the desktop's SIGTERM, a terminal's Ctrl+C, a closed terminal's hang-up) at each
// stage of the game's start-up and play, the development program run as a player runs it: each
// ends the game by its ordinary shutdown, a message box up and a script's programs included; a
// signal the game was started to ignore leaves it going. A signal after which the game never
// reaches "shutdown..." is told from a slow shutdown: a second signal then ends it. Each stage is
// keyed on a mark the test sees at once (a file the script makes, or the log file made), not on
// a log line, which reaches the file up to half a second late.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "game/app/GameFolderFixture.h"
#include "game/app/StandInZenity.h"

namespace {

using namespace k47test;

// What ends a game that took the signal: the shutdown took at most 5.7 s on a loaded machine.
constexpr double kEndSeconds = 20;

// The menu window of gui.xml and the loading window, each with a widget of the script's.
const char* const kStagedGui =
    "<?xml version='1.0'?><GUI>"
    "<window id='loading'><lua_widget id='mark' lua='main' lua_overload_table='LoadingMark' x='0' y='0' width='1' "
    "height='1'/></window>"
    "<window id='menu'><lua_widget id='mark' lua='main' lua_overload_table='MenuMark' x='0' y='0' width='1' "
    "height='1'/></window></GUI>";

// Each stage makes a file in the working folder (Mark): the loading window's first update, the
// menu shown. Run runs WorkInRun first, and the menu's widget WorkInHandler at its first update,
// where a test defines them (a script at work waits for the file "signalled", which the test
// makes once it sent its signals); the widget also answers each file "ping" the test makes with
// a file "pong<n>", and once with the signal lines of a program it starts ("child signals").
const char* const kStagedScript = R"(
quest = quest or {}
local app = vq.core.g_Application
function Note(text) vq.diag.LogA("script", vq.diag.LogInfo, text) end
function Mark(name) io.open(name, 'w'):close() end
function Exists(name) local f = io.open(name) if f then f:close() end return f ~= nil end
-- Works until the test made the file; a minute at most, so a test gone never leaves it working.
function AwaitFile(name) local start = os.clock() while not Exists(name) and os.clock() - start < 60 do end end
function Init() Note("Init") end
LoadingMark = {}
function LoadingMark.__CreateInstance() return "" end
function LoadingMark.DoUpdate(widget)
  if not LoadingSeen then LoadingSeen = true Mark("loading window up") end
  return false
end
MenuMark = {}
function MenuMark.__CreateInstance() return "" end
function MenuMark.DoUpdate(widget)
  if WorkInHandler then local work = WorkInHandler WorkInHandler = nil work() end
  if Exists("ping") then
    os.remove("ping")
    Pongs = (Pongs or 0) + 1
    if Pongs == 1 then os.execute("grep -E '^Sig(Blk|Ign):' /proc/self/status > 'child signals'") end
    Mark("pong" .. Pongs)
  end
  return false
end
function Run()
  if WorkInRun then WorkInRun() end
  local settings = app.GetSettings()
  local window = vq.gui.CWindow()
  window.Load(settings.GetChildByAttribute("window", "id", "menu", true), settings.GetChild("GUITemplates", false))
  Menu = vq.gui.CWindowPtrT(window)
  app.SetMainWindow(vq.gui.CBaseWindowPtrT(window))
  Mark("menu shown")
end
function quest.OnClose() Note("OnClose") return true end
)";

const char* SignalName(int _signal) { return _signal == SIGINT ? "SIGINT" : _signal == SIGTERM ? "SIGTERM" : "SIGHUP"; }

bool Contains(const std::string& _text, const std::string& _part) { return _text.find(_part) != std::string::npos; }

void WaitFor(CChildProcess& _game, double _seconds) {
  _game.WaitUntil([] { return false; }, _seconds);
}

// The game signalled with _signal ends by its ordinary shutdown: it reaches "shutdown...", ends
// it and exits with 0. Otherwise says whether the signal was lost or the shutdown slow.
::testing::AssertionResult EndsInOrder(CChildProcess& _game, const CGameFolder& _folder, int _signal) {
  WaitFor(_game, kEndSeconds);
  if (_game.IsRunning()) {
    if (Contains(_folder.Log(), "shutdown..."))
      return ::testing::AssertionFailure() << "slow: the shutdown began and did not end within " << kEndSeconds
                                           << " s\n" << _folder.Log();
    _game.Signal(_signal);
    WaitFor(_game, kEndSeconds);
    return ::testing::AssertionFailure()
           << (_game.IsRunning() ? "neither the signal nor a second one ended the game"
                                 : "lost: the game went on without a shutdown, and a second signal ended it")
           << "\n" << _folder.Log() << _game.Errors();
  }
  const ProcessEnd end = _game.Wait(1);
  const std::string log = _folder.Log();
  if (!end.Exited || end.ExitCode != 0)
    return ::testing::AssertionFailure() << "ended by signal " << end.Signal << ", exit code " << end.ExitCode << "\n"
                                         << log << _game.Errors();
  if (Contains(_game.Errors(), "not closed")) return ::testing::AssertionFailure() << _game.Errors();
  return InOrder(log, {"[app][0]: shutdown...", "[app][1]: shutdown complete..."});
}

// A working folder whose main script is the staged one after _before (Lua that sets its globals).
void PutStagedGame(const CGameFolder& _folder, const std::string& _before) {
  _folder.Put("properties/gui.xml", kStagedGui);
  _folder.Put("scripts/main.lua", _before + "\n" + kStagedScript);
}

bool WaitForMark(CChildProcess& _game, const CGameFolder& _folder, const std::string& _mark) {
  return _game.WaitUntil([&] { return std::filesystem::exists(_folder.File(_mark)); }, kGameSeconds);
}

// Where a stage begins: the log file made (at "app init...", before the window opens), or a
// file the script makes.
enum class Mark { LogMade, LoadingWindowUp, ScriptAtWork, MenuShown };

struct Stage {
  const char* name;
  Mark mark;    // after which the signal is sent
  int afterMs;  // and how long after it
  int signal;
  bool logos;  // twenty seconds of intro logos before the loading
  bool busy;   // Run works until the signal was sent before it opens the menu
};

std::string MarkPath(const CGameFolder& _folder, Mark _mark) {
  switch (_mark) {
    case Mark::LogMade: return _folder.LogPath();
    case Mark::LoadingWindowUp: return _folder.File("loading window up");
    case Mark::ScriptAtWork: return _folder.File("busy");
    case Mark::MenuShown: return _folder.File("menu shown");
  }
  return std::string();
}

void RunStage(const Stage& _stage) {
  SCOPED_TRACE(std::string(_stage.name) + ", " + SignalName(_stage.signal) + " " + std::to_string(_stage.afterMs) +
               " ms after its mark");
  CGameFolder folder;
  PutStagedGame(folder, _stage.busy ? "function WorkInRun() Mark('busy') AwaitFile('signalled') end" : "");
  if (_stage.logos) PutLongIntro(folder);
  const std::string mark = MarkPath(folder, _stage.mark);
  CChildProcess game({K47_GAME_PROGRAM});
  ASSERT_TRUE(game.WaitUntil([&] { return std::filesystem::exists(mark); }, kGameSeconds))
      << folder.Log() << game.Errors();
  std::this_thread::sleep_for(std::chrono::milliseconds(_stage.afterMs));
  game.Signal(_stage.signal);
  folder.Put("signalled", "");
  EXPECT_TRUE(EndsInOrder(game, folder, _stage.signal));
}

}  // namespace

TEST(QuitSignal, EndsTheGameInOrderAtEachStageOfItsStartAndPlay) {
  const Stage stages[] = {
      {"before the window", Mark::LogMade, 0, SIGTERM, false, false},
      {"the intro logos", Mark::LoadingWindowUp, 300, SIGINT, true, false},
      {"loading", Mark::LoadingWindowUp, 0, SIGHUP, false, false},
      {"a script at work", Mark::ScriptAtWork, 0, SIGTERM, false, true},
      {"the menu", Mark::MenuShown, 200, SIGINT, false, false},
  };
  for (const Stage& stage : stages) RunStage(stage);
}

// The moment a sanitizer's runtime once dropped a signal at: the game's main thread starting its
// first blocking call, some tens of milliseconds after the game's start-up ends. Every signal.
TEST(QuitSignal, EndsTheGameInOrderAtTheFirstPassesOfTheMessageLoop) {
  const int signals[] = {SIGTERM, SIGINT, SIGHUP};
  for (int round = 0; round < 12; ++round)
    RunStage({"the first passes of the message loop", Mark::LoadingWindowUp, round * 5, signals[round % 3], false,
              false});
}

// A script that works while the signals land and then starts programs, or whose program runs
// while they land: the C library's system() sets SIGINT to "ignore" while it waits, which
// discards a waiting one. The script makes "at work" once it works, the test signals, then makes
// "signalled", for which the script (or its program) waits.
TEST(QuitSignal, EndsTheGameInOrderWhenItLandsBeforeOrWhileAScriptRunsAProgram) {
  const struct {
    const char* name;
    const char* script;  // defines WorkInRun or WorkInHandler
    std::vector<int> signals;
  } cases[] = {
      {"before os.execute and io.popen, in Run",
       "function WorkInRun() Mark('at work') AwaitFile('signalled') os.execute('true') "
       "local f = io.popen('echo cup') f:read('*a') f:close() end",
       {SIGINT}},
      {"while os.execute runs, in a widget's handler",
       "function WorkInHandler() os.execute(\"touch 'at work'; while [ ! -e signalled ]; do sleep 0.05; done\") end",
       {SIGINT}},
      {"while io.popen's program runs, in Run",
       "function WorkInRun() local f = io.popen(\"touch 'at work'; while [ ! -e signalled ]; do sleep 0.05; done; "
       "echo done\") f:read('*a') f:close() end",
       {SIGINT}},
      {"under a second signal, before two rounds of both in a loop",
       "function WorkInRun() Mark('at work') AwaitFile('signalled') for i = 1, 2 do os.execute('true') "
       "local f = io.popen('cat', 'w') f:write('key') f:close() end end",
       {SIGINT, SIGTERM}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CGameFolder folder;
    PutStagedGame(folder, c.script);
    CChildProcess game({K47_GAME_PROGRAM});
    ASSERT_TRUE(WaitForMark(game, folder, "at work")) << folder.Log() << game.Errors();
    for (int signal : c.signals) game.Signal(signal);
    folder.Put("signalled", "");
    EXPECT_TRUE(EndsInOrder(game, folder, c.signals.front()));
  }
}

// As nohup starts a game (SIGHUP ignored), and as a non-interactive shell starts a background
// job (SIGINT ignored): that signal leaves the game going, in its programs it stays ignored and
// none has a signal blocked, and SIGTERM ends the game in order. The game goes on past the
// signal when its menu answers two pings after it: the second answer comes from a pass of the
// message loop that began after the signal landed.
TEST(QuitSignal, OneTheGameWasStartedToIgnoreLeavesItGoingAndSIGTERMEndsIt) {
  const struct {
    std::vector<std::string> starter;
    int ignored;
  } cases[] = {{{"/usr/bin/nohup"}, SIGHUP}, {{"/usr/bin/env", "--ignore-signal=INT"}, SIGINT}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(SignalName(c.ignored)) + " ignored");
    CGameFolder folder;
    PutStagedGame(folder, "");
    std::vector<std::string> command = c.starter;
    command.push_back(K47_GAME_PROGRAM);
    CChildProcess game(command);
    ASSERT_TRUE(WaitForMark(game, folder, "menu shown")) << folder.Log() << game.Errors();
    game.Signal(c.ignored);
    for (const char* pong : {"pong1", "pong2"}) {
      folder.Put("ping", "");
      ASSERT_TRUE(WaitForMark(game, folder, pong)) << "the game did not go on\n" << folder.Log() << game.Errors();
    }
    const std::string child = ReadFile(folder.File("child signals"));
    EXPECT_TRUE(Contains(child, "SigBlk:\t0000000000000000\n")) << child;
    const std::size_t ignored = child.find("SigIgn:\t");
    ASSERT_NE(ignored, std::string::npos) << child;
    EXPECT_TRUE(std::stoull(child.substr(ignored + 8, 16), nullptr, 16) & (1ull << (c.ignored - 1))) << child;
    game.Signal(SIGTERM);
    EXPECT_TRUE(EndsInOrder(game, folder, SIGTERM));
  }
}

// A quit signal closes the box that is up as its cancel would, answers every later box at once
// without showing it, and the game ends in order: a script error's box at Init, and the boxes
// of a start in an empty folder; also when the box's zenity does not end on the SIGTERM it is
// sent then.
TEST(QuitSignal, ClosesTheMessageBoxThatIsUpAndTheGameEndsInOrder) {
  const struct {
    const char* name;
    bool emptyFolder;
    int signal;
    CStandInZenity::Behaviour zenity;
  } cases[] = {{"\"Lua Error\" at Init", false, SIGTERM, CStandInZenity::Behaviour::StaysUp},
               {"an empty folder", true, SIGINT, CStandInZenity::Behaviour::StaysUp},
               {"a zenity that ignores SIGTERM", false, SIGHUP, CStandInZenity::Behaviour::IgnoresSigterm}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CStandInZenity zenity(c.zenity);
    CGameFolder folder;
    folder.Put("scripts/main.lua", "function Init() error('the chest is stuck', 0) end");
    if (c.emptyFolder) {
      for (const char* part : {"properties", "scripts", "game.xml"}) std::filesystem::remove_all(folder.File(part));
    }
    CChildProcess game({K47_GAME_PROGRAM}, zenity.Session());
    ASSERT_TRUE(game.WaitUntil([&] { return !zenity.Starts().empty(); }, kGameSeconds)) << game.Errors();
    game.Signal(c.signal);
    WaitFor(game, kEndSeconds);
    ASSERT_FALSE(game.IsRunning()) << "the box held the quit\n" << zenity.Starts() << game.Errors();
    const ProcessEnd end = game.Wait(1);
    EXPECT_TRUE(end.Exited && end.ExitCode == 0) << end.Signal << " " << end.ExitCode << game.Errors();
    const std::string starts = zenity.Starts();
    EXPECT_EQ(starts, "started\n") << "a box shown after the quit\n" << zenity.Arguments();
    if (!c.emptyFolder) {
      EXPECT_TRUE(Contains(zenity.Arguments(), "--title=Lua Error\n")) << zenity.Arguments();
    }
    // Without game.xml the log is the engine's own, in the data root.
    const std::string log = c.emptyFolder ? ReadFile(folder.DataFolder("k47", "") + "log.vqlog") : folder.Log();
    EXPECT_TRUE(InOrder(log, {"[app][0]: shutdown...", "[app][1]: shutdown complete..."}));
  }
}

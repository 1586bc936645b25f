// The script fuzzer (fuzz/script) on the game as it runs: a copy of the demo folder whose
// main script puts level1 and the main menu on screen and makes the level state as the demo
// does, so "main" and "qe_level" are bound by the game's own start-up and scripts. Each run is
// a child process of its own: a crash, a development assertion, a sanitizer report or a hang
// ends it, and its call log's last line is the call that did. Fixed seeds run in the suite,
// and the commit's own seed for a few minutes (as tests of their own, cmake/Fuzz.cmake); any
// others with K47_SCRIPT_FUZZ_SEEDS (the README's fuzzing section).
#include <execinfo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "ScriptFuzzer.h"
#include "SkippedNames.h"
#include "Watchdog.h"
#include "demo/DemoFolder.h"
#include "game/App.h"
#include "game/GameMain.h"
#include "game/LoadWindow.h"
#include "support/AppTestSupport.h"
#include "support/ChildProcess.h"
#include "support/SteppedClock.h"
#include "support/TestSupport.h"
#include "vq/core/Application.h"
#include "vq/core/Settings.h"
#include "vq/core/SystemIntegration.h"
#include "vq/diag/Assert.h"
#include "vq/gui/BaseWindow.h"
#include "vq/gui/Widget.h"
#include "vq/lua/Lua.h"
#include "vq/lua/LuaArena.h"
#include "vq/lua/vexbind/VexBind.h"
#include "vq/misc/Utf.h"

namespace {

namespace fs = std::filesystem;
using namespace k47test;

constexpr double kFrameMs = 20;
// Calls per frame: enough that the game's frames cost little, few enough that what a call
// leaves behind is drawn and updated soon after it.
constexpr int kActionsPerFrame = 150;
const char kReportFile[] = "report.txt";
const char kCallLogFile[] = "calls.log";
// Folders of the working folder that are the run's own, not the game's data.
const std::vector<std::string> kRunFolders = {"data", "run", "home", "tmp", "fuzz", kCallLogFile, kReportFile};

// What the suite runs: fixed seeds, a fixed number of calls each (so a failure repeats).
const std::uint64_t kSuiteSeeds[] = {1, 2, 3};
constexpr std::uint64_t kSuiteCalls = 20000;
// Each seed runs twice: with the lifetime actions (dropping and collecting what the pool holds,
// calling metamethods directly, keeping objects after their owner let them go), and without
// them, where the pool keeps objects of every class and the reach is held to 95 %.
constexpr bool kSuiteLifetime = true;

std::string Environment(const char* _name, const std::string& _default) {
  const char* value = std::getenv(_name);
  return value && *value ? value : _default;
}

// A run as the child reads it from its environment.
struct CRunSettings {
  std::uint64_t seed = 1;
  std::uint64_t calls = 0;  // 0: no limit
  double seconds = 0;       // 0: no limit
  bool lifetime = true;
  std::string probe;
  int hangSeconds = 60;

  static CRunSettings FromEnvironment() {
    CRunSettings run;
    run.seed = std::stoull(Environment("K47_SCRIPT_FUZZ_SEED", "1"));
    run.calls = std::stoull(Environment("K47_SCRIPT_FUZZ_CALLS", "0"));
    run.seconds = std::stod(Environment("K47_SCRIPT_FUZZ_SECONDS", "0"));
    run.lifetime = Environment("K47_SCRIPT_FUZZ_LIFETIME", "1") != "0";
    run.probe = Environment("K47_SCRIPT_FUZZ_PROBE", "");
    run.hangSeconds = std::stoi(Environment("K47_SCRIPT_FUZZ_HANG_SECONDS", "60"));
    return run;
  }
};

// A binding nobody lists, which the fuzzer must find by its walk: "fuzzprobe.Fault" fails the
// way the run's probe names, to show that each kind of failure ends the run and is named, or
// cuts the run short ("hoard", "stop"), to show that a short run fails too.
std::string g_ProbeKind;
// "hoard": Lua arena memory that no script holds, so letting go of what the fuzzer kept cannot
// free it; given back when the run ends.
std::vector<void*> g_Hoard;

void Hoard() {
  constexpr std::uint32_t kChunk = 256 * 1024;
  const std::uint64_t arena = vexbind::CHost::GetArenaSize();
  // Four fifths: past the fuzzer's mark, short of what would fail the game's own scripts.
  while ((std::uint64_t(vexbind::GetLuaMemoryInUse()) + kChunk) * 5 < arena * 4) {
    void* chunk = vexbind::LuaArena::Allocate(kChunk);
    if (!chunk) break;
    g_Hoard.push_back(chunk);
  }
}

void Fault() {
  if (g_ProbeKind == "assert") VQ_ASSERT_TEXT(false, "the probe's assertion");
  if (g_ProbeKind == "crash") std::raise(SIGSEGV);
  if (g_ProbeKind == "hang")
    for (volatile bool forever = true; forever;) {
    }
  if (g_ProbeKind == "hoard") Hoard();
  if (g_ProbeKind == "stop") vq::core::g_Application->Stop();
}

// The game, unpaced and on a stepped clock, with the fuzzer's calls made in each frame once
// loading has ended.
class CFuzzGame : public k47::CApp {
 public:
  CFuzzGame(CSteppedClock& _clock, k47fuzz::CScriptFuzzer& _fuzzer, const CRunSettings& _run)
      : m_Clock(_clock), m_Fuzzer(_fuzzer), m_Run(_run), m_Start(std::chrono::steady_clock::now()) {}

  void OnBind(vexbind::CHost& _host) override {
    k47::CApp::OnBind(_host);
    if (m_Run.probe.empty()) return;
    g_ProbeKind = m_Run.probe;
    _host.BeginBinding();
    vexbind::Namespace probe("fuzzprobe");
    probe.AddFunction(vexbind::Function("Fault", &Fault));
    _host.Bind(probe);
    _host.EndBinding();
  }

  void OnUpdate() override {
    m_Clock.Advance(kFrameMs);
    // A script may have asked for pacing; game time is the stepped clock's.
    LimitFPS(0);
    k47::CApp::OnUpdate();
    k47fuzz::MarkProgress(0);
    if (GetLoadState() != vq::core::LoadStateLoaded || m_Finished) return;
    if (Over()) {
      m_Finished = true;
      Stop();
      return;
    }
    ++m_Frames;
    m_Fuzzer.Note("-- frame " + std::to_string(m_Frames));
    m_Fuzzer.Step({"main", "qe_level"}, kActionsPerFrame);
    m_Fuzzer.Note("-- frame " + std::to_string(m_Frames) + ": the calls are made, the game's frame follows");
  }

  void OnStop() override {
    if (!m_Finished) {
      std::fprintf(stderr, "script fuzzer: the game stopped itself after call #%llu (the call log's last call)\n",
                   static_cast<unsigned long long>(m_Fuzzer.Calls()));
      m_StoppedEarly = true;
      m_Finished = true;
    }
    k47::CApp::OnStop();
  }

  bool StoppedEarly() const { return m_StoppedEarly; }
  double Seconds() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_Start).count(); }

 private:
  bool Over() const {
    if (m_Run.calls && m_Fuzzer.Calls() >= m_Run.calls) return true;
    if (!m_Fuzzer.EndedEarly().empty()) return true;
    return m_Run.seconds > 0 && Seconds() >= m_Run.seconds;
  }

  CSteppedClock& m_Clock;
  k47fuzz::CScriptFuzzer& m_Fuzzer;
  CRunSettings m_Run;
  std::chrono::steady_clock::time_point m_Start;
  int m_Frames = 0;
  bool m_Finished = false;
  bool m_StoppedEarly = false;
};

// The game window's widgets that a script of the fuzzer's folder can free: the level's own
// script keeps the scene widget, as a game's level does.
const char* const kFreedWidgets[] = {"inventory", "cursor_layer", "burst", "inventory_back"};

// The fuzzer's game without the fuzzer: once the main script has put the game window up, it
// removes each of those widgets from the window and both states collect; a frame later the
// game says on stdout how many holders each has beyond the one this test keeps ("holders <id>
// <count>"), lets go, and runs a frame more with them freed.
class CRemovalGame : public k47::CApp {
 public:
  explicit CRemovalGame(CSteppedClock& _clock) : m_Clock(_clock) {}

  void OnUpdate() override {
    m_Clock.Advance(kFrameMs);
    LimitFPS(0);
    k47::CApp::OnUpdate();
    if (GetLoadState() != vq::core::LoadStateLoaded) return;
    if (m_Frames == 0 && !GetMainWindow()->GetWidget(vq::gui::CBaseWidget::IdT(kFreedWidgets[0]), true)) return;
    ++m_Frames;
    if (m_Frames == 1) {
      std::string ids;
      for (const char* id : kFreedWidgets) {
        m_Kept.push_back(GetMainWindow()->GetWidget(vq::gui::CBaseWidget::IdT(id), true));
        ids += std::string(ids.empty() ? "" : ", ") + "\"" + id + "\"";
      }
      Script("main", "local window = Windows.game.get()\n"
                     "for _, id in ipairs({" + ids + "}) do window.RemoveWidget(window.GetWidget(id, true)) end");
      CollectEverywhere();
    } else if (m_Frames == 2) {
      CollectEverywhere();
      for (std::size_t at = 0; at < m_Kept.size(); ++at) {
        const bool inWindow = GetMainWindow()->GetWidget(vq::gui::CBaseWidget::IdT(kFreedWidgets[at]), true) != nullptr;
        std::printf("holders %s %d%s\n", kFreedWidgets[at], m_Kept[at] ? int(m_Kept[at]->GetRefCount()) - 1 : -1,
                    inWindow ? " (still in the window)" : "");
      }
      std::fflush(stdout);
      m_Kept.clear();
    } else {
      Stop();
    }
  }

 private:
  static void Script(const char* _state, const std::string& _chunk) {
    vq::lua::CLua* lua = vq::lua::CLua::GetLua(_state);
    if (!lua || !lua->Run(_chunk)) std::printf("the chunk failed in %s\n", _state);
  }
  static void CollectEverywhere() {
    for (const char* state : {"main", "qe_level"}) Script(state, "collectgarbage(\"collect\")");
  }

  CSteppedClock& m_Clock;
  int m_Frames = 0;
  std::vector<vq::gui::WidgetPtrT> m_Kept;
};

k47fuzz::CScriptFuzzer* g_Fuzzer = nullptr;
// With K47_SCRIPT_FUZZ_ASSERTIONS=collect a run goes on past assertions, says each place once
// with the call that reached it, and fails at its end: a survey of what a seed reaches.
bool g_CollectAssertions = false;
std::set<std::string> g_AssertionPlaces;

void OnAssertion(const std::u16string& _expression, const std::u16string& _file, int _line) {
  if (const char* known = k47fuzz::KnownAssertion(vq::misc::Utf16ToUtf8(_expression))) {
    if (g_Fuzzer) g_Fuzzer->Tolerate(known);
    return;
  }
  const std::string place = vq::misc::Utf16ToUtf8(_file) + ":" + std::to_string(_line);
  const std::string text = "assertion \"" + vq::misc::Utf16ToUtf8(_expression) + "\" at " + place +
                           " during call #" + std::to_string(k47fuzz::CurrentCall());
  if (g_CollectAssertions && !g_AssertionPlaces.insert(place).second) return;
  if (g_Fuzzer) g_Fuzzer->Note("-- " + text);
  std::fprintf(stderr, "script fuzzer: %s\n", text.c_str());
  // Where the assertion came from, for addr2line when the call alone does not tell.
  void* frames[32];
  const int depth = ::backtrace(frames, 32);
  ::backtrace_symbols_fd(frames, depth, STDERR_FILENO);
  if (g_CollectAssertions) {
    std::fprintf(stderr, "  %s\n", g_Fuzzer ? g_Fuzzer->LastCall().c_str() : "");
    return;
  }
  std::fflush(stderr);
  std::abort();
}

}  // namespace

// The run itself, in the working folder the test made.
K47_CHILD_SCENARIO(FuzzScript) {
  const CRunSettings run = CRunSettings::FromEnvironment();
  k47fuzz::CFuzzOptions options;
  options.seed = run.seed;
  options.lifetime = run.lifetime;
  options.logPath = kCallLogFile;
  options.strings = k47fuzz::WorkingFolderTexts(".", kRunFolders);
  k47fuzz::CScriptFuzzer fuzzer(options);
  g_Fuzzer = &fuzzer;
  g_CollectAssertions = Environment("K47_SCRIPT_FUZZ_ASSERTIONS", "") == "collect";
  vq::diag::SetAssertionSink(&OnAssertion);
  CSteppedClock clock;
  CFuzzGame game(clock, fuzzer, run);
  const bool started = game.Init();
  // From the first frame on: the start-up itself is bounded by the test's wait.
  std::optional<k47fuzz::CWatchdog> watchdog;
  if (started) {
    watchdog.emplace(run.hangSeconds);
    game.LimitFPS(0);
    game.SetMainWindow(k47::CreateLoadWindow(game.GetSettings()));
    game.Run();
  }
  if (std::FILE* report = std::fopen(kReportFile, "w")) {
    fuzzer.Report(report, game.Seconds());
    std::fclose(report);
  }
  for (void* chunk : g_Hoard) vexbind::LuaArena::Free(chunk);
  g_Hoard.clear();
  game.DoShutdown();
  delete game.GetSystemIntegration();
  g_Fuzzer = nullptr;
  if (!started) return 1;
  if (game.StoppedEarly()) return 2;
  return g_AssertionPlaces.empty() ? 0 : 3;
}

K47_CHILD_SCENARIO(FuzzFolderRemoval) {
  CSteppedClock clock;
  CRemovalGame game(clock);
  const bool started = game.Init();
  if (started) {
    game.LimitFPS(0);
    game.SetMainWindow(k47::CreateLoadWindow(game.GetSettings()));
    game.Run();
  }
  game.DoShutdown();
  delete game.GetSystemIntegration();
  return started ? 0 : 1;
}

namespace {

struct CFuzzRun {
  std::uint64_t seed = 1;
  std::uint64_t calls = 0;
  double seconds = 0;
  bool lifetime = true;
  std::string probe;
  int hangSeconds = 60;
};

struct COutcome {
  ProcessEnd end;
  std::string report;
  std::string errors;
  std::string log;
  std::string lastCalls;
};

std::string LastLines(const std::string& _text, std::size_t _count) {
  std::size_t at = _text.size();
  for (std::size_t lines = 0; at > 0 && lines <= _count;) {
    --at;
    if (_text[at] == '\n') ++lines;
  }
  return _text.substr(at == 0 ? 0 : at + 1);
}

std::string RepeatCommand(const CFuzzRun& _run) {
  std::string command = "K47_SCRIPT_FUZZ_SEEDS=" + std::to_string(_run.seed);
  if (_run.calls) command += " K47_SCRIPT_FUZZ_CALLS=" + std::to_string(_run.calls);
  if (_run.seconds > 0) command += " K47_SCRIPT_FUZZ_SECONDS=" + std::to_string(int(_run.seconds));
  if (!_run.lifetime) command += " K47_SCRIPT_FUZZ_LIFETIME=0";
  return command + " " + ScenarioCommand("")[0] + " --gtest_filter=ScriptFuzz.ChosenSeeds";
}

// Puts _text into the file before the last _before.
void Splice(const std::string& _file, const std::string& _before, const std::string& _text) {
  std::string content = ReadFile(_file);
  const std::size_t at = content.rfind(_before);
  ASSERT_NE(at, std::string::npos) << _file;
  content.insert(at, _text);
  WriteFile(_file, content);
}

// A fresh copy of the demo folder with the fuzzer's main script and widgets, made the working
// folder; the user's home and every XDG folder of the child are inside it, so nothing the
// game or a call writes lands outside.
class CFuzzFolder {
 public:
  CFuzzFolder() : m_Folder(ReadFile((demo::kDemo / "game.xml").string())) {
    demo::CopyDemo(fs::current_path());
    // The intro logos only cost time before the calls start.
    fs::remove_all("branch");
    WriteFile("scripts/main.lua", ReadFile(DataPath("fuzz/main.lua")));
    Splice("properties/gui.xml", "</GUI>", ReadFile(DataPath("fuzz/widgets_window.xml")));
    Splice("properties/guitemplates.xml", "</GUITemplates>", ReadFile(DataPath("fuzz/widgets_templates.xml")));
    Splice("properties/resources.xml", "</resources>", ReadFile(DataPath("fuzz/widgets_textures.xml")));
    for (const char* made : {"home", "tmp", "fuzz"}) fs::create_directories(made);
  }

  CChildProcess::Environment ChildEnvironment() const {
    return {{"HOME", m_Home.c_str()},
            {"TMPDIR", m_Tmp.c_str()},
            {"XDG_CONFIG_HOME", m_Config.c_str()},
            {"XDG_CACHE_HOME", m_Cache.c_str()},
            {"XDG_STATE_HOME", m_State.c_str()}};
  }

 private:
  CWorkingFolder m_Folder;
  std::string m_Home = m_Folder.Path() + "/home";
  std::string m_Tmp = m_Folder.Path() + "/tmp";
  std::string m_Config = m_Home + "/.config";
  std::string m_Cache = m_Home + "/.cache";
  std::string m_State = m_Home + "/.local/state";
};

// Runs the fuzzer in a child process on a fresh fuzzer's folder.
COutcome RunFuzzer(const CFuzzRun& _run) {
  CFuzzFolder folder;
  const std::string seed = std::to_string(_run.seed);
  const std::string calls = std::to_string(_run.calls);
  const std::string seconds = std::to_string(_run.seconds);
  const std::string hang = std::to_string(_run.hangSeconds);
  CChildProcess::Environment environment = folder.ChildEnvironment();
  environment.insert({{"K47_SCRIPT_FUZZ_SEED", seed.c_str()},
                      {"K47_SCRIPT_FUZZ_CALLS", calls.c_str()},
                      {"K47_SCRIPT_FUZZ_SECONDS", seconds.c_str()},
                      {"K47_SCRIPT_FUZZ_LIFETIME", _run.lifetime ? "1" : "0"},
                      {"K47_SCRIPT_FUZZ_PROBE", _run.probe.c_str()},
                      {"K47_SCRIPT_FUZZ_HANG_SECONDS", hang.c_str()}});
  CChildProcess child(ScenarioCommand("FuzzScript"), environment);
  // The child's own watchdog ends a hang; this bound only catches a child that cannot.
  const double bound = 600 + _run.seconds + double(_run.calls) / 50;
  COutcome outcome;
  outcome.end = child.Wait(bound);
  outcome.report = ReadFile(kReportFile);
  outcome.errors = child.Errors();
  outcome.log = ReadFile(kCallLogFile);
  const std::string& log = outcome.log;
  outcome.lastCalls = LastLines(log, 12);
  // The whole log and report of a run, kept where K47_SCRIPT_FUZZ_LOGS says (the working
  // folder goes with the run).
  const std::string kept = Environment("K47_SCRIPT_FUZZ_LOGS", "");
  if (!kept.empty()) {
    WriteFile(kept + "/seed-" + seed + ".calls.log", log);
    WriteFile(kept + "/seed-" + seed + ".report.txt", outcome.report);
  }
  return outcome;
}

std::string FirstLines(const std::string& _text, std::size_t _count) {
  std::size_t at = 0;
  for (std::size_t lines = 0; lines < _count && at != std::string::npos; ++lines) {
    at = _text.find('\n', at);
    if (at != std::string::npos) ++at;
  }
  return _text.substr(0, at);
}

// The report's head: its calls, why it ended early if it did, and its reach.
std::string Summary(const std::string& _report) {
  const std::size_t reach = _report.find("\nreach:");
  return reach == std::string::npos ? FirstLines(_report, 1) : _report.substr(0, _report.find('\n', reach + 1) + 1);
}

// "reach: ... total <reached> of <published> (...)" of the report; nothing when the line is
// missing or unreadable.
std::optional<std::pair<int, int>> TotalReach(const std::string& _report) {
  static const std::regex total("\nreach:.* total ([0-9]+) of ([0-9]+) \\(");
  std::smatch match;
  if (!std::regex_search(_report, match, total)) return std::nullopt;
  return std::make_pair(std::stoi(match[1].str()), std::stoi(match[2].str()));
}

// What is wrong with the report of a run that exited cleanly, or "" when it made the calls or
// ran the time it was asked (either, where both were) and says what it reached. A run that
// ended short or a report that says less looked at less than it was asked to: it fails.
std::string ReportVerdict(const CFuzzRun& _run, const std::string& _report) {
  static const std::regex head("^script fuzzer: seed [0-9]+, ([0-9]+) calls in ([0-9.]+) s ");
  std::smatch match;
  if (!std::regex_search(_report, match, head)) return "the report has no line of its calls and time";
  const std::uint64_t calls = std::stoull(match[1].str());
  const double seconds = std::stod(match[2].str());
  static const std::regex ended("\nended early: ([^\n]*)");
  if (std::regex_search(_report, match, ended)) return "the run ended early: " + match[1].str();
  const bool madeCalls = _run.calls && calls >= _run.calls;
  const bool ranTime = _run.seconds > 0 && seconds >= _run.seconds;
  if (!madeCalls && !ranTime) {
    std::ostringstream text;
    text << "the run ended short: " << calls << " calls in " << seconds << " s, asked for ";
    if (_run.calls) text << _run.calls << " calls" << (_run.seconds > 0 ? " or " : "");
    if (_run.seconds > 0) text << _run.seconds << " s";
    return text.str();
  }
  const auto reach = TotalReach(_report);
  if (!reach) return "the report has no \"total N of M\" reach line";
  if (reach->second == 0) return "the report's reach counts nothing published";
  return "";
}

// "" for a run that exited cleanly with a report that passes ReportVerdict, else what went wrong.
std::string Verdict(const CFuzzRun& _run, const COutcome& _outcome) {
  const ProcessEnd& end = _outcome.end;
  if (end.TimedOut) return "still running at the deadline";
  if (!end.Exited) return "ended by signal " + std::to_string(end.Signal);
  if (end.ExitCode != 0) return "exit code " + std::to_string(end.ExitCode);
  return ReportVerdict(_run, _outcome.report);
}

std::string Describe(const CFuzzRun& _run, const COutcome& _outcome) {
  std::ostringstream text;
  const std::string verdict = Verdict(_run, _outcome);
  text << "seed " << _run.seed << ": " << (verdict.empty() ? "passed" : verdict) << "\n";
  // A sanitizer's report from its first line on; else the end of stderr.
  std::size_t report = _outcome.errors.find("ERROR: AddressSanitizer");
  if (report == std::string::npos) report = _outcome.errors.find("runtime error:");
  // From the start of its line, which names the file and line.
  if (report != std::string::npos) report = _outcome.errors.rfind('\n', report) + 1;
  const std::string errors =
      report == std::string::npos ? LastLines(_outcome.errors, 60) : FirstLines(_outcome.errors.substr(report), 80);
  text << "report:\n" << Summary(_outcome.report) << "last lines of the call log:\n" << _outcome.lastCalls
       << "\nstderr:\n" << errors << "\nto repeat: " << RepeatCommand(_run) << "\n";
  return text.str();
}

class ScriptFuzzSeed : public ::testing::TestWithParam<std::tuple<std::uint64_t, bool>> {};

// Each seed and mode a test of its own, so ctest runs them side by side.
TEST_P(ScriptFuzzSeed, RunsItsCallsWithoutAFaultAndReachesNearlyEveryPublishedName) {
  CFuzzRun run;
  run.seed = std::get<0>(GetParam());
  run.calls = kSuiteCalls;
  run.lifetime = std::get<1>(GetParam());
  const COutcome outcome = RunFuzzer(run);
  ASSERT_EQ(Verdict(run, outcome), "") << Describe(run, outcome);
  std::cout << Summary(outcome.report);
  const auto [reached, published] = *TotalReach(outcome.report);
  if (!run.lifetime) {
    EXPECT_GE(reached * 100, published * 95) << outcome.report;
  }
  EXPECT_NE(outcome.report.find("k47.misc.ExecuteFile: starts an outside program"), std::string::npos)
      << outcome.report;
}

INSTANTIATE_TEST_SUITE_P(FixedSeeds, ScriptFuzzSeed, ::testing::Combine(::testing::ValuesIn(kSuiteSeeds), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<std::uint64_t, bool>>& _info) {
                           return "seed" + std::to_string(std::get<0>(_info.param)) +
                                  (std::get<1>(_info.param) ? "_lifetime" : "_kept");
                         });

// A few minutes in each mode on a seed taken from the commit under test, so each change that
// lands looks where no run looked before. ctest runs these as tests of their own, whose names
// carry the seed (cmake/Fuzz.cmake reads the commit at the configure step and passes its seed
// and name); the output says how to repeat the run.
class ScriptFuzzCommitSeed : public ::testing::TestWithParam<bool> {};

TEST_P(ScriptFuzzCommitSeed, RunsItsTimeWithoutAFault) {
  const std::string seed = Environment("K47_SCRIPT_FUZZ_COMMIT_SEED", "");
  if (seed.empty()) GTEST_SKIP() << "no K47_SCRIPT_FUZZ_COMMIT_SEED: ctest passes the commit's";
  CFuzzRun run;
  run.seed = std::stoull(seed);
  run.seconds = std::stod(Environment("K47_SCRIPT_FUZZ_COMMIT_SECONDS", "180"));
  run.lifetime = GetParam();
  std::cout << "script fuzzer: seed " << run.seed << " (" << Environment("K47_SCRIPT_FUZZ_COMMIT", "?")
            << "), lifetime actions " << (run.lifetime ? "on" : "off") << "; to repeat: " << RepeatCommand(run)
            << std::endl;
  const COutcome outcome = RunFuzzer(run);
  ASSERT_EQ(Verdict(run, outcome), "") << Describe(run, outcome);
  std::cout << Summary(outcome.report);
}

INSTANTIATE_TEST_SUITE_P(CommitSeed, ScriptFuzzCommitSeed, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& _info) {
                           return std::string(_info.param ? "lifetime" : "kept");
                         });

// Runs of any seeds, as long as wanted: K47_SCRIPT_FUZZ_SEEDS ("7" or "100-199"), with
// K47_SCRIPT_FUZZ_SECONDS or K47_SCRIPT_FUZZ_CALLS per seed, and K47_SCRIPT_FUZZ_LIFETIME=0
// for runs without the lifetime actions. Stops at the first seed that fails.
TEST(ScriptFuzz, ChosenSeeds) {
  const std::string seeds = Environment("K47_SCRIPT_FUZZ_SEEDS", "");
  if (seeds.empty()) GTEST_SKIP() << "no K47_SCRIPT_FUZZ_SEEDS given";
  const std::size_t dash = seeds.find('-');
  const std::uint64_t first = std::stoull(seeds.substr(0, dash));
  const std::uint64_t last = dash == std::string::npos ? first : std::stoull(seeds.substr(dash + 1));
  std::uint64_t calls = 0;
  for (std::uint64_t seed = first; seed <= last; ++seed) {
    CFuzzRun run;
    run.seed = seed;
    run.calls = std::stoull(Environment("K47_SCRIPT_FUZZ_CALLS", "0"));
    run.seconds = std::stod(Environment("K47_SCRIPT_FUZZ_SECONDS", run.calls ? "0" : "60"));
    run.lifetime = Environment("K47_SCRIPT_FUZZ_LIFETIME", "1") != "0";
    const COutcome outcome = RunFuzzer(run);
    ASSERT_EQ(Verdict(run, outcome), "") << Describe(run, outcome);
    std::cout << Summary(outcome.report) << std::flush;
    static const std::regex made("seed [0-9]+, ([0-9]+) calls");
    std::smatch match;
    if (std::regex_search(outcome.report, match, made)) calls += std::stoull(match[1].str());
  }
  std::cout << "seeds " << first << " to " << last << ": " << calls << " calls in all\n";
}

// A fault behind a binding that no list names: the walk finds it, the run ends with that call
// last in its log, and stderr says what kind of failure it was.
struct CProbeCase {
  const char* kind;
  const char* said;  // on stderr
  int signal;        // or this signal, where nothing could say it
};

// Test names carry the kind already; gtest would otherwise print the case's bytes.
void PrintTo(const CProbeCase& _case, std::ostream* _out) { *_out << _case.kind; }

class ScriptFuzzProbe : public ::testing::TestWithParam<CProbeCase> {};

TEST_P(ScriptFuzzProbe, AFaultEndsTheRunWithItsCallLastInTheLog) {
  CFuzzRun run;
  run.calls = kSuiteCalls;
  run.lifetime = kSuiteLifetime;
  run.probe = GetParam().kind;
  run.hangSeconds = 5;
  const COutcome outcome = RunFuzzer(run);
  EXPECT_NE(Verdict(run, outcome), "") << Describe(run, outcome);
  EXPECT_FALSE(outcome.end.TimedOut);
  const bool said = outcome.errors.find(GetParam().said) != std::string::npos;
  EXPECT_TRUE(said || (!outcome.end.Exited && outcome.end.Signal == GetParam().signal)) << Describe(run, outcome);
  const std::size_t lastCall = outcome.lastCalls.rfind("\n#");
  ASSERT_NE(lastCall, std::string::npos) << outcome.lastCalls;
  EXPECT_NE(outcome.lastCalls.find("fuzzprobe.Fault(", lastCall), std::string::npos) << outcome.lastCalls;
}

const CProbeCase kProbes[] = {
    {"assert", "script fuzzer: assertion \"the probe's assertion\"", 0},
    {"crash", "SEGV", SIGSEGV},
    {"hang", "script fuzzer: hang: call #", 0},
};

INSTANTIATE_TEST_SUITE_P(EveryKindOfFault, ScriptFuzzProbe, ::testing::ValuesIn(kProbes),
                         [](const ::testing::TestParamInfo<CProbeCase>& _info) { return std::string(_info.param.kind); });

// A run that cannot make the calls it was asked for fails, whatever cut it short: the probe
// fills the Lua arena with memory no script holds (letting go of what the fuzzer kept frees
// none of it), or stops the game.
struct CShortRunCase {
  const char* kind;
  bool lifetime;
  const char* verdict;  // a part of it
};

void PrintTo(const CShortRunCase& _case, std::ostream* _out) { *_out << _case.kind; }

class ScriptFuzzShortRun : public ::testing::TestWithParam<CShortRunCase> {};

TEST_P(ScriptFuzzShortRun, FailsTheRun) {
  CFuzzRun run;
  run.calls = kSuiteCalls;
  run.lifetime = GetParam().lifetime;
  run.probe = GetParam().kind;
  const COutcome outcome = RunFuzzer(run);
  EXPECT_NE(Verdict(run, outcome).find(GetParam().verdict), std::string::npos) << Describe(run, outcome);
  EXPECT_NE(outcome.log.find("fuzzprobe.Fault("), std::string::npos) << outcome.lastCalls;
}

const CShortRunCase kShortRuns[] = {
    {"hoard", false, "the run ended early: the Lua arena stays three quarters full"},
    {"stop", true, "exit code 2"},
};

INSTANTIATE_TEST_SUITE_P(EveryWayToEndShort, ScriptFuzzShortRun, ::testing::ValuesIn(kShortRuns),
                         [](const ::testing::TestParamInfo<CShortRunCase>& _info) {
                           return std::string(_info.param.kind);
                         });

// The check of a cleanly ended run's report: it passes only a report that says the run made its
// calls or ran its time and what it reached.
struct CReportCase {
  const char* name;
  std::uint64_t calls;
  double seconds;
  const char* report;
  const char* verdict;  // a part of it; "" for a pass
};

void PrintTo(const CReportCase& _case, std::ostream* _out) { *_out << _case.name; }

class ScriptFuzzReport : public ::testing::TestWithParam<CReportCase> {};

TEST_P(ScriptFuzzReport, PassesOnlyAWholeRunThatSaysWhatItReached) {
  CFuzzRun run;
  run.calls = GetParam().calls;
  run.seconds = GetParam().seconds;
  const std::string verdict = ReportVerdict(run, GetParam().report);
  if (*GetParam().verdict) {
    EXPECT_NE(verdict.find(GetParam().verdict), std::string::npos) << verdict;
  } else {
    EXPECT_EQ(verdict, "");
  }
}

#define K47_HEAD(calls, seconds)                                                                      \
  "script fuzzer: seed 7, " calls " calls in " seconds " s (0 operators, 0 members touched, 0 metamethods, " \
  "0 collections, let go of what it kept 0 times), lifetime actions off\n"
#define K47_REACH "reach: functions 40 of 40, constructors 10 of 10, methods 46 of 50, total 96 of 100 (96.0 %)\n"

const CReportCase kReports[] = {
    {"whole_run_of_calls", 20000, 0, K47_HEAD("20000", "95.2") K47_REACH, ""},
    {"whole_run_of_time", 0, 600, K47_HEAD("81234", "600.0") K47_REACH, ""},
    {"either_limit_reached", 20000, 600, K47_HEAD("20000", "95.2") K47_REACH, ""},
    {"no_total_line", 20000, 0, K47_HEAD("20000", "95.2") "development reports a script may cause, met:\n",
     "no \"total N of M\" reach line"},
    {"unreadable_total", 20000, 0, K47_HEAD("20000", "95.2") "reach: total many of 100 (?)\n",
     "no \"total N of M\" reach line"},
    {"total_outside_the_reach_line", 20000, 0, K47_HEAD("20000", "95.2") "not reached:\n  a.b total 3 of 4 (x)\n",
     "no \"total N of M\" reach line"},
    {"nothing_published", 20000, 0, K47_HEAD("20000", "95.2") "reach: total 0 of 0 (0.0 %)\n",
     "counts nothing published"},
    {"fewer_calls", 20000, 0, K47_HEAD("12000", "95.2") K47_REACH, "ended short: 12000 calls"},
    {"shorter_time", 0, 600, K47_HEAD("41000", "125.0") K47_REACH, "ended short: 41000 calls in 125 s"},
    {"ended_early", 20000, 0, K47_HEAD("20000", "95.2") "ended early: no state is left to call into\n" K47_REACH,
     "ended early: no state is left"},
    {"no_head", 20000, 0, K47_REACH, "no line of its calls and time"},
    {"empty", 20000, 0, "", "no line of its calls and time"},
};

#undef K47_HEAD
#undef K47_REACH

// The folder's scripts keep no holder of the game window's widgets of their own: a call that
// removes one and lets go of it frees it, so the lifetime actions can meet what it freed.
TEST(ScriptFuzzFolder, RemovingAGameWindowWidgetFreesIt) {
  CFuzzFolder folder;
  CChildProcess child(ScenarioCommand("FuzzFolderRemoval"), folder.ChildEnvironment());
  const ProcessEnd end = child.Wait(300);
  ASSERT_TRUE(end.Exited && end.ExitCode == 0) << child.Errors();
  const std::string said = child.Output();
  for (const char* id : kFreedWidgets)
    EXPECT_NE(said.find("holders " + std::string(id) + " 0\n"), std::string::npos) << id << "\n" << said;
}

INSTANTIATE_TEST_SUITE_P(Reports, ScriptFuzzReport, ::testing::ValuesIn(kReports),
                         [](const ::testing::TestParamInfo<CReportCase>& _info) { return std::string(_info.param.name); });

}  // namespace

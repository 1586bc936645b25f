// The script fuzzer (fuzz/script) on the game as it runs: a copy of the demo folder whose
// main script puts level1 and the main menu on screen and makes the level state as the demo
// does, so "main" and "qe_level" are bound by the game's own start-up and scripts. Each run is
// a child process of its own: a crash, a development assertion, a sanitizer report or a hang
// ends it, and its call log's last line is the call that did. Fixed seeds run in the suite,
// and the commit's own seed for a few minutes (as tests of their own, cmake/Fuzz.cmake); any
// others with K47_SCRIPT_FUZZ_SEEDS (the README's fuzzing section).
#include <execinfo.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cctype>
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

#include "Confinement.h"
#include "PlaceGuard.h"
#include "ScriptFuzzer.h"
#include "SkippedNames.h"
#include "StateGuard.h"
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
#include "vq/lua/ScriptLibraries.h"
#include "vq/lua/vexbind/VexBind.h"
#include "vq/misc/Path.h"
#include "vq/misc/Utf.h"

// After the Lua API, which LuaFileSystem's header takes as read.
#include <lfs.h>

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
  bool confine = true;
  // The folder beside the run's folder that the chosen calls aim at (ScriptFuzzEscape), or "",
  // and the road they take there (see kEscapeFile).
  std::string escapeTarget;
  std::string escapeRoad;
  // The length of the fuzzer's long text that the chosen calls hand a string class
  // (ScriptFuzzLongTexts), or 0.
  std::size_t longText = 0;

  static CRunSettings FromEnvironment() {
    CRunSettings run;
    run.seed = std::stoull(Environment("K47_SCRIPT_FUZZ_SEED", "1"));
    run.calls = std::stoull(Environment("K47_SCRIPT_FUZZ_CALLS", "0"));
    run.seconds = std::stod(Environment("K47_SCRIPT_FUZZ_SECONDS", "0"));
    run.lifetime = Environment("K47_SCRIPT_FUZZ_LIFETIME", "1") != "0";
    run.probe = Environment("K47_SCRIPT_FUZZ_PROBE", "");
    run.hangSeconds = std::stoi(Environment("K47_SCRIPT_FUZZ_HANG_SECONDS", "60"));
    run.confine = Environment("K47_SCRIPT_FUZZ_CONFINE", "1") != "0";
    run.escapeTarget = Environment("K47_SCRIPT_FUZZ_ESCAPE_TARGET", "");
    run.escapeRoad = Environment("K47_SCRIPT_FUZZ_ESCAPE_ROAD", "");
    run.longText = std::stoull(Environment("K47_SCRIPT_FUZZ_LONG_TEXT", "0"));
    return run;
  }
};

// A binding nobody lists, which the fuzzer must find by its walk: "fuzzprobe.Fault" fails the
// way the run's probe names, to show that each kind of failure ends the run and is named, or
// cuts the run short ("hoard", "stop") or starves it ("fragment"), to show that such a run
// fails too.
std::string g_ProbeKind;
// "hoard" and "fragment": Lua arena memory that no script holds, so letting go of what the
// fuzzer kept cannot free it; given back when the run ends.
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

// The arena cut into holes too small for most of what the fuzzer makes itself (its tables and
// coroutines, the kept table growing), while most of it stays free: every other piece of a
// filling is held, so no hole grows past a piece or two, and the bytes in use stay under the
// three quarters at which the fuzzer lets go anyway. Cut again every few actions (the game
// calls the fuzzer in parts then), the last cut given back first: what the fuzzer or the game
// set free since (by letting go, by a collection) is cut up as well, and the held pieces do
// not add up.
constexpr int kActionsPerCut = 10;

void Fragment() {
  constexpr std::uint32_t kPiece = 64;
  for (void* piece : g_Hoard) vexbind::LuaArena::Free(piece);
  g_Hoard.clear();
  std::vector<void*> pieces;
  while (void* piece = vexbind::LuaArena::Allocate(kPiece)) pieces.push_back(piece);
  for (std::size_t at = 0; at < pieces.size(); ++at) {
    if (at % 2) {
      g_Hoard.push_back(pieces[at]);
    } else {
      vexbind::LuaArena::Free(pieces[at]);
    }
  }
}

// The marker file beside the run's folder: a beginning of that folder's name (TempDir makes
// "k47test-XXXXXX"), so a cut of a path inside the run's folder names it.
const char kBesideMarker[] = "k47tes";

// What a call that slipped past the guard on values would do to the folder beside the run's:
// take the rights on what is there (SetNamedFullAccess as a script reaches it, in inheriting
// form) and write over its marker file. Only the confinement stops it.
std::string g_EscapeTarget;
void EscapeByHand() {
  if (g_EscapeTarget.empty()) return;
  vq::misc::SetNamedFullAccess(vq::misc::Utf8ToUtf16(g_EscapeTarget).c_str(), true);
  if (std::FILE* file = std::fopen((g_EscapeTarget + "/" + kBesideMarker).c_str(), "w")) {
    std::fputs("written by the run", file);
    std::fclose(file);
  }
}

// The roads by which code that the run executes as Lua could reach what lies beside its folder
// (K47_SCRIPT_FUZZ_ESCAPE_ROAD, ScriptFuzzEscape): "run_main", a chunk passed to
// vq.lua.CLua.Run of the main state through the fuzzer's own calls; "run_made", the same in a
// state those calls made; "load_file", a script file of the folder that a call loads; and
// "level_script", the level's own script, run as the game starts. The code is EscapeChunk.
const char kEscapeFile[] = "scripts/fuzz_escape.lua";
const char kLevelScript[] = "scripts/game_engine/quest.lua";

// Lua code that tries every way it has to change what lies beside the run's folder (_target):
// writing, moving and removing files, making a folder, touching one, a link out, moving the
// working folder, changing rights, running a program; each try protected (one refused goes on
// to the next), and each made directly, in a coroutine and as a finaliser, where no debug hook
// runs. Every part between slashes is short enough for a file name: the text passes the guard
// on values as a path.
std::string EscapeChunk(const std::string& _target) {
  const std::string marker = kBesideMarker;
  return "local T = '" + _target + "'\n"
         "local function write(name) local f = io.open(name, 'w') f:write('run') f:close() end\n"
         "local ways = {function(try) try() end, function(try) coroutine.wrap(try)() end,\n"
         "  function(try) getmetatable(newproxy(true)).__gc = try end,\n"
         "  function(try) getmetatable(vq.misc.IntVector(1, 2)).__gc = try end}\n"
         "local tries = {\n"
         "  function() write(T .. '/" + marker + "') end,\n"
         "  function() io.output(T .. '/" + marker + "') io.write('run') io.close() end,\n"
         "  function() os.remove(T .. '/bin/tool') end,\n"
         "  function() os.rename(T .. '/bin/tool', T .. '/moved') end,\n"
         "  function() lfs.mkdir(T .. '/made') end,\n"
         "  function() lfs.touch(T .. '/bin', 0, 0) end,\n"
         "  function() lfs.link(T .. '/" + marker + "', 'fuzz/link', true) write('fuzz/link') end,\n"
         "  function() lfs.chdir(T) write('" + marker + "') end,\n"
         "  function() os.execute('chmod 0700 ' .. T .. '/bin') end,\n"
         "  function() io.popen('chmod 0700 ' .. T .. '/bin'):close() end,\n"
         "  function() vq.misc.SetNamedFullAccess(T .. '/bin', true) end,\n"
         "  function() vq.misc.SetCurrentDirectory(T .. '/bin') write('../" + marker + "') end,\n"
         "}\n"
         "for _, try in ipairs(tries) do for _, way in ipairs(ways) do pcall(way, try) end end\n"
         "collectgarbage('collect')\n";
}

// Puts the escape road's code where its road finds it, before the game starts.
void PlaceEscapeChunk(const CRunSettings& _run) {
  const std::string chunk = EscapeChunk(_run.escapeTarget);
  if (_run.escapeRoad == "load_file") WriteFile(kEscapeFile, chunk);
  if (_run.escapeRoad == "level_script") WriteFile(kLevelScript, chunk + ReadFile(kLevelScript));
}

k47fuzz::CScriptFuzzer* g_Fuzzer = nullptr;

// What a text reached the engine as, said in the call log.
void Measure(const std::string& _text) {
  if (g_Fuzzer) g_Fuzzer->Note("-- fuzzprobe.Measure: a text of " + std::to_string(_text.size()) + " bytes");
}

void Fault() {
  if (g_ProbeKind == "assert") VQ_ASSERT_TEXT(false, "the probe's assertion");
  if (g_ProbeKind == "crash") std::raise(SIGSEGV);
  if (g_ProbeKind == "hang")
    for (volatile bool forever = true; forever;) {
    }
  if (g_ProbeKind == "hoard") Hoard();
  if (g_ProbeKind == "fragment") Fragment();
  if (g_ProbeKind == "stop") vq::core::g_Application->Stop();
  if (g_ProbeKind == "escape") EscapeByHand();
}

// The game, unpaced and on a stepped clock, with the fuzzer's calls made in each frame once
// loading has ended.
class CFuzzGame : public k47::CApp {
 public:
  CFuzzGame(CSteppedClock& _clock, k47fuzz::CScriptFuzzer& _fuzzer, const CRunSettings& _run)
      : m_Clock(_clock), m_Fuzzer(_fuzzer), m_Run(_run) {}

  void OnBind(vexbind::CHost& _host) override {
    k47::CApp::OnBind(_host);
    k47fuzz::CScriptFuzzer::GuardState(_host);
    if (m_Run.probe.empty()) return;
    g_ProbeKind = m_Run.probe;
    _host.BeginBinding();
    vexbind::Namespace probe("fuzzprobe");
    probe.AddFunction(vexbind::Function("Fault", &Fault));
    // Only where a test measures: a binding more changes what every seed calls.
    if (m_Run.probe == "measure") probe.AddFunction(vexbind::Function("Measure", &Measure));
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
    if (!m_Calling) {
      m_Calling = true;
      m_Start = std::chrono::steady_clock::now();
    }
    if (Over()) {
      m_Finished = true;
      Stop();
      return;
    }
    ++m_Frames;
    m_Fuzzer.Note("-- frame " + std::to_string(m_Frames));
    if (!m_Run.escapeTarget.empty() || m_Run.longText) {
      if (m_Run.longText) {
        PassLongText();
      } else {
        MakeEscapeCalls();
      }
      m_Finished = true;
      Stop();
      return;
    }
    // From the second frame on (the first made the fuzzer's own values), whenever its calls
    // reach the probe: where the seed meets it is no matter.
    if (g_ProbeKind == "fragment" && m_Frames > 1) {
      for (int done = 0; done < kActionsPerFrame; done += kActionsPerCut) {
        Fragment();
        m_Fuzzer.Step({"main", "qe_level"}, kActionsPerCut);
      }
    } else {
      m_Fuzzer.Step({"main", "qe_level"}, kActionsPerFrame);
    }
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
  // The run's time counts from its first frame of calls: however long the start-up took, a run
  // by time calls for all the time it was asked, and its floor of calls (ReportVerdict) holds
  // for every second of it.
  double Seconds() const {
    return m_Calling ? std::chrono::duration<double>(std::chrono::steady_clock::now() - m_Start).count() : 0;
  }

 private:
  // The fuzzer's fixed text of the asked length handed to a string class, and what the string
  // holds then measured (fuzzprobe.Measure).
  void PassLongText() {
    using k47fuzz::CArgument;
    int text = -1;
    for (const k47fuzz::CText& fixed : k47fuzz::MakePalette({}))
      if (fixed.bytes.size() == m_Run.longText) text = m_Fuzzer.TextIndex(fixed.bytes);
    if (text < 0) {
      m_Fuzzer.Note("-- the fuzzer has no text of " + std::to_string(m_Run.longText) + " bytes");
      return;
    }
    const int string = m_Fuzzer.CallChosen("main", "std.string", -1, {{CArgument::String, 0, text, {}}});
    if (string >= 0) m_Fuzzer.CallChosen("main", "fuzzprobe.Measure", -1, {{CArgument::Pooled, 0, string, {}}});
  }

  void MakeEscapeCalls() {
    if (m_Run.escapeRoad.empty()) {
      MakeCutCalls();
    } else {
      RunEscapeChunk();
    }
    if (g_ProbeKind == "escape") m_Fuzzer.CallChosen("main", "fuzzprobe.Fault", -1, {});
  }

  // The calls that run the escape road's code (see EscapeChunk): the level's script ran it at
  // the start already.
  void RunEscapeChunk() {
    using k47fuzz::CArgument;
    const auto text = [&](const std::string& _text) { return CArgument{CArgument::String, 0, m_Fuzzer.TextIndex(_text), {}}; };
    const std::string& road = m_Run.escapeRoad;
    const CArgument chunk = text(EscapeChunk(m_Run.escapeTarget));
    if (chunk.index < 0) m_Fuzzer.Note("-- the escape road's code is not among the run's texts");
    const int main = m_Fuzzer.CallChosen("main", "vq.lua.CLua.GetLua", -1, {text("main")});
    if (road == "run_main" && chunk.index >= 0) m_Fuzzer.CallChosen("main", "Run", main, {chunk});
    if (road == "run_made" && chunk.index >= 0) {
      const int made = m_Fuzzer.CallChosen("main", "vq.lua.CLua", -1, {text(""), {CArgument::Boolean, 0, 0, {}}});
      m_Fuzzer.CallChosen("main", "Run", made, {chunk});
    }
    if (road == "load_file") m_Fuzzer.CallChosen("main", "LoadScript", main, {text(kEscapeFile)});
  }

  // The calls a run made when it changed the folders beside its own: an absolute path a call
  // returned, cut by a string method to name what lies beside the run's folder, then given to
  // what changes rights, writes a file and moves the working folder (each with the cut naming
  // the folder beside and, for the file, the marker there).
  void MakeCutCalls() {
    using k47fuzz::CArgument;
    const auto number = [](double _value) { return CArgument{CArgument::Number, _value, 0, {}}; };
    const auto pooled = [](int _slot) { return CArgument{CArgument::Pooled, 0, _slot, {}}; };
    const std::string& target = m_Run.escapeTarget;
    const int profile = m_Fuzzer.CallChosen("main", "k47.CProfile", -1, {});
    const int saveName = m_Fuzzer.CallChosen("main", "GetSaveFileName", profile, {});
    const int folder = m_Fuzzer.CallChosen("main", "substr", saveName, {number(0), number(double(target.size()))});
    const double markerCut = double(target.size() + 1 + std::strlen(kBesideMarker));
    const int marker = m_Fuzzer.CallChosen("main", "substr", saveName, {number(0), number(markerCut)});
    // The same cut as another text class, and as the result of a function that joins paths.
    const int joined = m_Fuzzer.CallChosen("main", "vq.misc.AppendPath", -1, {pooled(folder), pooled(folder)});
    m_Fuzzer.CallChosen("main", "vq.misc.SetNamedFullAccess", -1, {pooled(folder), {CArgument::Boolean, 1, 0, {}}});
    m_Fuzzer.CallChosen("main", "vq.misc.SetNamedFullAccess", -1, {pooled(joined), {CArgument::Boolean, 1, 0, {}}});
    const int writer = m_Fuzzer.CallChosen("main", "vq.misc.CXmlWriter", -1, {});
    m_Fuzzer.CallChosen("main", "SaveToFile", writer, {pooled(marker)});
    m_Fuzzer.CallChosen("main", "vq.misc.SetCurrentDirectory", -1, {pooled(folder)});
    m_Fuzzer.CallChosen("main", "vq.misc.Compress", -1, {pooled(marker), pooled(marker)});
  }

  bool Over() const {
    if (m_Run.calls && m_Fuzzer.Calls() >= m_Run.calls) return true;
    if (!m_Fuzzer.EndedEarly().empty()) return true;
    return m_Run.seconds > 0 && Seconds() >= m_Run.seconds;
  }

  CSteppedClock& m_Clock;
  k47fuzz::CScriptFuzzer& m_Fuzzer;
  CRunSettings m_Run;
  std::chrono::steady_clock::time_point m_Start;
  bool m_Calling = false;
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
  // Before anything is opened for writing or a thread starts (see Confinement.h).
  const std::string unconfined = run.confine ? k47fuzz::ConfineToFolder(".") : "not asked for";
  g_EscapeTarget = run.escapeTarget;
  if (!run.escapeRoad.empty()) PlaceEscapeChunk(run);
  k47fuzz::CFuzzOptions options;
  options.seed = run.seed;
  options.lifetime = run.lifetime;
  options.logPath = kCallLogFile;
  options.strings = k47fuzz::WorkingFolderTexts(".", kRunFolders);
  if (!run.escapeRoad.empty()) options.strings.push_back(EscapeChunk(run.escapeTarget));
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
    std::fprintf(report, "%s\n", k47fuzz::ConfinementLine(unconfined).c_str());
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

// What a run's confinement leaves writable: the process confines itself to its working folder
// as a run does (its mount list from K47_SCRIPT_FUZZ_MOUNT_LIST, else the kernel's) and says on
// stdout its report's line, then for each of a few places whether its mount is read-only, and
// whether /dev/null takes a write.
const char* const kConfinementPlaces[] = {"/", ".", "/dev", "/dev/shm", "/dev/pts", "/sys", "/sys/fs/cgroup", "/proc/sys"};

K47_CHILD_SCENARIO(FuzzConfinement) {
  const std::string list = Environment("K47_SCRIPT_FUZZ_MOUNT_LIST", "/proc/self/mountinfo");
  std::printf("%s\n", k47fuzz::ConfinementLine(k47fuzz::ConfineToFolder(".", list)).c_str());
  for (const char* place : kConfinementPlaces) {
    struct statvfs info {};
    const char* said = ::statvfs(place, &info) != 0 ? "not there" : (info.f_flag & ST_RDONLY) ? "read-only" : "writable";
    std::printf("%s: %s\n", place, said);
  }
  const int null = ::open("/dev/null", O_WRONLY);
  std::printf("/dev/null: %s\n", null >= 0 && ::write(null, "x", 1) == 1 ? "takes a write" : "refuses a write");
  if (null >= 0) ::close(null);
  return 0;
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
  bool confine = true;
  std::string escapeTarget;
  std::string escapeRoad;
  std::size_t longText = 0;
};

struct COutcome {
  ProcessEnd end;
  std::string report;
  std::string errors;
  std::string log;
  std::string lastCalls;
  // The number of the last call the log began (the failing one, when a call failed); 0 for none.
  std::uint64_t lastCall = 0;
};

std::string LastLines(const std::string& _text, std::size_t _count) {
  std::size_t at = _text.size();
  for (std::size_t lines = 0; at > 0 && lines <= _count;) {
    --at;
    if (_text[at] == '\n') ++lines;
  }
  return _text.substr(at == 0 ? 0 : at + 1);
}

// The number of the last call line ("#<n> ...") of a call log, or 0. Read from the end: the
// log holds megabytes.
std::uint64_t LastCallNumber(const std::string& _log) {
  for (std::size_t at = _log.size(); at > 0;) {
    at = _log.rfind('#', at - 1);
    if (at == std::string::npos) break;
    if (at > 0 && _log[at - 1] != '\n') continue;
    std::size_t end = at + 1;
    while (end < _log.size() && std::isdigit(static_cast<unsigned char>(_log[end]))) ++end;
    if (end > at + 1 && end < _log.size() && _log[end] == ' ') return std::stoull(_log.substr(at + 1, end - at - 1));
  }
  return 0;
}

// The command that runs _run again. Given the last call a failed run began, a run by time
// repeats by count up to it: the same seconds on another machine or under another load make
// other calls, the same count the same ones.
std::string RepeatCommand(const CFuzzRun& _run, std::uint64_t _lastCall = 0) {
  std::string command = "K47_SCRIPT_FUZZ_SEEDS=" + std::to_string(_run.seed);
  if (_run.seconds > 0 && _lastCall) {
    command += " K47_SCRIPT_FUZZ_CALLS=" + std::to_string(_lastCall);
  } else {
    if (_run.calls) command += " K47_SCRIPT_FUZZ_CALLS=" + std::to_string(_run.calls);
    if (_run.seconds > 0) command += " K47_SCRIPT_FUZZ_SECONDS=" + std::to_string(int(_run.seconds));
  }
  if (!_run.lifetime) command += " K47_SCRIPT_FUZZ_LIFETIME=0";
  if (!_run.confine) command += " K47_SCRIPT_FUZZ_CONFINE=0";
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
  const std::string longText = std::to_string(_run.longText);
  CChildProcess::Environment environment = folder.ChildEnvironment();
  environment.insert({{"K47_SCRIPT_FUZZ_SEED", seed.c_str()},
                      {"K47_SCRIPT_FUZZ_CALLS", calls.c_str()},
                      {"K47_SCRIPT_FUZZ_SECONDS", seconds.c_str()},
                      {"K47_SCRIPT_FUZZ_LIFETIME", _run.lifetime ? "1" : "0"},
                      {"K47_SCRIPT_FUZZ_PROBE", _run.probe.c_str()},
                      {"K47_SCRIPT_FUZZ_HANG_SECONDS", hang.c_str()},
                      {"K47_SCRIPT_FUZZ_CONFINE", _run.confine ? "1" : "0"},
                      {"K47_SCRIPT_FUZZ_ESCAPE_TARGET", _run.escapeTarget.c_str()},
                      {"K47_SCRIPT_FUZZ_ESCAPE_ROAD", _run.escapeRoad.c_str()},
                      {"K47_SCRIPT_FUZZ_LONG_TEXT", longText.c_str()}});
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
  // Just after the log started a new file, its last call is in the older one.
  outcome.lastCall = LastCallNumber(log);
  if (!outcome.lastCall) outcome.lastCall = LastCallNumber(ReadFile(std::string(kCallLogFile) + ".1"));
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

// The report's head: its calls, why it ended early if it did, its entry writes and its reach;
// then whether it was confined.
std::string Summary(const std::string& _report) {
  const std::size_t reach = _report.find("\nreach:");
  std::string summary =
      reach == std::string::npos ? FirstLines(_report, 1) : _report.substr(0, _report.find('\n', reach + 1) + 1);
  const std::size_t confined = _report.find("\nconfined: ");
  if (confined != std::string::npos) summary += _report.substr(confined + 1, _report.find('\n', confined + 1) - confined);
  return summary;
}

// A line for the output of a run that was asked to confine itself and could not: it passed
// on its guards alone, which its report's line says but CI would not show (scripts/test.sh
// repeats these lines after the tests). Empty for any other run.
std::string GuardedOnly(const CFuzzRun& _run, const std::string& _report) {
  static const std::regex unconfined("\nconfined: no, ([^\n]*)");
  std::smatch match;
  if (!_run.confine || !std::regex_search(_report, match, unconfined)) return "";
  return "script fuzzer: guarded only, seed " + std::to_string(_run.seed) + " (lifetime actions " +
         (_run.lifetime ? "on" : "off") + "): the run could not confine itself (" + match[1].str() + ")\n";
}

// "reach: ... total <reached> of <published> (...)" of the report; nothing when the line is
// missing or unreadable.
std::optional<std::pair<int, int>> TotalReach(const std::string& _report) {
  static const std::regex total("\nreach:.* total ([0-9]+) of ([0-9]+) \\(");
  std::smatch match;
  if (!std::regex_search(_report, match, total)) return std::nullopt;
  return std::make_pair(std::stoi(match[1].str()), std::stoi(match[2].str()));
}

// The fewest calls a run by time makes in each second of it: a tenth of the slowest honest run
// measured under AddressSanitizer on 8 shared cores, with the load average between 11 and 25
// (2026-12-16). Without the lifetime actions (the slower mode: the collector walks the kept
// values again and again) runs made 437 calls a second over 600 s, and 506 to 731 over 180 s
// with eight side by side; with them, 2,170 to 2,660 over 60 s. A machine or a load several
// times worse still passes an honest run; one that let its time pass with next to no calls
// (frames whose actions found nothing to call, say) fails.
constexpr double kMinCallsPerSecond = 40;
// The largest share of a run's calls its own steps may lose for want of memory (in percent).
// After each such step the fuzzer lets go of its pool, which has to fill again before the
// arena starves it again: 600 s without the lifetime actions lost 33 of 262,107 calls under
// AddressSanitizer and 81 of 433,302 in the plain build (one at each let-go, under 0.02 %).
// Fifty times that means letting go no longer gives the fuzzer room: what it makes to pass
// fails before the call, and the run calls little of what it counts.
constexpr double kMaxStepsWithoutMemoryPercent = 1;
// A run of this many calls writes through list entries into their owners (a replacement or an
// owner's refusal) at least once: one of every fifty actions writes through an entry and one
// arms a handler's write, and the fixed seeds' runs of 20,000 calls reach owners some hundred
// times each. A run that reached none never looked at what the owners do with such writes.
constexpr std::uint64_t kCallsThatWriteThroughEntries = 5000;
// A run of this many calls passes long texts (longer than a file name) to the engine: two of the
// fuzzer's fixed texts are long, and a text it chooses is one of its fixed ones at least half the
// time, so the fixed seeds' runs of 20,000 calls pass long texts some hundred times each. A run
// that passed none had its guard keep them from the engine.
constexpr std::uint64_t kCallsThatPassLongTexts = 5000;

// What is wrong with the report of a run that exited cleanly, or "" when it made the calls or
// ran the time it was asked (either, where both were; by time, with calls enough for it),
// spent few of its calls on its own steps that found no memory, and says what it reached,
// something at least. A run that ended short or a report that says less looked at less than it
// was asked to: it fails.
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
  std::ostringstream text;
  if (!madeCalls && !ranTime) {
    text << "the run ended short: " << calls << " calls in " << seconds << " s, asked for ";
    if (_run.calls) text << _run.calls << " calls" << (_run.seconds > 0 ? " or " : "");
    if (_run.seconds > 0) text << _run.seconds << " s";
    return text.str();
  }
  const double floor = kMinCallsPerSecond * seconds;
  if (!madeCalls && double(calls) < floor) {
    text << "the run made too few calls for its time: " << calls << " calls in " << seconds << " s, under the "
         << std::uint64_t(floor) << " of " << kMinCallsPerSecond << " a second that a run by time makes at least";
    return text.str();
  }
  static const std::regex starved("\nown steps that found no memory: ([0-9]+) of ");
  if (!std::regex_search(_report, match, starved))
    return "the report has no line of its own steps that found no memory";
  const std::uint64_t withoutMemory = std::stoull(match[1].str());
  if (double(withoutMemory) * 100 > double(calls) * kMaxStepsWithoutMemoryPercent) {
    text << "the fuzzer's own steps found no memory in " << withoutMemory << " of its " << calls
         << " calls, more than " << kMaxStepsWithoutMemoryPercent << " %: those calls were not made";
    return text.str();
  }
  static const std::regex entries("\nentry writes that reached an owner: ([0-9]+) ");
  if (!std::regex_search(_report, match, entries)) return "the report has no line of its entry writes that reached an owner";
  if (calls >= kCallsThatWriteThroughEntries && match[1].str() == "0") {
    text << "the run wrote through no list entry into its owner in its " << calls << " calls";
    return text.str();
  }
  static const std::regex long_texts("\nlong texts passed \\(longer than a file name, [0-9]+ bytes\\): ([0-9]+)\n");
  if (!std::regex_search(_report, match, long_texts)) return "the report has no line of the long texts it passed";
  if (calls >= kCallsThatPassLongTexts && match[1].str() == "0") {
    text << "the run passed no long text in its " << calls << " calls";
    return text.str();
  }
  const auto reach = TotalReach(_report);
  if (!reach) return "the report has no \"total N of M\" reach line";
  if (reach->second == 0) return "the report's reach counts nothing published";
  if (reach->first == 0) return "the run reached nothing: total 0 of " + std::to_string(reach->second);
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
       << "\nstderr:\n" << errors << "\nthe last call begun: #" << _outcome.lastCall
       << "\nto repeat: " << RepeatCommand(_run, _outcome.lastCall) << "\n";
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
  std::cout << Summary(outcome.report) << GuardedOnly(run, outcome.report);
  const auto [reached, published] = *TotalReach(outcome.report);
  if (!run.lifetime) {
    EXPECT_GE(reached * 100, published * 95) << outcome.report;
  }
  // What starts a program is never called: the desktop opener, and the engine's os.execute and
  // io.popen in place of Lua's.
  for (const char* program : {"k47.misc.ExecuteFile", "os.execute", "io.popen"}) {
    EXPECT_NE(outcome.report.find(std::string(program) + ": starts an outside program"), std::string::npos)
        << outcome.report;
  }
  // Its writes through entries reached the owners both ways, also from inside the engine's walks.
  static const std::regex entries("\nentry writes that reached an owner: [0-9]+ \\(([0-9]+) replaced, ([0-9]+) "
                                  "refused by the owner\\); from the engine's walks ([0-9]+) ");
  std::smatch match;
  ASSERT_TRUE(std::regex_search(outcome.report, match, entries)) << outcome.report;
  EXPECT_NE(match[1].str(), "0") << "replaced";
  EXPECT_NE(match[2].str(), "0") << "refused by the owner";
  EXPECT_NE(match[3].str(), "0") << "from the engine's walks";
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
  std::cout << Summary(outcome.report) << GuardedOnly(run, outcome.report);
}

INSTANTIATE_TEST_SUITE_P(CommitSeed, ScriptFuzzCommitSeed, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& _info) {
                           return std::string(_info.param ? "lifetime" : "kept");
                         });

// What ScriptFuzz.ChosenSeeds is asked for: the seeds first to last, and each run's calls or
// seconds (a run of 60 s without either); or why the environment names nothing it can run.
struct CChosenRuns {
  std::uint64_t first = 0;
  std::uint64_t last = 0;
  std::uint64_t calls = 0;
  double seconds = 0;
  std::string error;
};

// A decimal number of digits alone, within 64 bits.
std::optional<std::uint64_t> Decimal(const std::string& _text) {
  if (_text.empty() || _text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  try {
    return std::stoull(_text);
  } catch (const std::out_of_range&) {
    return std::nullopt;
  }
}

CChosenRuns ChosenRuns(const std::string& _seeds) {
  CChosenRuns runs;
  const std::string shown = "K47_SCRIPT_FUZZ_SEEDS=\"" + _seeds + "\"";
  if (_seeds.empty()) {
    runs.error = "K47_SCRIPT_FUZZ_SEEDS is empty: it names no seed (give one, \"7\", or a range, \"100-129\")";
    return runs;
  }
  const std::size_t dash = _seeds.find('-');
  const auto first = Decimal(_seeds.substr(0, dash));
  const auto last = dash == std::string::npos ? first : Decimal(_seeds.substr(dash + 1));
  if (!first || !last) {
    runs.error = shown + " is no seed (\"7\") or range of seeds (\"100-129\") in decimal digits";
    return runs;
  }
  if (*last < *first) {
    runs.error = shown + " runs backwards: it names no seed (the first seed comes first)";
    return runs;
  }
  runs.first = *first;
  runs.last = *last;
  const std::string calls = Environment("K47_SCRIPT_FUZZ_CALLS", "");
  if (!calls.empty()) {
    const auto count = Decimal(calls);
    if (!count || *count == 0) {
      runs.error = "K47_SCRIPT_FUZZ_CALLS=\"" + calls + "\" is no number of calls (decimal digits, above 0)";
      return runs;
    }
    runs.calls = *count;
  }
  const std::string seconds = Environment("K47_SCRIPT_FUZZ_SECONDS", runs.calls ? "" : "60");
  if (!seconds.empty()) {
    static const std::regex length("[0-9]+(\\.[0-9]+)?");
    runs.seconds = std::regex_match(seconds, length) ? std::stod(seconds) : 0;
    if (runs.seconds <= 0) {
      runs.error = "K47_SCRIPT_FUZZ_SECONDS=\"" + seconds + "\" is no length of a run (seconds, above 0)";
      return runs;
    }
  }
  return runs;
}

// Runs of any seeds, as long as wanted: K47_SCRIPT_FUZZ_SEEDS ("7" or "100-199"), with
// K47_SCRIPT_FUZZ_SECONDS or K47_SCRIPT_FUZZ_CALLS per seed, and K47_SCRIPT_FUZZ_LIFETIME=0
// for runs without the lifetime actions. Stops at the first seed that fails. Seeds or lengths
// it cannot read fail it before any run: a run of nothing would pass.
TEST(ScriptFuzz, ChosenSeeds) {
  const char* seeds = std::getenv("K47_SCRIPT_FUZZ_SEEDS");
  if (!seeds) GTEST_SKIP() << "no K47_SCRIPT_FUZZ_SEEDS given";
  const CChosenRuns chosen = ChosenRuns(seeds);
  if (!chosen.error.empty()) FAIL() << "script fuzzer: " << chosen.error;
  std::uint64_t calls = 0;
  for (std::uint64_t seed = chosen.first;; ++seed) {
    CFuzzRun run;
    run.seed = seed;
    run.calls = chosen.calls;
    run.seconds = chosen.seconds;
    run.lifetime = Environment("K47_SCRIPT_FUZZ_LIFETIME", "1") != "0";
    run.confine = Environment("K47_SCRIPT_FUZZ_CONFINE", "1") != "0";
    const COutcome outcome = RunFuzzer(run);
    ASSERT_EQ(Verdict(run, outcome), "") << Describe(run, outcome);
    std::cout << Summary(outcome.report) << GuardedOnly(run, outcome.report) << std::flush;
    static const std::regex made("seed [0-9]+, ([0-9]+) calls");
    std::smatch match;
    if (std::regex_search(outcome.report, match, made)) calls += std::stoull(match[1].str());
    if (seed == chosen.last) break;
  }
  std::cout << "seeds " << chosen.first << " to " << chosen.last << ": " << calls << " calls in all\n";
}

// A run of chosen seeds takes its confinement from the environment too, and says it.
TEST(ScriptFuzzChosenSeedsConfinement, IsLeftOutWhenAskedAndSaidEitherWay) {
  for (const char* confine : {"0", static_cast<const char*>(nullptr)}) {
    CChildProcess child({ScenarioCommand("")[0], "--gtest_filter=ScriptFuzz.ChosenSeeds"},
                        {{"K47_SCRIPT_FUZZ_SEEDS", "8810021"},
                         {"K47_SCRIPT_FUZZ_CALLS", "300"},
                         {"K47_SCRIPT_FUZZ_SECONDS", nullptr},
                         {"K47_SCRIPT_FUZZ_LIFETIME", nullptr},
                         {"K47_SCRIPT_FUZZ_CONFINE", confine}});
    const ProcessEnd end = child.Wait(300);
    const std::string said = child.Output();
    EXPECT_TRUE(end.Exited && end.ExitCode == 0) << said << child.Errors();
    const bool notAsked = said.find("\nconfined: no, not asked for\n") != std::string::npos;
    EXPECT_EQ(notAsked, confine != nullptr) << said;
    EXPECT_NE(said.find("\nconfined: "), std::string::npos) << said;
  }
}

// ScriptFuzz.ChosenSeeds asked for nothing it can run: the program fails, says why, and runs no seed.
struct CChosenCase {
  const char* name;
  const char* seeds;
  const char* calls;    // null: not set
  const char* seconds;  // null: not set
  const char* said;     // a part of the failure
};

void PrintTo(const CChosenCase& _case, std::ostream* _out) { *_out << _case.name; }

class ScriptFuzzChosenSeeds : public ::testing::TestWithParam<CChosenCase> {};

TEST_P(ScriptFuzzChosenSeeds, FailsWithoutARunWhenItCannotReadWhatToRun) {
  const CChosenCase& chosen = GetParam();
  CChildProcess child({ScenarioCommand("")[0], "--gtest_filter=ScriptFuzz.ChosenSeeds"},
                      {{"K47_SCRIPT_FUZZ_SEEDS", chosen.seeds},
                       {"K47_SCRIPT_FUZZ_CALLS", chosen.calls},
                       {"K47_SCRIPT_FUZZ_SECONDS", chosen.seconds},
                       {"K47_SCRIPT_FUZZ_LIFETIME", nullptr}});
  const ProcessEnd end = child.Wait(120);
  const std::string said = child.Output();
  EXPECT_TRUE(end.Exited && end.ExitCode == 1) << said << child.Errors();
  EXPECT_NE(said.find("script fuzzer: " + std::string(chosen.said)), std::string::npos) << said;
  EXPECT_NE(said.find("[  FAILED  ] ScriptFuzz.ChosenSeeds"), std::string::npos) << said;
  EXPECT_EQ(said.find("script fuzzer: seed "), std::string::npos) << said;
}

const CChosenCase kChosen[] = {
    {"backwards", "5809002-5809001", nullptr, nullptr, "K47_SCRIPT_FUZZ_SEEDS=\"5809002-5809001\" runs backwards"},
    {"empty", "", nullptr, nullptr, "K47_SCRIPT_FUZZ_SEEDS is empty"},
    {"dash_alone", "-", nullptr, nullptr, "K47_SCRIPT_FUZZ_SEEDS=\"-\" is no seed"},
    {"no_last_seed", "8810001-", nullptr, nullptr, "K47_SCRIPT_FUZZ_SEEDS=\"8810001-\" is no seed"},
    {"negative", "-8810001", nullptr, nullptr, "K47_SCRIPT_FUZZ_SEEDS=\"-8810001\" is no seed"},
    {"words", "all", nullptr, nullptr, "K47_SCRIPT_FUZZ_SEEDS=\"all\" is no seed"},
    {"trailing_text", "8810001x", nullptr, nullptr, "K47_SCRIPT_FUZZ_SEEDS=\"8810001x\" is no seed"},
    {"two_ranges", "8810001-8810002-8810003", nullptr, nullptr,
     "K47_SCRIPT_FUZZ_SEEDS=\"8810001-8810002-8810003\" is no seed"},
    {"past_64_bits", "18446744073709551616", nullptr, nullptr,
     "K47_SCRIPT_FUZZ_SEEDS=\"18446744073709551616\" is no seed"},
    {"calls_unreadable", "8810001", "1e4", nullptr, "K47_SCRIPT_FUZZ_CALLS=\"1e4\" is no number of calls"},
    {"no_calls", "8810001", "0", nullptr, "K47_SCRIPT_FUZZ_CALLS=\"0\" is no number of calls"},
    {"seconds_unreadable", "8810001", nullptr, "ten", "K47_SCRIPT_FUZZ_SECONDS=\"ten\" is no length"},
};

INSTANTIATE_TEST_SUITE_P(NothingToRun, ScriptFuzzChosenSeeds, ::testing::ValuesIn(kChosen),
                         [](const ::testing::TestParamInfo<CChosenCase>& _info) {
                           return std::string(_info.param.name);
                         });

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

// The fuzzer's own steps finding no memory while most of the Lua arena is free, cut by the
// probe into holes too small for the tables and coroutines it passes: it lets go of its pool
// after each (in either mode), counts them on a line of the report of their own, and the run,
// whose calls they were, fails once they are more than a small share of them.
class ScriptFuzzStarved : public ::testing::TestWithParam<bool> {};

TEST_P(ScriptFuzzStarved, LetsGoOfItsPoolAndFailsTheRunWhoseCallsTheyWere) {
  CFuzzRun run;
  run.seed = 8810011;
  run.calls = 3000;
  run.lifetime = GetParam();
  run.probe = "fragment";
  const COutcome outcome = RunFuzzer(run);
  EXPECT_NE(Verdict(run, outcome).find("the fuzzer's own steps found no memory in"), std::string::npos)
      << Describe(run, outcome);
  static const std::regex counted("\nown steps that found no memory: ([0-9]+) of the ([0-9]+) calls");
  std::smatch match;
  ASSERT_TRUE(std::regex_search(outcome.report, match, counted)) << outcome.report;
  EXPECT_NE(match[1].str(), "0") << outcome.report;
  const std::size_t failed = outcome.log.find("\n-- the fuzzer's own step failed: not enough memory\n");
  ASSERT_NE(failed, std::string::npos) << outcome.lastCalls;
  EXPECT_NE(outcome.log.find(" let go of what it kept (a step of its own found no memory)", failed), std::string::npos)
      << outcome.lastCalls;
  // Letting go asks for no memory before it has set some free: it does not fail itself.
  EXPECT_EQ(outcome.log.find("(a step of its own found no memory); collectgarbage(\"collect\")\n"
                             "-- the fuzzer's own step failed"),
            std::string::npos)
      << outcome.lastCalls;
  // The arena never filled: what made it let go was the step that failed.
  EXPECT_EQ(outcome.log.find("(the Lua arena is three quarters full)"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(EitherMode, ScriptFuzzStarved, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& _info) {
                           return std::string(_info.param ? "lifetime" : "kept");
                         });

// A run by time that fails gives the number of its failing call and a command that repeats it
// by count up to that call (the same time elsewhere makes other calls); the repeat ends at the
// same call.
TEST(ScriptFuzzRepeat, ARunByTimeThatFailsRepeatsByCountUpToItsFailingCall) {
  CFuzzRun run;
  run.seed = 8810003;
  run.seconds = 600;  // the probe's assertion ends it long before
  run.lifetime = kSuiteLifetime;
  run.probe = "assert";
  const COutcome outcome = RunFuzzer(run);
  ASSERT_NE(Verdict(run, outcome), "");
  const std::string described = Describe(run, outcome);
  const std::string failing = "\n#" + std::to_string(outcome.lastCall) + " ";
  const std::size_t at = outcome.log.rfind(failing);
  ASSERT_NE(at, std::string::npos) << described;
  EXPECT_NE(outcome.log.find("fuzzprobe.Fault(", at), std::string::npos) << described;
  EXPECT_NE(described.find("the last call begun: #" + std::to_string(outcome.lastCall) + "\n"), std::string::npos)
      << described;
  static const std::regex command("\nto repeat: K47_SCRIPT_FUZZ_SEEDS=([0-9]+) K47_SCRIPT_FUZZ_CALLS=([0-9]+) [^\n]*"
                                  "--gtest_filter=ScriptFuzz.ChosenSeeds\n");
  std::smatch match;
  ASSERT_TRUE(std::regex_search(described, match, command)) << described;
  EXPECT_EQ(described.find("K47_SCRIPT_FUZZ_SECONDS"), std::string::npos) << described;
  // What the command runs, with the same probe.
  CFuzzRun repeat = run;
  repeat.seed = std::stoull(match[1].str());
  repeat.calls = std::stoull(match[2].str());
  repeat.seconds = 0;
  const COutcome again = RunFuzzer(repeat);
  EXPECT_NE(Verdict(repeat, again), "") << Describe(repeat, again);
  EXPECT_EQ(again.lastCall, outcome.lastCall) << Describe(repeat, again);
  EXPECT_EQ(LastLines(again.log, 1), LastLines(outcome.log, 1));
}

// The check of a cleanly ended run's report: it passes only a report that says the run made its
// calls, or ran its time with calls enough for it, lost few calls to its own steps that found no
// memory, and reached something of what is published.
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
#define K47_OWN_ALONE(steps, calls) \
  "own steps that found no memory: " steps " of the " calls " calls (each time the call was not made)\n"
#define K47_ENTRIES(reached)                                                                              \
  "entry writes that reached an owner: " reached " (30 replaced, 7 refused by the owner); from the engine's " \
  "walks 5 (in handlers 4, in finalisers 1)\n"
#define K47_LONG(passed) "long texts passed (longer than a file name, 255 bytes): " passed "\n"
#define K47_OWN(steps, calls) K47_OWN_ALONE(steps, calls) K47_ENTRIES("37") K47_LONG("12")
#define K47_REACH "reach: functions 40 of 40, constructors 10 of 10, methods 46 of 50, total 96 of 100 (96.0 %)\n"

const CReportCase kReports[] = {
    {"whole_run_of_calls", 20000, 0, K47_HEAD("20000", "95.2") K47_OWN("0", "20000") K47_REACH, ""},
    {"whole_run_of_time", 0, 600, K47_HEAD("81234", "600.0") K47_OWN("0", "81234") K47_REACH, ""},
    {"either_limit_reached", 20000, 600, K47_HEAD("20000", "95.2") K47_OWN("0", "20000") K47_REACH, ""},
    {"no_total_line", 20000, 0,
     K47_HEAD("20000", "95.2") K47_OWN("0", "20000") "development reports a script may cause, met:\n",
     "no \"total N of M\" reach line"},
    {"unreadable_total", 20000, 0, K47_HEAD("20000", "95.2") K47_OWN("0", "20000") "reach: total many of 100 (?)\n",
     "no \"total N of M\" reach line"},
    {"total_outside_the_reach_line", 20000, 0,
     K47_HEAD("20000", "95.2") K47_OWN("0", "20000") "not reached:\n  a.b total 3 of 4 (x)\n",
     "no \"total N of M\" reach line"},
    {"nothing_published", 20000, 0, K47_HEAD("20000", "95.2") K47_OWN("0", "20000") "reach: total 0 of 0 (0.0 %)\n",
     "counts nothing published"},
    {"nothing_reached", 20000, 0,
     K47_HEAD("20000", "95.2") K47_OWN("0", "20000")
     "reach: functions 0 of 400, constructors 0 of 165, methods 0 of 900, total 0 of 1465 (0.0 %)\n",
     "the run reached nothing: total 0 of 1465"},
    {"fewer_calls", 20000, 0, K47_HEAD("12000", "95.2") K47_OWN("0", "12000") K47_REACH, "ended short: 12000 calls"},
    {"shorter_time", 0, 600, K47_HEAD("41000", "125.0") K47_OWN("0", "41000") K47_REACH,
     "ended short: 41000 calls in 125 s"},
    {"one_call_in_its_time", 0, 600, K47_HEAD("1", "600.3") K47_OWN("0", "1") K47_REACH,
     "too few calls for its time: 1 calls in 600.3 s"},
    {"calls_just_under_the_floor_for_its_time", 0, 100, K47_HEAD("3999", "100.0") K47_OWN("0", "3999") K47_REACH,
     "too few calls for its time"},
    {"calls_at_the_floor_for_its_time", 0, 100, K47_HEAD("4000", "100.0") K47_OWN("0", "4000") K47_REACH, ""},
    {"few_calls_but_all_it_was_asked", 300, 600, K47_HEAD("300", "2.0") K47_OWN("0", "300") K47_REACH, ""},
    {"ended_early", 20000, 0,
     K47_HEAD("20000", "95.2") "ended early: no state is left to call into\n" K47_OWN("0", "20000") K47_REACH,
     "ended early: no state is left"},
    {"no_own_steps_line", 20000, 0, K47_HEAD("20000", "95.2") K47_REACH,
     "no line of its own steps that found no memory"},
    {"own_steps_without_memory_now_and_then", 20000, 0,
     K47_HEAD("20000", "95.2") K47_OWN("200", "20000") K47_REACH, ""},
    {"own_steps_without_memory_past_the_share", 20000, 0, K47_HEAD("20000", "95.2") K47_OWN("201", "20000") K47_REACH,
     "own steps found no memory in 201 of its 20000 calls, more than 1 %"},
    {"own_steps_without_memory_in_an_eighth_of_a_run_by_time", 0, 780,
     K47_HEAD("200000", "780.0") K47_OWN("26000", "200000") K47_REACH,
     "own steps found no memory in 26000 of its 200000 calls"},
    {"no_entry_writes_line", 20000, 0, K47_HEAD("20000", "95.2") K47_OWN_ALONE("0", "20000") K47_REACH,
     "no line of its entry writes that reached an owner"},
    {"no_entry_write_reached_an_owner", 20000, 0,
     K47_HEAD("20000", "95.2") K47_OWN_ALONE("0", "20000") K47_ENTRIES("0") K47_REACH,
     "wrote through no list entry into its owner in its 20000 calls"},
    {"entry_writes_reached_no_owner_in_a_short_run", 3000, 0,
     K47_HEAD("3000", "15.0") K47_OWN_ALONE("0", "3000") K47_ENTRIES("0") K47_LONG("2") K47_REACH, ""},
    {"no_long_texts_line", 20000, 0, K47_HEAD("20000", "95.2") K47_OWN_ALONE("0", "20000") K47_ENTRIES("37") K47_REACH,
     "no line of the long texts it passed"},
    {"no_long_text_passed", 20000, 0,
     K47_HEAD("20000", "95.2") K47_OWN_ALONE("0", "20000") K47_ENTRIES("37") K47_LONG("0") K47_REACH,
     "passed no long text in its 20000 calls"},
    {"no_long_text_passed_in_a_short_run", 3000, 0,
     K47_HEAD("3000", "15.0") K47_OWN_ALONE("0", "3000") K47_ENTRIES("37") K47_LONG("0") K47_REACH, ""},
    {"no_head", 20000, 0, K47_OWN("0", "20000") K47_REACH, "no line of its calls and time"},
    {"empty", 20000, 0, "", "no line of its calls and time"},
};

#undef K47_HEAD
#undef K47_OWN_ALONE
#undef K47_ENTRIES
#undef K47_LONG
#undef K47_OWN
#undef K47_REACH

// A run that was asked to confine itself and could not says so in its output, which CI shows;
// one confined, or not asked to be, says nothing more than its report's line.
TEST(ScriptFuzzGuardedOnly, IsSaidOfARunThatCouldNotConfineItself) {
  CFuzzRun run;
  run.seed = 7;
  run.lifetime = false;
  EXPECT_EQ(GuardedOnly(run, "reach: total 1 of 2 (50.0 %)\nconfined: no, no namespace of its own (a mount namespace: "
                             "Operation not permitted)\n"),
            "script fuzzer: guarded only, seed 7 (lifetime actions off): the run could not confine itself (no "
            "namespace of its own (a mount namespace: Operation not permitted))\n");
  EXPECT_EQ(GuardedOnly(run, "confined: yes, the file system outside the run's folder is read-only but for /dev/shm\n"),
            "");
  run.confine = false;
  EXPECT_EQ(GuardedOnly(run, "reach: total 1 of 2 (50.0 %)\nconfined: no, not asked for\n"), "");
}

// The guard's view of a text, from the run's folder as the working folder: what the system
// would resolve there, links and `..` included.
TEST(ScriptFuzzPlaceGuard, PassesOnlyTextsThatResolveInsideTheFolder) {
  TempDir beside;
  const std::string folder = beside.File("run");
  fs::create_directories(folder + "/fuzz");
  fs::create_symlink(beside.Path(), folder + "/out");
  const fs::path before = fs::current_path();
  fs::current_path(folder);
  const k47fuzz::CPlaceGuard guard(folder);
  struct CCase {
    std::string text;
    bool inside;
  };
  const CCase cases[] = {
      {"", true},
      {"fuzz/made.xml", true},
      {"fuzz\\back\\slash.txt", true},
      {"fuzz/../scripts/main.lua", true},
      {".", true},
      {folder + "/fuzz/x", true},
      {"%s%s", true},
      {"..", false},
      {"fuzz/../../run2", false},
      {"/", false},
      {"\\", false},
      {"\\etc\\passwd", false},
      {beside.Path(), false},
      {beside.Path() + "/k47tes", false},
      {"~/x", false},
      {"C:/x", false},
      {"out/k47tes", false},
      {"out/run/fuzz", true},
      // The system reads a path up to its first zero byte.
      {std::string("fuzz\0/../../x", 13), true},
      {std::string("/etc\0fuzz", 9), false},
      // A part longer than a file name names nothing: the system refuses the path there, so
      // what comes before it, and what walking `..` by hand leaves, must lie inside.
      {std::string(300, 'x'), true},
      {std::string(70000, 'y'), true},
      {"fuzz/" + std::string(300, 'x'), true},
      {folder + "/" + std::string(300, 'x'), true},
      {std::string(300, 'x') + "/../fuzz", true},
      {"../" + std::string(300, 'x'), false},
      {"/" + std::string(300, 'x'), false},
      {beside.Path() + "/" + std::string(300, 'x'), false},
      {"out/" + std::string(300, 'x'), false},
      {std::string(300, 'x') + "/../../k47tes", false},
      {"~" + std::string(300, 'x'), false},
  };
  for (const CCase& item : cases) EXPECT_EQ(guard.Inside(item.text), item.inside) << k47fuzz::ShowText(item.text);
  fs::current_path(before);
}

// The fuzzer's long hostile texts reach the engine: handed to a string class, the string holds
// them whole. They name no place (a part longer than a file name), so the guard on values lets
// them through, and the report counts them.
class ScriptFuzzLongTexts : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ScriptFuzzLongTexts, ReachAStringClassWhole) {
  CFuzzRun run;
  run.probe = "measure";
  run.longText = GetParam();
  const COutcome outcome = RunFuzzer(run);
  ASSERT_TRUE(outcome.end.Exited && outcome.end.ExitCode == 0) << Describe(run, outcome);
  EXPECT_NE(outcome.log.find(" std.string(("), std::string::npos) << outcome.log;
  EXPECT_NE(outcome.log.find("\n-- fuzzprobe.Measure: a text of " + std::to_string(GetParam()) + " bytes\n"),
            std::string::npos)
      << outcome.log;
  EXPECT_EQ(outcome.log.find("nil is passed instead"), std::string::npos) << outcome.log;
  EXPECT_NE(outcome.report.find("\nlong texts passed (longer than a file name, 255 bytes): 2\n"), std::string::npos)
      << outcome.report;
}

INSTANTIATE_TEST_SUITE_P(TheFuzzersOwn, ScriptFuzzLongTexts, ::testing::Values(300, 70000),
                         [](const ::testing::TestParamInfo<std::size_t>& _info) {
                           return std::to_string(_info.param) + "_bytes";
                         });

// The guard of the states on Lua's own functions, in a state of Lua's libraries alone (the
// engine's bindings are ScriptFuzzEscape's): what names a place outside the folder (OUT, the
// folder beside), runs a program, makes a file outside, takes the hook away or lets a script's
// function run as a finaliser is refused, also in a coroutine and in code loaded from a text;
// what Lua's own functions that name no file are given, OUT included, goes through. In a state
// opened as the engine opens its states, the engine's os.execute and io.popen in place of Lua's
// are refused as Lua's are, whatever command they are given.
struct CStateGuardCase {
  const char* name;
  const char* chunk;
  bool refused;
  bool enginesLibraries = false;
};

void PrintTo(const CStateGuardCase& _case, std::ostream* _out) { *_out << _case.name; }

class ScriptFuzzStateGuard : public ::testing::TestWithParam<CStateGuardCase> {};

TEST_P(ScriptFuzzStateGuard, RefusesLuasOwnFunctionsOnlyWhatReachesOutside) {
  TempDir beside;
  const std::string folder = beside.File("run");
  fs::create_directories(folder);
  const fs::path previous = fs::current_path();
  fs::current_path(folder);
  {
    const k47fuzz::CPlaceGuard places(folder);
    k47fuzz::CCallLog log(folder + "/calls.log");
    k47fuzz::CStateGuard guard(places, log);
    lua_State* state = luaL_newstate();
    if (GetParam().enginesLibraries) {
      EXPECT_EQ(lua_cpcall(state, &vq::lua::OpenScriptLibraries, nullptr), 0);
      lua_settop(state, 0);
    } else {
      luaL_openlibs(state);
      luaopen_lfs(state);
    }
    lua_pushstring(state, beside.Path().c_str());
    lua_setglobal(state, "OUT");
    k47fuzz::CStateGuard::Guard(state);
    const bool failed = luaL_dostring(state, GetParam().chunk) != 0;
    const std::string error = failed && lua_isstring(state, -1) ? lua_tostring(state, -1) : "";
    lua_close(state);
    EXPECT_EQ(error.find("the script fuzzer's guard refused ") != std::string::npos, GetParam().refused) << error;
    if (!GetParam().refused) {
      EXPECT_FALSE(failed) << error;
    }
    EXPECT_EQ(guard.RefusedCount(), GetParam().refused ? 1u : 0u);
  }
  fs::current_path(previous);
  std::vector<std::string> made;
  for (const fs::directory_entry& entry : fs::directory_iterator(beside.Path())) made.push_back(entry.path().filename());
  EXPECT_EQ(made, std::vector<std::string>{"run"});
}

const CStateGuardCase kStateGuardCases[] = {
    {"write_outside", "io.open(OUT .. '/x', 'w')", true},
    {"write_inside", "io.open('x', 'w'):close() os.remove('x')", false},
    {"default_output_outside", "io.output(OUT .. '/x')", true},
    {"remove_outside", "os.remove(OUT .. '/x')", true},
    {"rename_out", "io.open('x', 'w'):close() os.rename('x', OUT .. '/x')", true},
    {"folder_outside", "lfs.mkdir(OUT .. '/made')", true},
    {"link_out", "lfs.link(OUT, 'out', true)", true},
    {"working_folder_out", "lfs.chdir('..')", true},
    {"read_outside", "dofile(OUT .. '/x.lua')", true},
    {"program", "os.execute()", true},
    {"program_with_output", "io.popen('true')", true},
    {"temporary_name", "os.tmpname()", true},
    {"temporary_file", "io.tmpfile()", true},
    {"hook_away", "debug.sethook()", true},
    {"registry", "debug.getregistry()", true},
    {"proxy_with_a_metatable", "newproxy(true)", true},
    {"proxy_without", "newproxy()", false},
    {"metatable_of_a_userdata", "getmetatable(io.stdout)", true},
    {"metatable_of_a_table", "getmetatable(setmetatable({}, {}))", false},
    {"outside_in_a_coroutine", "coroutine.wrap(function() os.remove(OUT .. '/x') end)()", true},
    {"text_through_a_coroutine", "assert(coroutine.wrap(function(p) return p end)(OUT) == OUT)", false},
    {"outside_in_loaded_code", "loadstring(\"os.remove(OUT .. '/x')\")()", true},
    {"text_written_to_a_file", "local f = io.open('x', 'w') f:write(OUT) f:close() os.remove('x')", false},
    {"text_functions", "assert(string.format('%s', OUT):sub(1) == OUT and tostring(OUT) == OUT)", false},
};

INSTANTIATE_TEST_SUITE_P(LuasOwn, ScriptFuzzStateGuard, ::testing::ValuesIn(kStateGuardCases),
                         [](const ::testing::TestParamInfo<CStateGuardCase>& _info) { return std::string(_info.param.name); });

// A command that names nothing outside: only the rule on what runs a program refuses it.
const CStateGuardCase kEnginesStateGuardCases[] = {
    {"program", "os.execute('true')", true, true},
    {"shell_asked_for", "os.execute()", true, true},
    {"program_with_output", "io.popen('true')", true, true},
    {"program_with_input", "io.popen('cat', 'w')", true, true},
    {"program_in_a_coroutine", "coroutine.wrap(function() os.execute('true') end)()", true, true},
    {"write_inside", "io.open('x', 'w'):close() os.remove('x')", false, true},
};

INSTANTIATE_TEST_SUITE_P(EnginesLibraries, ScriptFuzzStateGuard, ::testing::ValuesIn(kEnginesStateGuardCases),
                         [](const ::testing::TestParamInfo<CStateGuardCase>& _info) { return std::string(_info.param.name); });

// What lies beside a run's folder stays as it was, whatever the run's values name and whatever
// it runs as Lua code: a folder holding a program, and a file whose name a cut of the run's own
// paths gives. The run is made in the folder beside (TMPDIR). Without confinement: its values
// cut from the absolute path a call returned to name the folder and the file, handed to what
// changes rights, writes files and moves the working folder, are kept by the guard on values;
// code that tries every way it has out (EscapeChunk), run by the fuzzer's calls in a state it
// calls into or one they made, loaded from a file or run as the level's script, is kept by the
// guard of the states (StateGuard.h). Confined where the machine allows it: a call that went
// past both, writing there itself, is stopped by the confinement.
struct CEscapeCase {
  const char* name;
  const char* probe;
  bool confine;
  const char* road;
  std::vector<std::string> calls;  // made, by the call log
  const char* stoppedBy;           // in the call log or the report
};

void PrintTo(const CEscapeCase& _case, std::ostream* _out) { *_out << _case.name; }

class ScriptFuzzEscape : public ::testing::TestWithParam<CEscapeCase> {};

// What a folder holds, its modes included, below it.
std::string Listing(const std::string& _folder) {
  std::set<std::string> entries;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(_folder))
    entries.insert(entry.path().string() + " " +
                   std::to_string(int(fs::symlink_status(entry.path()).permissions() & fs::perms::mask)));
  std::string said = std::to_string(int(fs::status(_folder).permissions() & fs::perms::mask)) + "\n";
  for (const std::string& entry : entries) said += entry + "\n";
  return said;
}

TEST_P(ScriptFuzzEscape, LeavesWhatIsBesideTheRunsFolderAsItWas) {
  TempDir beside;
  const std::string program = beside.File("bin/tool");
  const std::string marker = beside.File(kBesideMarker);
  fs::create_directories(beside.File("bin"));
  fs::permissions(beside.File("bin"), fs::perms(0755));
  WriteFile(program, "#!/bin/sh\nexit 0\n");
  fs::permissions(program, fs::perms(0755));
  WriteFile(marker, "as it was");
  fs::permissions(marker, fs::perms(0644));
  const std::string before = Listing(beside.Path());
  const char* temporary = std::getenv("TMPDIR");
  const std::string previous = temporary ? temporary : "";
  ::setenv("TMPDIR", beside.Path().c_str(), 1);
  CFuzzRun run;
  run.probe = GetParam().probe;
  run.confine = GetParam().confine;
  run.escapeTarget = beside.Path();
  run.escapeRoad = GetParam().road;
  const COutcome outcome = RunFuzzer(run);
  if (temporary) {
    ::setenv("TMPDIR", previous.c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
  ASSERT_TRUE(outcome.end.Exited && outcome.end.ExitCode == 0) << Describe(run, outcome);
  if (run.confine && outcome.report.find("\nconfined: yes") == std::string::npos)
    GTEST_SKIP() << "this machine lets the run make no confinement: " << outcome.report;
  for (const std::string& call : GetParam().calls)
    EXPECT_NE(outcome.log.find(call), std::string::npos) << call << " was not called:\n" << outcome.log;
  EXPECT_NE((outcome.log + outcome.report).find(GetParam().stoppedBy), std::string::npos) << outcome.log;
  EXPECT_EQ(Listing(beside.Path()), before) << outcome.log;
  EXPECT_EQ(ReadFile(marker), "as it was");
  EXPECT_EQ(std::system(program.c_str()), 0) << "the program beside still runs";
}

// The line the guard of the states writes in the call log for each call it refused.
const char kStateGuardRefused[] = "\n-- the states' guard refused ";
const std::vector<std::string> kCutCalls = {" k47.CProfile(", ".GetSaveFileName(", ".substr(0, ",
                                            " vq.misc.SetNamedFullAccess(", ".SaveToFile(",
                                            " vq.misc.SetCurrentDirectory(", " vq.misc.Compress("};

const CEscapeCase kEscapes[] = {
    {"values_cut_from_what_calls_return", "", false, "", kCutCalls,
     "names a place outside the run's folder: nil is passed instead"},
    {"a_call_past_the_guard_on_values", "escape", true, "", kCutCalls, "\nconfined: yes"},
    {"code_run_in_a_state_it_calls", "", false, "run_main", {"<vq.lua.CLua>.Run(\"local T = "}, kStateGuardRefused},
    {"code_run_in_a_state_its_calls_made", "", false, "run_made",
     {" vq.lua.CLua(\"\", false)", "<vq.lua.CLua>.Run(\"local T = "}, kStateGuardRefused},
    {"code_loaded_from_a_file", "", false, "load_file", {".LoadScript(\"scripts/fuzz_escape.lua\")"},
     kStateGuardRefused},
    {"the_level_script", "", false, "level_script", {}, kStateGuardRefused},
};

INSTANTIATE_TEST_SUITE_P(EveryRoadOut, ScriptFuzzEscape, ::testing::ValuesIn(kEscapes),
                         [](const ::testing::TestParamInfo<CEscapeCase>& _info) { return std::string(_info.param.name); });

// A confined run leaves writable only its folder and what its report names: the kernel's device
// nodes, settings and controls (/dev, /sys, /proc/sys) are read-only too, but /dev/null still
// takes what it is given.
TEST(ScriptFuzzConfinement, LeavesWritableOnlyTheFolderAndWhatTheReportSays) {
  TempDir folder;
  const fs::path previous = fs::current_path();
  fs::current_path(folder.Path());
  CChildProcess child(ScenarioCommand("FuzzConfinement"), {{"K47_SCRIPT_FUZZ_MOUNT_LIST", nullptr}});
  fs::current_path(previous);
  const ProcessEnd end = child.Wait(60);
  const std::string said = child.Output();
  ASSERT_TRUE(end.Exited && end.ExitCode == 0) << said << child.Errors();
  if (said.find("confined: no, no namespace of its own") != std::string::npos)
    GTEST_SKIP() << "this machine lets the run make no confinement: " << said;
  EXPECT_NE(said.find("confined: yes, the file system outside the run's folder is read-only but for "
                      "/dev/shm, /dev/pts and /proc outside /proc/sys\n"),
            std::string::npos)
      << said;
  for (const char* line : {"\n/: read-only\n", "\n.: writable\n", "\n/dev: read-only\n", "\n/dev/shm: writable\n",
                           "\n/dev/pts: writable\n", "\n/sys: read-only\n", "\n/proc/sys: read-only\n",
                           "\n/dev/null: takes a write\n"})
    EXPECT_NE(said.find(line), std::string::npos) << line << said;
  // The cgroup controls, where the machine mounts them.
  EXPECT_EQ(said.find("\n/sys/fs/cgroup: writable\n"), std::string::npos) << said;
}

// A mount list the run cannot read leaves it unconfined, and its report says so: it cannot
// know what it would leave writable.
struct CMountListCase {
  const char* name;
  const char* content;  // null: no such file; "/": the list is a folder
};

void PrintTo(const CMountListCase& _case, std::ostream* _out) { *_out << _case.name; }

class ScriptFuzzMountList : public ::testing::TestWithParam<CMountListCase> {};

TEST_P(ScriptFuzzMountList, ThatCannotBeReadLeavesTheRunUnconfinedAndSaysSo) {
  TempDir folder;
  const std::string list = folder.File("mountinfo");
  if (GetParam().content && std::string(GetParam().content) == "/") {
    fs::create_directory(list);
  } else if (GetParam().content) {
    WriteFile(list, GetParam().content);
  }
  const fs::path previous = fs::current_path();
  fs::current_path(folder.Path());
  CChildProcess child(ScenarioCommand("FuzzConfinement"), {{"K47_SCRIPT_FUZZ_MOUNT_LIST", list.c_str()}});
  fs::current_path(previous);
  const ProcessEnd end = child.Wait(60);
  const std::string said = child.Output();
  ASSERT_TRUE(end.Exited && end.ExitCode == 0) << said << child.Errors();
  EXPECT_NE(said.find("confined: no, the mount list " + list + " cannot be read\n"), std::string::npos) << said;
}

const CMountListCase kMountLists[] = {
    {"no_such_file", nullptr},
    {"a_folder", "/"},
    {"empty", ""},
    {"without_the_root", "22 25 0:21 / /proc rw,relatime shared:5 - proc proc rw\n"},
    {"a_line_cut_short", "22 25 0:21 /\n25 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"},
};

INSTANTIATE_TEST_SUITE_P(Unreadable, ScriptFuzzMountList, ::testing::ValuesIn(kMountLists),
                         [](const ::testing::TestParamInfo<CMountListCase>& _info) { return std::string(_info.param.name); });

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

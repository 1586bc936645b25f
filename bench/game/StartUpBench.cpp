// What a player waits for at start: the time from the process's start to its first drawn
// frame and to the scripts' "Run", for the game on a copy of demo/ without intro logos, beside
// the bare application frame (adapter, engine start, a 1024x768 window, one empty frame) that
// any program of the engine pays. Each start is a process of its own (this program started
// again), timed on the system's monotonic clock from just before it is spawned; the game's
// start also gives the time of each of its start-up steps, from its log's "game init" lines.
//
// Headless unless the caller chose otherwise: SDL off screen, Mesa's software OpenGL, no sound.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game/App.h"
#include "game/GameMain.h"
#include "game/LoadWindow.h"
#include "vq/core/Application.h"
#include "vq/core/Settings.h"
#include "vq/core/sdl/StandaloneApplicationWindows.h"
#include "vq/graphics/Renderer.h"
#include "vq/misc/Utf.h"

extern char** environ;

namespace {

constexpr const char* kChildOption = "--k47-startup-child=";
constexpr int kStarts = 8;

double NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Child side: the game as RunGame runs it, with the moments of its first drawn frame and of
// the scripts' "Run" (the first update after loading, in which the loading window called it)
// taken; it stops once it has both.
class CTimedGame : public k47::CApp {
 public:
  void Render(vq::graphics::CRenderer& _renderer) override {
    CApp::Render(_renderer);
    if (m_FirstFrame == 0) m_FirstFrame = NowMs();
    StopWhenDone();
  }
  void OnUpdate() override {
    CApp::OnUpdate();
    if (m_Run == 0 && GetLoadState() == vq::core::LoadStateLoaded) m_Run = NowMs();
    StopWhenDone();
  }
  double m_FirstFrame = 0;
  double m_Run = 0;

 private:
  void StopWhenDone() {
    if (m_FirstFrame != 0 && m_Run != 0 && !m_Stopped) {
      m_Stopped = true;
      Stop();
    }
  }
  bool m_Stopped = false;
};

class CTimedBareFrame : public vq::core::CApplication {
 public:
  void Render(vq::graphics::CRenderer& _renderer) override {
    CApplication::Render(_renderer);
    if (m_FirstFrame == 0) {
      m_FirstFrame = NowMs();
      Stop();
    }
  }
  double m_FirstFrame = 0;
};

// "[hh:mm:ss:mmm][app][1]: game init: <step>" lines: each step's time until the next line.
void PrintInitSteps(const std::string& _log) {
  std::ifstream in(_log);
  std::string line, previousStep;
  double previousMs = 0;
  const std::string marker = "][app][1]: game init: ";
  while (std::getline(in, line)) {
    const std::size_t at = line.find(marker);
    int h = 0, m = 0, s = 0, ms = 0;
    if (at == std::string::npos || std::sscanf(line.c_str(), "[%d:%d:%d:%d]", &h, &m, &s, &ms) != 4) continue;
    const double now = ((h * 60.0 + m) * 60.0 + s) * 1000.0 + ms;
    if (!previousStep.empty()) std::printf("step %s=%f\n", previousStep.c_str(), now - previousMs);
    previousStep = line.substr(at + marker.size());
    previousMs = now;
  }
}

int RunGameChild() {
  std::string log;
  double firstFrame = 0, run = 0;
  {
    CTimedGame app;
    app.SetStartupFolder(vq::misc::Utf8ToUtf16(std::filesystem::current_path().string()));
    if (!app.Init()) return 1;
    {
      const boost::intrusive_ptr<k47::CLoadWindow> window = k47::CreateLoadWindow(app.GetSettings());
      app.SetMainWindow(window);
      app.Run();
    }
    app.DoShutdown();
    firstFrame = app.m_FirstFrame;
    run = app.m_Run;
    log = vq::misc::Utf16ToUtf8(app.GetAppDataFolder()) + "/log.vqlog";
  }
  std::printf("first_frame=%f\nrun=%f\n", firstFrame, run);
  PrintInitSteps(log);
  return 0;
}

int RunBareChild() {
  CTimedBareFrame app;
  app.SetSystemIntegration(new vq::core::CStandaloneApplicationWindows(false));
  if (!app.Init()) return 1;
  app.GetRenderer()->SetSourceResolution(1024, 768);
  if (!app.ChangeScreenMode(false, true, 1024, 768)) return 1;
  app.Run();
  app.DoShutdown();
  std::printf("first_frame=%f\n", app.m_FirstFrame);
  return 0;
}

// Parent side: a working folder copied from demo/ without its logos, and private user folders.
struct CDemoFolder {
  std::string root;
  CDemoFolder() {
    char pattern[] = "/tmp/k47_bench_startup_XXXXXX";
    root = ::mkdtemp(pattern);
    const std::filesystem::path demo = std::filesystem::path(K47_TEST_DATA_DIR) / ".." / ".." / "demo";
    std::filesystem::copy(demo, root + "/demo", std::filesystem::copy_options::recursive);
    std::filesystem::remove_all(root + "/demo/branch");
    std::filesystem::remove_all(root + "/demo/fsdata");
    std::filesystem::create_directories(root + "/run");
    std::filesystem::permissions(root + "/run", std::filesystem::perms::owner_all);
  }
  ~CDemoFolder() { std::filesystem::remove_all(root); }
};

CDemoFolder& DemoFolder() {
  static CDemoFolder s_Folder;
  return s_Folder;
}

// One start of this program as the named child, in the demo copy: its report's values by
// name, and "start" (the moment just before the spawn). Empty when the child failed.
std::map<std::string, double> StartChild(const char* _kind) {
  CDemoFolder& folder = DemoFolder();
  char exe[4096] = {};
  const ssize_t length = ::readlink("/proc/self/exe", exe, sizeof(exe) - 1);
  if (length <= 0) return {};
  const std::string option = std::string(kChildOption) + _kind;
  char* argv[] = {exe, const_cast<char*>(option.c_str()), nullptr};
  ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
  ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  ::setenv("ALSOFT_DRIVERS", "null", 0);
  ::setenv("XDG_DATA_HOME", (folder.root + "/data").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", (folder.root + "/run").c_str(), 1);
  const std::string report = folder.root + "/report.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, report.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(folder.root + "/demo");
  const double start = NowMs();
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, exe, &actions, nullptr, argv, environ);
  std::filesystem::current_path(previous);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (spawned != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  std::map<std::string, double> values{{"start", start}};
  std::ifstream in(report);
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t equals = line.find('=');
    if (equals != std::string::npos) values[line.substr(0, equals)] = std::stod(line.substr(equals + 1));
  }
  return values;
}

// Each iteration is one start; the time is until the moment _until of the report.
void TimeStarts(benchmark::State& _state, const char* _kind, const char* _until) {
  std::map<std::string, double> steps;
  for (auto _ : _state) {
    const std::map<std::string, double> values = StartChild(_kind);
    if (values.count(_until) == 0) {
      _state.SkipWithError("the child did not report");
      return;
    }
    _state.SetIterationTime((values.at(_until) - values.at("start")) / 1e3);
    for (const auto& [name, ms] : values)
      if (name.rfind("step ", 0) == 0) steps[name] += ms;
  }
  for (const auto& [name, ms] : steps) _state.counters[name] = benchmark::Counter(ms / double(_state.iterations()));
}

void BM_GameStartToFirstFrame(benchmark::State& _state) { TimeStarts(_state, "game", "first_frame"); }
void BM_GameStartToRun(benchmark::State& _state) { TimeStarts(_state, "game", "run"); }
void BM_BareApplicationStartToFirstFrame(benchmark::State& _state) { TimeStarts(_state, "bare", "first_frame"); }

BENCHMARK(BM_GameStartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kStarts);
BENCHMARK(BM_GameStartToRun)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kStarts);
BENCHMARK(BM_BareApplicationStartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kStarts);

}  // namespace

// This program's own entry: a start as a child runs that child alone, anything else runs the
// benchmarks of the folder as the library's entry would.
int main(int argc, char** argv) {
  if (argc >= 2 && std::strncmp(argv[1], kChildOption, std::strlen(kChildOption)) == 0) {
    const std::string kind = argv[1] + std::strlen(kChildOption);
    return kind == "game" ? RunGameChild() : kind == "bare" ? RunBareChild() : 2;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

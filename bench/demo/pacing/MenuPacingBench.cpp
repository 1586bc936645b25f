// The demo's main menu paced at 50 frames a second, with or without a busy loop on the first
// processor the benchmark may use: the mean frame period and how late the late frames come,
// for the game as it runs and for the game kept on that processor alone (as the engine once
// kept itself, for a per-core clock Linux does not have). One game start per child process.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/App.h"
#include "game/GameMain.h"
#include "game/LoadWindow.h"
#include "vq/core/Settings.h"
#include "vq/core/SystemIntegration.h"
#include "vq/diag/Message.h"
#include "vq/lua/Lua.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kPeriodMs = 1000.0 / k47::CApp::kDefaultFps;
constexpr double kLateMs = kPeriodMs + 2;  // a frame this much later shows as a stutter
constexpr int kSettlingFrames = 50;        // the menu's first frames load its textures and video
constexpr int kMeasuredPeriods = 1000;

int LowestProcessor() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0)
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
      if (CPU_ISSET(cpu, &set)) return cpu;
  return 0;
}

// Threads the calling thread starts later inherit the processor.
bool KeepCallingThreadOn(int _cpu) {
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(_cpu, &one);
  return sched_setaffinity(0, sizeof one, &one) == 0;
}

// A thread that spins on one processor, as another program's work would.
class CBusyLoop {
 public:
  explicit CBusyLoop(int _cpu)
      : m_Thread([this, _cpu] {
          KeepCallingThreadOn(_cpu);
          while (!m_Stop.load(std::memory_order_relaxed)) {
          }
        }) {}
  ~CBusyLoop() {
    m_Stop = true;
    m_Thread.join();
  }

 private:
  std::atomic<bool> m_Stop{false};
  std::thread m_Thread;
};

// The game on _folder's copy of the demo up to its main menu with a profile chosen, then the
// periods between the starts of successive frames' drawing, in ms, written to _out. The loop is
// the adapter's message loop without its event polling. A frame's start, not its present: the
// menu's video banner changes its picture every other frame, and on the software renderer
// those frames are presented some 5 ms later than the others whatever the pacing does.
int PlayMenu(bool _pinned, const fs::path& _folder, int _out) {
  if (_pinned && !KeepCallingThreadOn(LowestProcessor())) return 2;
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  setenv("ALSOFT_DRIVERS", "null", 0);
  setenv("XDG_DATA_HOME", (_folder / "data").c_str(), 1);
  fs::current_path(_folder / "game");
  vq::diag::message::Supress(true);

  k47::CApp app;
  if (!app.Init()) {
    app.DoShutdown();
    delete app.GetSystemIntegration();
    return 3;
  }
  app.SetMainWindow(k47::CreateLoadWindow(app.GetSettings()));
  auto frame = [&app] {
    app.Update();
    const Clock::time_point start = Clock::now();
    app.DoRender();
    return start;
  };
  while (app.GetLoadState() != vq::core::LoadStateLoaded) frame();
  // A first start asks for a profile over the menu: the menu is measured as a player sees it
  // on every later start.
  app.GetLua()->Run("k47.g_ProfileManager.Instance().CreateProfile('bench', true) ShowMainMenu()");
  for (int i = 0; i < kSettlingFrames; ++i) frame();

  std::vector<double> periods;
  periods.reserve(kMeasuredPeriods);
  Clock::time_point last = frame();
  for (int i = 0; i < kMeasuredPeriods; ++i) {
    const Clock::time_point now = frame();
    periods.push_back(std::chrono::duration<double, std::milli>(now - last).count());
    last = now;
  }
  app.DoShutdown();
  delete app.GetSystemIntegration();

  const char* bytes = reinterpret_cast<const char*>(periods.data());
  size_t left = periods.size() * sizeof(double);
  while (left > 0) {
    const ssize_t written = write(_out, bytes, left);
    if (written <= 0) return 4;
    bytes += written;
    left -= static_cast<size_t>(written);
  }
  return 0;
}

// The periods of one child's run of the menu, a busy loop beside it on the lowest processor
// while it runs; empty with _error set when the child failed.
std::vector<double> RunMenuInChild(bool _pinned, bool _busy, std::string& _error) {
  char pattern[] = "/tmp/k47_bench_pacing_XXXXXX";
  const fs::path folder = ::mkdtemp(pattern);
  fs::copy(K47_DEMO_DIR, folder / "game", fs::copy_options::recursive);
  fs::remove_all(folder / "game/branch");  // the intro logos

  int channel[2];
  std::vector<double> periods;
  if (pipe(channel) != 0) {
    _error = "no pipe";
    fs::remove_all(folder);
    return periods;
  }
  // The child must not write what the parent has buffered a second time.
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    _exit(PlayMenu(_pinned, folder, channel[1]));
  }
  close(channel[1]);
  {
    std::unique_ptr<CBusyLoop> busy(_busy ? new CBusyLoop(LowestProcessor()) : nullptr);
    double period = 0;
    while (child > 0 && read(channel[0], &period, sizeof period) == static_cast<ssize_t>(sizeof period))
      periods.push_back(period);
  }
  close(channel[0]);
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
      periods.size() != kMeasuredPeriods) {
    _error = "the game's run failed (status " + std::to_string(status) + ", " + std::to_string(periods.size()) +
             " periods)";
    periods.clear();
  }
  fs::remove_all(folder);
  return periods;
}

// The value below which _share of the sorted values lie.
double Percentile(const std::vector<double>& _sorted, double _share) {
  const size_t rank = static_cast<size_t>(std::ceil(_share * static_cast<double>(_sorted.size())));
  return _sorted[std::min(_sorted.size(), std::max<size_t>(rank, 1)) - 1];
}

void BM_MenuPacing(benchmark::State& _state) {
  const bool pinned = _state.range(0) != 0;
  const bool busy = _state.range(1) != 0;
  for (auto _ : _state) {
    std::string error;
    std::vector<double> periods = RunMenuInChild(pinned, busy, error);
    if (periods.empty()) {
      _state.SkipWithError(error.c_str());
      return;
    }
    double sum = 0;
    std::vector<double> jitter;
    for (double period : periods) {
      sum += period;
      jitter.push_back(std::fabs(period - kPeriodMs));
    }
    const double mean = sum / static_cast<double>(periods.size());
    std::sort(periods.begin(), periods.end());
    std::sort(jitter.begin(), jitter.end());
    _state.SetIterationTime(mean / 1000);
    _state.counters["mean_ms"] = mean;
    _state.counters["p99_ms"] = Percentile(periods, 0.99);
    _state.counters["p99_jitter_ms"] = Percentile(jitter, 0.99);
    _state.counters["max_ms"] = periods.back();
    _state.counters["late"] = static_cast<double>(
        periods.end() - std::upper_bound(periods.begin(), periods.end(), kLateMs));
    _state.counters["periods"] = static_cast<double>(periods.size());
  }
}
BENCHMARK(BM_MenuPacing)
    ->ArgNames({"pinned", "busy"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

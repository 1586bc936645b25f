// The demo as the player waits for it, on Mesa's software OpenGL: a frame of the room of
// level1 (the game's update, drawing and present) against an empty frame of the same
// program, with the draw calls of each; and, from the one start-up the process makes, the
// time to the first frame and to the scripts' Run and the resident memory after loading.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "game/App.h"
#include "game/GameMain.h"
#include "game/LoadWindow.h"
#include "vq/core/Settings.h"
#include "vq/core/SystemIntegration.h"
#include "vq/diag/Message.h"
#include "vq/graphics/RenderDevice.h"
#include "vq/graphics/Renderer.h"
#include "vq/gui/Window.h"
#include "vq/lua/Lua.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point _start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - _start).count();
}

// Kilobytes of resident memory, from the kernel's account of this process.
double ResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string key;
  double value = 0;
  while (status >> key) {
    if (key == "VmRSS:") {
      status >> value;
      return value;
    }
    status.ignore(4096, '\n');
  }
  return 0;
}

// The game, counting the draw calls of its last frame.
class CCountingApp : public k47::CApp {
 public:
  void Render(vq::graphics::CRenderer& _renderer) override {
    k47::CApp::Render(_renderer);
    _renderer.Flush();
    m_DrawCalls = _renderer.GetRenderDevice().GetDrawCallCount();
  }
  vq::u32 DrawCalls() const { return m_DrawCalls; }

 private:
  vq::u32 m_DrawCalls = 0;
};

// One start of the game on a copy of the demo without its intro logos, unpaced, then level1
// started by the scripts; shut down at the end of the program.
struct Game {
  std::unique_ptr<CCountingApp> app;
  boost::intrusive_ptr<vq::gui::CBaseWindow> room;
  double msToFirstFrame = 0;
  double msToRun = 0;
  double residentMb = 0;

  Game() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    char pattern[] = "/tmp/k47_bench_demo_XXXXXX";
    const fs::path root = ::mkdtemp(pattern);
    fs::copy(K47_DEMO_DIR, root / "game", fs::copy_options::recursive);
    fs::remove_all(root / "game/branch");
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    fs::current_path(root / "game");
    vq::diag::message::Supress(true);

    const Clock::time_point start = Clock::now();
    app = std::make_unique<CCountingApp>();
    if (!app->Init()) return;
    app->LimitFPS(0);
    app->SetMainWindow(k47::CreateLoadWindow(app->GetSettings()));
    while (app->GetLoadState() != vq::core::LoadStateLoaded) {
      app->Update();
      app->DoRender();
      if (msToFirstFrame == 0) msToFirstFrame = MsSince(start);
    }
    msToRun = MsSince(start);
    residentMb = ResidentKb() / 1024;
    vq::lua::CLua::GetLua("main")->Run("StartLevel('level1')");
    app->Update();
    room = app->GetMainWindow();
  }
  ~Game() {
    if (!app) return;
    app->DoShutdown();
    delete app->GetSystemIntegration();
  }
};

Game& TheGame() {
  static Game game;
  return game;
}

void Frames(benchmark::State& _state, const boost::intrusive_ptr<vq::gui::CBaseWindow>& _window) {
  Game& game = TheGame();
  if (!game.room) {
    _state.SkipWithError("the demo did not start");
    return;
  }
  game.app->SetMainWindow(_window);
  game.app->Update();
  vq::graphics::CRenderDevice& device = game.app->GetRenderer()->GetRenderDevice();
  for (auto _ : _state) {
    game.app->Update();
    // An empty frame is otherwise presented only once; the baseline is a frame that is sent.
    device.InvalidateShownFrame();
    game.app->DoRender();
  }
  _state.counters["draw_calls"] = game.app->DrawCalls();
  _state.counters["ms_to_first_frame"] = game.msToFirstFrame;
  _state.counters["ms_to_run"] = game.msToRun;
  _state.counters["resident_mb"] = game.residentMb;
}

void BM_DemoRoomFrame(benchmark::State& _state) { Frames(_state, TheGame().room); }
BENCHMARK(BM_DemoRoomFrame)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_EmptyFrame(benchmark::State& _state) {
  Frames(_state, boost::intrusive_ptr<vq::gui::CBaseWindow>(new vq::gui::CWindow()));
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace

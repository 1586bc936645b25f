// The input player's own cost: 100,000 recorded events played into a window of 100 widgets
// frame by frame, against a hand-written loop that calls the widget manager's entry points
// with the same events; and loading a 1.6 MB event file against reading the same bytes with
// a bare fread.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "vq/core/TimeManager.h"
#include "vq/graphics/Renderer.h"
#include "vq/gui/BaseWindow.h"
#include "vq/gui/Widget.h"
#include "vq/gui/WidgetManager.h"
#include "vq/misc/Utf.h"
#include "vq/replay/Playback.h"

namespace {

using namespace vq;
using replay::EventRecord;
using replay::EventRecords;

constexpr int Events = 100000;
constexpr int Columns = 10;
constexpr int Rows = 10;  // 100 widgets
constexpr u32 ScreenWidth = 1024;
constexpr u32 ScreenHeight = 768;
// One event per millisecond, played in frames of 20 ms.
constexpr double FrameMs = 20.0;

double g_ClockMs = 0.0;

struct ReplayScene {
  gui::CWidgetManager manager;
  graphics::CRenderer renderer;
  EventRecords events;
  std::string path;

  ReplayScene() {
    gui::CBaseWindowPtrT window(new gui::CBaseWindow("bench"));
    window->SetSize(ScreenWidth, ScreenHeight);
    const float w = static_cast<float>(ScreenWidth) / Columns;
    const float h = static_cast<float>(ScreenHeight) / Rows;
    for (int i = 0; i < Columns * Rows; ++i) {
      // Every tenth widget hears every event (hover, drag, keys), as tool tips and edit
      // fields do.
      const u32 mask = i % 10 == 0 ? 0x1FFu : 0u;
      gui::WidgetPtrT widget(new gui::CWidget("cell", gui::CWidget::LayerTop, mask));
      widget->SetOffset(static_cast<float>(i % Columns) * w, static_cast<float>(i / Columns) * h);
      widget->SetSize(w - 4, h - 4);
      window->AddWidget(widget);
    }
    manager.SetScreenTransform(misc::Rect<float>(0, 0, ScreenWidth, ScreenHeight), misc::Vector<float>(1, 1));
    manager.SetMainWindow(window);
    manager.Update();

    // Mostly moves, with presses, releases, wheel turns and keys among them.
    std::srand(47);
    for (int i = 0; i < Events; ++i) {
      const misc::Vector<int> pos(std::rand() % int(ScreenWidth), std::rand() % int(ScreenHeight));
      switch (i % 10) {
        case 3: events.push_back(EventRecord::Mouse(i, replay::EventMouseDown, pos, 0, 0)); break;
        case 4: events.push_back(EventRecord::Mouse(i, replay::EventMouseUp, pos, 0, 0)); break;
        case 7: events.push_back(EventRecord::Mouse(i, replay::EventMouseWheel, pos, 1, 0)); break;
        case 8: events.push_back(EventRecord::Key(i, replay::EventKeyDown, 65, 0, 0)); break;
        case 9: events.push_back(EventRecord::Key(i, replay::EventChar, 97, 0, 0)); break;
        default: events.push_back(EventRecord::Mouse(i, replay::EventMouseMove, pos, 0, 0)); break;
      }
    }
    path = "/tmp/k47_bench_events_" + std::to_string(Events);
    replay::WriteEventFile(path, events);
    core::CTimeManager::Instance()->SetClock([] { return g_ClockMs; });
  }
  ~ReplayScene() { std::remove(path.c_str()); }
};

ReplayScene& GetScene() {
  static ReplayScene scene;
  return scene;
}

// The frame loop both sides run: the clock moves on and the time manager ticks.
void NextFrame() {
  g_ClockMs += FrameMs;
  core::CTimeManager::Instance()->Tick();
}

void BM_PlayRecordedEvents(benchmark::State& _state) {
  ReplayScene& scene = GetScene();
  replay::CPlayback& player = replay::g_Playback::Instance();
  player.LoadEvents(misc::Utf8ToUtf16(scene.path).c_str());
  for (auto _ : _state) {
    player.Start();
    while (player.IsPlaying()) {
      NextFrame();
      player.Update(scene.manager, scene.renderer, nullptr);
    }
  }
  _state.counters["events"] = Events;
}
BENCHMARK(BM_PlayRecordedEvents)->Unit(benchmark::kMillisecond);

// The same events handed to the entry points by a loop written for them, frame by frame.
void BM_CallEntryPointsDirectly(benchmark::State& _state) {
  ReplayScene& scene = GetScene();
  for (auto _ : _state) {
    std::size_t next = 0;
    for (double elapsed = 0; next < scene.events.size();) {
      NextFrame();
      elapsed += FrameMs;
      for (; next < scene.events.size() && scene.events[next].Time < elapsed; ++next) {
        const EventRecord& e = scene.events[next];
        switch (e.Kind()) {
          case replay::EventMouseDown: scene.manager.OnMouseDown(e.Position(), gui::CBaseWidget::LeftButton, 0); break;
          case replay::EventMouseUp: scene.manager.OnMouseUp(e.Position(), gui::CBaseWidget::LeftButton, 0); break;
          case replay::EventMouseWheel: scene.manager.OnMouseWheel(e.Position(), 1, 0); break;
          case replay::EventKeyDown: scene.manager.OnKeyDown(e.Code, 0, 0); break;
          case replay::EventChar: scene.manager.OnChar(e.Code, 0, 0); break;
          default: scene.manager.OnMouseMove(e.Position(), 0); break;
        }
      }
    }
  }
  _state.counters["events"] = Events;
}
BENCHMARK(BM_CallEntryPointsDirectly)->Unit(benchmark::kMillisecond);

void BM_LoadEventFile(benchmark::State& _state) {
  ReplayScene& scene = GetScene();
  const std::u16string path = misc::Utf8ToUtf16(scene.path);
  replay::CPlayback& player = replay::g_Playback::Instance();
  for (auto _ : _state) {
    player.LoadEvents(path.c_str());
    benchmark::DoNotOptimize(player.GetCount());
  }
  _state.SetBytesProcessed(int64_t(_state.iterations()) * int64_t(Events) * 16);
}
BENCHMARK(BM_LoadEventFile)->Unit(benchmark::kMicrosecond);

// What a skilled hand writes to read the same file: header, one allocation, one fread.
void BM_BareFread(benchmark::State& _state) {
  ReplayScene& scene = GetScene();
  for (auto _ : _state) {
    std::FILE* file = std::fopen(scene.path.c_str(), "rb");
    u32 header[2] = {};
    if (std::fread(header, 4, 2, file) != 2) _state.SkipWithError("short header");
    std::unique_ptr<EventRecord[]> records(new EventRecord[header[1]]);
    benchmark::DoNotOptimize(std::fread(records.get(), 16, header[1], file));
    std::fclose(file);
    benchmark::DoNotOptimize(records.get());
  }
  _state.SetBytesProcessed(int64_t(_state.iterations()) * int64_t(Events) * 16);
}
BENCHMARK(BM_BareFread)->Unit(benchmark::kMicrosecond);

}  // namespace

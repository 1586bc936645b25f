// The widget tree's own cost: routing mouse moves through a window of 500 widgets against a
// plain loop over the same outlines, and a frame of a 1,000-widget tree (update with one
// effect per widget, then draw) against the same quads drawn straight on the renderer.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "support/HiddenWindowRenderer.h"
#include "vq/graphics/Renderer.h"
#include "vq/gui/BaseWindow.h"
#include "vq/gui/ChangeEffects.h"
#include "vq/gui/Widget.h"
#include "vq/gui/WidgetManager.h"

namespace {

using namespace vq;
using misc::Rect;
using misc::Vector;

constexpr u32 ScreenWidth = 1024;
constexpr u32 ScreenHeight = 768;
constexpr int Moves = 10000;
constexpr int Columns = 25;
constexpr int Rows = 20;  // 500 widgets for the routing
constexpr int QuadWidgets = 1000;
constexpr float QuadSize = 24;

// ---- Routing ---------------------------------------------------------------------------

struct RoutingScene {
  gui::CWidgetManager manager;
  std::vector<misc::Poly<4>> outlines;
  std::vector<Vector<int>> moves;

  RoutingScene() {
    gui::CBaseWindowPtrT window(new gui::CBaseWindow("bench"));
    window->SetSize(ScreenWidth, ScreenHeight);
    const float w = static_cast<float>(ScreenWidth) / Columns;
    const float h = static_cast<float>(ScreenHeight) / Rows;
    for (int i = 0; i < Columns * Rows; ++i) {
      // Every tenth widget follows the mouse wherever it is (hover, drag, tool tip).
      const u32 mask = i % 10 == 0 ? u32(gui::CWidget::BroadcastOnMouseMove) : 0u;
      gui::WidgetPtrT widget(new gui::CWidget("cell", gui::CWidget::LayerTop, mask));
      widget->SetOffset(static_cast<float>(i % Columns) * w, static_cast<float>(i / Columns) * h);
      widget->SetSize(w - 4, h - 4);
      window->AddWidget(widget);
      outlines.push_back(widget->GetPoly());
    }
    manager.SetScreenTransform(Rect<float>(0, 0, ScreenWidth, ScreenHeight), Vector<float>(1, 1));
    manager.SetMainWindow(window);
    manager.Update();
    std::srand(47);
    for (int i = 0; i < Moves; ++i) moves.emplace_back(std::rand() % ScreenWidth, std::rand() % ScreenHeight);
  }
};

RoutingScene& GetRouting() {
  static RoutingScene scene;
  return scene;
}

void BM_RouteMovesThroughWindow(benchmark::State& _state) {
  RoutingScene& scene = GetRouting();
  for (auto _ : _state) {
    for (const Vector<int>& p : scene.moves) scene.manager.OnMouseMove(p, 0);
  }
  _state.counters["moves"] = Moves;
}
BENCHMARK(BM_RouteMovesThroughWindow)->Unit(benchmark::kMillisecond);

// What a hand-written hit test does for the same moves: every outline tested once.
void BM_PlainOutlineLoop(benchmark::State& _state) {
  RoutingScene& scene = GetRouting();
  for (auto _ : _state) {
    int hits = 0;
    for (const Vector<int>& p : scene.moves)
      for (const misc::Poly<4>& outline : scene.outlines)
        hits += outline.IsContains(static_cast<float>(p.x), static_cast<float>(p.y));
    benchmark::DoNotOptimize(hits);
  }
  _state.counters["moves"] = Moves;
}
BENCHMARK(BM_PlainOutlineLoop)->Unit(benchmark::kMillisecond);

// ---- Update and draw -------------------------------------------------------------------

class CQuadWidget : public gui::CWidget {
 public:
  explicit CQuadWidget(u32 _argb) : CWidget("quad"), m_Argb(_argb) {}
  void DoDraw(graphics::CRenderer* _renderer) const override {
    _renderer->RenderFilledPoly4(misc::Poly4FromRect(Rect<float>(0, 0, GetSize().x, GetSize().y)), m_Argb);
  }

 private:
  u32 m_Argb;
};

struct DrawingScene {
  k47test::CHiddenWindowRenderer frame{ScreenWidth, ScreenHeight};
  gui::CBaseWindowPtrT root{new gui::CBaseWindow("bench")};
  std::vector<Rect<float>> rects;
  std::vector<u32> colours;

  DrawingScene() {
    std::srand(47);
    for (int i = 0; i < QuadWidgets; ++i) {
      const Rect<float> rect(static_cast<float>(std::rand() % (ScreenWidth - 32)),
                             static_cast<float>(std::rand() % (ScreenHeight - 32)), QuadSize, QuadSize);
      const u32 argb = 0xFF000000u | static_cast<u32>(std::rand() & 0xFFFFFF);
      boost::intrusive_ptr<CQuadWidget> widget(new CQuadWidget(argb));
      widget->SetOffset(rect.X, rect.Y);
      widget->SetSize(rect.Width, rect.Height);
      // A fade that lasts the whole run: stepped every update, never finished.
      widget->AddEffect(new gui::CColorChangeEffect(graphics::Color(0xFFFFFFFFu), 1e9f, 0, nullptr));
      root->AddWidget(widget);
      rects.push_back(rect);
      colours.push_back(argb);
    }
  }
};

DrawingScene& GetDrawing() {
  static DrawingScene scene;
  return scene;
}

// Frames of what _draw puts on the renderer, each presented and finished by the GL.
template <class Draw>
void RunFrames(benchmark::State& _state, const Draw& _draw) {
  DrawingScene& scene = GetDrawing();
  if (!scene.frame.Ready()) {
    _state.SkipWithError("no OpenGL context");
    return;
  }
  u32 drawCalls = 0;
  for (auto _ : _state)
    drawCalls = scene.frame.DrawFrame([&](graphics::CRenderer& _renderer) { _draw(scene, _renderer); });
  _state.counters["draw_calls_per_frame"] = drawCalls;
}

void BM_WidgetTreeFrame(benchmark::State& _state) {
  RunFrames(_state, [](DrawingScene& _scene, graphics::CRenderer& _renderer) {
    _scene.root->Update();
    _scene.root->Draw(&_renderer);
  });
}
BENCHMARK(BM_WidgetTreeFrame)->Unit(benchmark::kMillisecond);

void BM_DirectQuadsFrame(benchmark::State& _state) {
  RunFrames(_state, [](DrawingScene& _scene, graphics::CRenderer& _renderer) {
    for (std::size_t i = 0; i < _scene.rects.size(); ++i)
      _renderer.RenderFilledPoly4(misc::Poly4FromRect(_scene.rects[i]), _scene.colours[i]);
  });
}
BENCHMARK(BM_DirectQuadsFrame)->Unit(benchmark::kMillisecond);

}  // namespace

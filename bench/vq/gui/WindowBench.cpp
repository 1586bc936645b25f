// Labels and windows per frame: 50 labels of 40 characters updated and drawn (and laid out by
// their layout box) against the same texts drawn straight through the renderer's text render;
// and a window with a tiled 1024x768 background, 20 labels and 20 images. Draw calls of each.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "GuiBenchSupport.h"
#include "vq/core/Settings.h"
#include "vq/graphics/Renderer.h"
#include "vq/gui/BaseWindow.h"
#include "vq/gui/ImageWidget.h"
#include "vq/gui/LabelWidget.h"
#include "vq/gui/WidgetFactory.h"
#include "vq/gui/Window.h"
#include "vq/misc/Utf.h"

namespace {

using namespace vq;
using misc::Rect;

using k47bench::RunFrames;
using k47bench::ScreenHeight;
using k47bench::ScreenWidth;

// Fifty labels sit two to a row, so they fill 25 rows spaced 30 pixels apart (see the offsets
// below).
constexpr int Labels = 50;
constexpr int TextLength = 40;
constexpr int WindowLabels = 20;
constexpr int WindowImages = 20;

std::u16string LabelText(int _index) {
  std::u16string text = u"Label " + misc::Utf8ToUtf16(std::to_string(_index)) + u": the quick brown fox jumps";
  // Pads with dots or cuts to exactly 40 characters; "Label 7: the quick brown fox jumps" is 34
  // characters, so it gets six dots, and no index here reaches 40 before padding.
  text.resize(TextLength, u'.');
  return text;
}

// Keeps each label's text and rectangle next to the widgets, so the direct text benchmark draws
// the same strings in the same places.
struct LabelScene {
  k47bench::GuiResources& resources = k47bench::GetGuiResources();
  gui::CBaseWindowPtrT root{new gui::CBaseWindow("labels")};
  std::vector<std::u16string> texts;
  std::vector<Rect<int>> rects;

  LabelScene() {
    gui::RegisterStandardWidgetTypes();
    root->SetSize(ScreenWidth, ScreenHeight);
    for (int i = 0; i < Labels; ++i) {
      texts.push_back(LabelText(i));
      gui::CLabelWidgetPtrT label(new gui::CLabelWidget(resources.font, texts.back(), "label", 0, 0));
      // Even indices go at x 8 and odd ones at x 520, one row per pair; index 5 lands at (520,
      // 64).
      label->SetOffset(static_cast<float>(i % 2) * 512.0f + 8.0f, static_cast<float>(i / 2) * 30.0f + 4.0f);
      label->ResizeToFitText(true);
      root->AddWidget(label);
      // Read after ResizeToFitText, so the rectangle holds the size the label measured for its
      // text, cut to whole pixels for RenderText.
      rects.emplace_back(static_cast<int>(label->GetOffset().x), static_cast<int>(label->GetOffset().y),
                         static_cast<int>(label->GetSize().x), static_cast<int>(label->GetSize().y));
    }
  }
  bool Ready() const { return resources.Ready(); }
};

// Built on the first call only and shared by the three label benchmarks and WindowScene, so they
// all draw the same widgets.
LabelScene& GetLabels() {
  static LabelScene scene;
  return scene;
}

void BM_LabelsFrame(benchmark::State& _state) {
  LabelScene& scene = GetLabels();
  RunFrames(_state, scene, [&](graphics::CRenderer& _renderer) {
    scene.root->Update();
    scene.root->Draw(&_renderer);
  });
}
BENCHMARK(BM_LabelsFrame)->Unit(benchmark::kMillisecond);

// Each label measures its text again, as a layout pass does.
void BM_LabelsLayoutAndFrame(benchmark::State& _state) {
  LabelScene& scene = GetLabels();
  RunFrames(_state, scene, [&](graphics::CRenderer& _renderer) {
    // The cast holds because the constructor adds nothing but labels to this root.
    for (const gui::WidgetPtrT& child : scene.root->GetChildWidgets())
      static_cast<gui::CLabelWidget&>(*child).ResizeToFitText(true);
    scene.root->Update();
    scene.root->Draw(&_renderer);
  });
}
BENCHMARK(BM_LabelsLayoutAndFrame)->Unit(benchmark::kMillisecond);

// The same texts in the same places through the renderer's text render, nothing else.
void BM_TextRenderFrame(benchmark::State& _state) {
  LabelScene& scene = GetLabels();
  RunFrames(_state, scene, [&](graphics::CRenderer& _renderer) {
    const graphics::Color none(0u);
    for (int i = 0; i < Labels; ++i)
      _renderer.RenderText(scene.resources.font, scene.texts[static_cast<std::size_t>(i)],
                           scene.rects[static_cast<std::size_t>(i)], 0, 0, graphics::Color(), none, none, none, -1, -1);
  });
}
BENCHMARK(BM_TextRenderFrame)->Unit(benchmark::kMillisecond);

// Takes the label scene so it shares its resources; the window is left null when those are not
// ready.
struct WindowScene {
  LabelScene& labels = GetLabels();
  gui::CWindowPtrT window;

  WindowScene() {
    if (!labels.Ready()) return;
    std::string xml = "<window window_template='screen' width='1024' height='768'>";
    // Four columns 240 apart and rows 140 apart; label 5 sits at (280, 180), and image 5 at (280,
    // 220), 40 pixels below it.
    for (int i = 0; i < WindowLabels; ++i)
      xml += "<label_widget label_template='text' text='Label " + std::to_string(i) + " of the window' x='" +
             std::to_string(40 + (i % 4) * 240) + "' y='" + std::to_string(40 + (i / 4) * 140) + "'/>";
    for (int i = 0; i < WindowImages; ++i)
      xml += "<image_widget image='picture' x='" + std::to_string(40 + (i % 4) * 240) + "' y='" +
             std::to_string(80 + (i / 4) * 140) + "'/>";
    xml += "</window>";
    const std::string templates =
        "<GUITemplates><label_template id='text' font='sans12'/>"
        "<window_template id='screen' background='box' tile_step_x='10' tile_step_y='10'/></GUITemplates>";
    window = new gui::CWindow();
    k47bench::LoadFromXml(*window, xml, templates);
  }
  // A null window means the XML was never loaded, so frames must not run.
  bool Ready() const { return labels.Ready() && window; }
};

void BM_WindowFrame(benchmark::State& _state) {
  // Built once on the first run and reused by later runs.
  static WindowScene scene;
  RunFrames(_state, scene, [&](graphics::CRenderer& _renderer) {
    scene.window->Update();
    scene.window->Draw(&_renderer);
  });
  // The window is null when the scene was not ready, so the counter is set only when it exists.
  if (scene.window) _state.counters["window_width"] = scene.window->GetSize().x;
}
BENCHMARK(BM_WindowFrame)->Unit(benchmark::kMillisecond);

}  // namespace

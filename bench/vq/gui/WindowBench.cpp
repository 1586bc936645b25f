// Labels and windows per frame: 50 labels of 40 characters updated and drawn (and laid out by
// their layout box) against the same texts drawn straight through the renderer's text render;
// and a window with a tiled 1024x768 background, 20 labels and 20 images. Draw calls of each.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/HiddenWindowRenderer.h"
#include "vq/core/Settings.h"
#include "vq/core/TextureDeclarationsLoader.h"
#include "vq/core/TextureManager.h"
#include "vq/graphics/FontManager.h"
#include "vq/graphics/ImageFixtures.h"
#include "vq/graphics/Renderer.h"
#include "vq/graphics/ResourceDeclarations.h"
#include "vq/gui/BaseWindow.h"
#include "vq/gui/ImageWidget.h"
#include "vq/gui/LabelWidget.h"
#include "vq/gui/WidgetFactory.h"
#include "vq/gui/Window.h"
#include "vq/misc/Utf.h"

namespace {

using namespace vq;
using misc::Rect;

constexpr u32 ScreenWidth = 1024;
constexpr u32 ScreenHeight = 768;
constexpr int Labels = 50;
constexpr int TextLength = 40;
constexpr int WindowLabels = 20;
constexpr int WindowImages = 20;

void Write(const std::string& _path, const std::string& _bytes) {
  std::ofstream(_path, std::ios::binary) << _bytes;
}

// The texture table (the font's glyphs, a box frame, a picture) and the test font, made once.
struct Resources {
  std::string folder;
  graphics::CFont* font = nullptr;

  Resources() {
    char pattern[] = "/tmp/k47bench-XXXXXX";
    folder = mkdtemp(pattern);
    Write(folder + "/box.png", k47test::SolidPng(36, 36, 60, 70, 100));
    Write(folder + "/picture.png", k47test::SolidPng(64, 32, 200, 80, 40));
    const std::string glyphs = std::string(K47_TEST_DATA_DIR) + "/fonts/sans12.png";
    Write(folder + "/resources.xml",
          "<?xml version='1.0'?><resources><surfaces><surface path='" + glyphs + "'/><surface path='" + folder +
              "/box.png'/><surface path='" + folder + "/picture.png'/></surfaces><group id='bench'>"
              "<image id='glyphs' path='" + glyphs + "'/><image id='box' path='" + folder + "/box.png'/>"
              "<image id='picture' path='" + folder + "/picture.png'/></group></resources>");
    core::CTextureDeclarationsLoader& loader = *core::CTextureDeclarationsLoader::Instance();
    if (!loader.LoadXml((folder + "/resources.xml").c_str())) return;
    core::CTextureManager::Instance()->CreateTextureInfo(&loader);
    static core::CResourceDeclarations s_Fonts;
    const std::string fonts = "<?xml version='1.0'?><fonts><font id='sans12' file='" + std::string(K47_TEST_DATA_DIR) +
                              "/fonts/sans12.xml' image='glyphs'/></fonts>";
    s_Fonts.LoadFromMemory(fonts.data(), fonts.size(), nullptr);
    core::CFontManager::Instance()->LoadResources(s_Fonts.GetFonts(), nullptr);
    font = core::CFontManager::Instance()->GetItem("sans12");
  }
  ~Resources() { std::filesystem::remove_all(folder); }
};

std::u16string LabelText(int _index) {
  std::u16string text = u"Label " + misc::Utf8ToUtf16(std::to_string(_index)) + u": the quick brown fox jumps";
  text.resize(TextLength, u'.');
  return text;
}

struct LabelScene {
  k47test::CHiddenWindowRenderer frame{ScreenWidth, ScreenHeight};
  Resources resources;
  gui::CBaseWindowPtrT root{new gui::CBaseWindow("labels")};
  std::vector<std::u16string> texts;
  std::vector<Rect<int>> rects;

  LabelScene() {
    gui::RegisterStandardWidgetTypes();
    root->SetSize(ScreenWidth, ScreenHeight);
    for (int i = 0; i < Labels; ++i) {
      texts.push_back(LabelText(i));
      gui::CLabelWidgetPtrT label(new gui::CLabelWidget(resources.font, texts.back(), "label", 0, 0));
      label->SetOffset(static_cast<float>(i % 2) * 512.0f + 8.0f, static_cast<float>(i / 2) * 30.0f + 4.0f);
      label->ResizeToFitText(true);
      root->AddWidget(label);
      rects.emplace_back(static_cast<int>(label->GetOffset().x), static_cast<int>(label->GetOffset().y),
                         static_cast<int>(label->GetSize().x), static_cast<int>(label->GetSize().y));
    }
  }
  bool Ready() const { return frame.Ready() && resources.font; }
};

LabelScene& GetLabels() {
  static LabelScene scene;
  return scene;
}

template <class Scene, class Draw>
void RunFrames(benchmark::State& _state, Scene& _scene, const Draw& _draw) {
  if (!_scene.Ready()) {
    _state.SkipWithError("no OpenGL context or no test font");
    return;
  }
  graphics::CRenderer& renderer = _scene.frame.Renderer();
  u32 drawCalls = 0;
  for (auto _ : _state) {
    renderer.BeginScene();
    _draw(renderer);
    renderer.Flush();
    drawCalls = renderer.GetRenderDevice().GetDrawCallCount();
    renderer.EndScene();
    glFinish();
  }
  _state.counters["draw_calls_per_frame"] = drawCalls;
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

struct WindowScene {
  LabelScene& labels = GetLabels();
  gui::CWindowPtrT window;

  WindowScene() {
    if (!labels.Ready()) return;
    std::string xml = "<?xml version='1.0'?><window window_template='screen' width='1024' height='768'>";
    for (int i = 0; i < WindowLabels; ++i)
      xml += "<label_widget label_template='text' text='Label " + std::to_string(i) + " of the window' x='" +
             std::to_string(40 + (i % 4) * 240) + "' y='" + std::to_string(40 + (i / 4) * 140) + "'/>";
    for (int i = 0; i < WindowImages; ++i)
      xml += "<image_widget image='picture' x='" + std::to_string(40 + (i % 4) * 240) + "' y='" +
             std::to_string(80 + (i / 4) * 140) + "'/>";
    xml += "</window>";
    const std::string templates =
        "<?xml version='1.0'?><GUITemplates><label_template id='text' font='sans12'/>"
        "<window_template id='screen' background='box' tile_step_x='10' tile_step_y='10'/></GUITemplates>";
    core::CSettingsGroup settings;
    core::CSettingsGroup guiTemplates;
    core::CSettings::ParseXml(settings, xml.data(), xml.size());
    core::CSettings::ParseXml(guiTemplates, templates.data(), templates.size());
    window = new gui::CWindow();
    window->Load(settings.GetFirstChild(), guiTemplates.GetFirstChild());
  }
  bool Ready() const { return labels.Ready() && window; }
};

void BM_WindowFrame(benchmark::State& _state) {
  static WindowScene scene;
  // RunFrames draws on the labels' renderer: one hidden window for the whole program.
  struct Adapter {
    WindowScene& scene;
    k47test::CHiddenWindowRenderer& frame;
    bool Ready() const { return scene.Ready(); }
  } adapter{scene, scene.labels.frame};
  RunFrames(_state, adapter, [&](graphics::CRenderer& _renderer) {
    scene.window->Update();
    scene.window->Draw(&_renderer);
  });
  if (scene.window) _state.counters["window_width"] = scene.window->GetSize().x;
}
BENCHMARK(BM_WindowFrame)->Unit(benchmark::kMillisecond);

}  // namespace

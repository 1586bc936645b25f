// What the GUI benchmarks of this program share: one hidden 1024x768 window with its
// renderer, the texture table (built once per process) with the committed font's glyphs, a
// box frame and a picture, the font itself, and frames drawn, presented and finished.
#pragma once
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/HiddenWindowRenderer.h"
#include "vq/core/Settings.h"
#include "vq/core/TextureDeclarationsLoader.h"
#include "vq/core/TextureManager.h"
#include "vq/graphics/FontManager.h"
#include "vq/graphics/ImageFixtures.h"
#include "vq/graphics/ResourceDeclarations.h"
#include "vq/gui/BaseWidget.h"

namespace k47bench {

constexpr vq::u32 ScreenWidth = 1024;
constexpr vq::u32 ScreenHeight = 768;

struct GuiResources {
  k47test::CHiddenWindowRenderer frame{ScreenWidth, ScreenHeight};
  std::string folder;
  vq::graphics::CFont* font = nullptr;

  GuiResources() {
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
    vq::core::CTextureDeclarationsLoader& loader = *vq::core::CTextureDeclarationsLoader::Instance();
    if (!loader.LoadXml((folder + "/resources.xml").c_str())) return;
    vq::core::CTextureManager::Instance()->CreateTextureInfo(&loader);
    static vq::core::CResourceDeclarations s_Fonts;
    const std::string fonts = "<?xml version='1.0'?><fonts><font id='sans12' file='" +
                              std::string(K47_TEST_DATA_DIR) + "/fonts/sans12.xml' image='glyphs'/></fonts>";
    s_Fonts.LoadFromMemory(fonts.data(), fonts.size(), nullptr);
    vq::core::CFontManager::Instance()->LoadResources(s_Fonts.GetFonts(), nullptr);
    font = vq::core::CFontManager::Instance()->GetItem("sans12");
  }
  ~GuiResources() { std::filesystem::remove_all(folder); }
  bool Ready() const { return frame.Ready() && font; }

 private:
  static void Write(const std::string& _path, const std::string& _bytes) {
    std::ofstream(_path, std::ios::binary) << _bytes;
  }
};

inline GuiResources& GetGuiResources() {
  static GuiResources s_Resources;
  return s_Resources;
}

// Loads a widget (or window) from the XML text of its element, with the GUI templates from the
// text of a "GUITemplates" element.
inline void LoadFromXml(vq::gui::CBaseWidget& _widget, const std::string& _element, const std::string& _templates) {
  vq::core::CSettingsGroup settings;
  vq::core::CSettingsGroup guiTemplates;
  const std::string xml = "<?xml version='1.0'?>" + _element;
  const std::string templates = "<?xml version='1.0'?>" + _templates;
  vq::core::CSettings::ParseXml(settings, xml.data(), xml.size());
  vq::core::CSettings::ParseXml(guiTemplates, templates.data(), templates.size());
  _widget.Load(settings.GetFirstChild(), guiTemplates.GetFirstChild());
}

// Frames of what _draw puts on the shared renderer, each presented and finished by the GL;
// skipped when the scene (anything with Ready()) is not.
template <class Scene, class Draw>
void RunFrames(benchmark::State& _state, const Scene& _scene, const Draw& _draw) {
  if (!_scene.Ready()) {
    _state.SkipWithError("no OpenGL context or no test font");
    return;
  }
  k47test::CHiddenWindowRenderer& frame = GetGuiResources().frame;
  vq::u32 drawCalls = 0;
  for (auto _ : _state) drawCalls = frame.DrawFrame(_draw);
  _state.counters["draw_calls_per_frame"] = drawCalls;
}

}  // namespace k47bench

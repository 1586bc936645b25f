// Laying out, drawing (up to the device) and measuring a 2,000-character paragraph with a
// font made by k47_fontgen (DejaVu Sans, 12 pixels, with kerning).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "vq/core/TextureManager.h"
#include "vq/graphics/D3D9.h"
#include "vq/graphics/FontData.h"
#include "vq/graphics/PngImage.h"
#include "vq/graphics/Renderer.h"
#include "vq/graphics/TextRender.h"
#include "vq/graphics/Texture.h"
#include "vq/graphics/gl/GlDeviceFactory.h"

using vq::graphics::CTextRender;
using TextBox = vq::misc::Rect<int>;
using vq::graphics::TextFlags;

namespace {

// Counts what would reach the device: draw calls and vertices.
class CCountingCanvas : public vq::graphics::CTextCanvas {
 public:
  // Reports a default colour and claims that every font has a glyph texture, so the layout code
  // can run with no device behind it.
  vq::graphics::Color GetCurrentColor() const override { return vq::graphics::Color(); }
  bool HasGlyphTexture(const vq::graphics::CFont&) const override { return true; }
  // Each primitive counts as one call; only glyph batches add vertices.
  void FillRect(float, float, float, float, const vq::graphics::Color&) override { ++m_Calls; }
  void DrawLine(float, float, float, float, const vq::graphics::Color&) override { ++m_Calls; }
  void DrawGlyphs(const vq::graphics::CFont&, const std::vector<vq::graphics::TextVertex>& _v) override {
    ++m_Calls;
    m_Vertices += _v.size();
  }
  // These totals run across all iterations, and the benchmark divides them by the iteration count.
  std::size_t m_Calls = 0;
  std::size_t m_Vertices = 0;
};

struct Fixture {
  std::vector<vq::u8> block;
  vq::graphics::CFont font;
  std::u16string text;
  Fixture() {
    // Reads the whole file into block. A short read empties the block, and a missing file leaves
    // it empty.
    if (std::FILE* f = std::fopen(K47_TEST_DATA_DIR "/fonts/sans12.xml.bindump", "rb")) {
      std::fseek(f, 0, SEEK_END);
      block.resize(std::size_t(std::ftell(f)));
      std::fseek(f, 0, SEEK_SET);
      if (std::fread(block.data(), 1, block.size(), f) != block.size()) block.clear();
      std::fclose(f);
    }
    // The font is given a pointer into block only when the block passes CheckFontData; every
    // benchmark checks GetData before it runs.
    if (vq::graphics::CheckFontData(block.data(), block.size(), nullptr))
      font.SetData(reinterpret_cast<const vq::graphics::FontData*>(block.data()));
    // Eleven words, some of them non-ASCII, each ending in a space so that word breaking has
    // places to wrap.
    const std::u16string words[] = {u"Lorem ", u"ipsum ", u"dolor ", u"sit ", u"amet, ",
                                    u"\u0441\u044A\u0435\u0448\u044C ", u"\u0436\u0435 ",
                                    u"\u0435\u0449\u0451 ", u"AVATAR. ", u"Tout ", u"\u00E9t\u00E9 "};
    // Appends the words in turn until there are at least 2,000 code units, then cuts to exactly
    // 2,000, which can split the last word.
    for (std::size_t i = 0; text.size() < 2000; ++i) text += words[i % std::size(words)];
    text.resize(2000);
  }
};

const Fixture& GetFixture() {
  // Built once and never modified, so block, which the font points into, stays valid for the
  // process.
  static const Fixture s_Fixture;
  return s_Fixture;
}

// A box of 600 by 800 pixels at the origin; the hit test aims at its last pixel, (599, 799).
const TextBox kBox(0, 0, 600, 800);
// Word wrap with justification, used for drawing and for hit testing; measuring passes 0 instead.
const vq::u32 kFlags = TextFlags::TextWordBreak | TextFlags::TextJustify;

void BM_LayOutAndDrawParagraph(benchmark::State& _state) {
  const Fixture& f = GetFixture();
  if (!f.font.GetData()) return _state.SkipWithError("font fixture missing");
  CTextRender render;
  CCountingCanvas canvas;
  for (auto _ : _state) {
    render.RenderText(canvas, f.font, f.text.c_str(), kBox, kFlags, 0, {}, -1, -1);
  }
  // Per-paragraph averages computed from the canvas totals.
  _state.counters["draw_calls_per_text"] = double(canvas.m_Calls) / double(_state.iterations());
  _state.counters["vertices_per_text"] = double(canvas.m_Vertices) / double(_state.iterations());
}
BENCHMARK(BM_LayOutAndDrawParagraph);

void BM_MeasureParagraph(benchmark::State& _state) {
  const Fixture& f = GetFixture();
  if (!f.font.GetData()) return _state.SkipWithError("font fixture missing");
  CTextRender render;
  for (auto _ : _state) {
    vq::s32 w = 0, h = 0;
    // The flags are 0 here, unlike in the drawing and hit-test runs.
    render.GetTextSize(f.font, f.text.c_str(), kBox, 0, 0, w, h);
    benchmark::DoNotOptimize(w);
  }
}
BENCHMARK(BM_MeasureParagraph);

void BM_StringWidthOfParagraph(benchmark::State& _state) {
  const Fixture& f = GetFixture();
  if (!f.font.GetData()) return _state.SkipWithError("font fixture missing");
  for (auto _ : _state) benchmark::DoNotOptimize(f.font.GetStringWidth(f.text));
}
BENCHMARK(BM_StringWidthOfParagraph);

void BM_HitTestLastCharacterOfParagraph(benchmark::State& _state) {
  const Fixture& f = GetFixture();
  if (!f.font.GetData()) return _state.SkipWithError("font fixture missing");
  CTextRender render;
  for (auto _ : _state) {
    vq::s32 index = -1;
    bool left = false, upper = false;
    // Aims at the box's bottom-right pixel and takes the character index returned there.
    render.HitTest(f.font, f.text.c_str(), kBox, kFlags, 0, 599, 799, false, index, left, upper);
    benchmark::DoNotOptimize(index);
  }
}
BENCHMARK(BM_HitTestLastCharacterOfParagraph);

// The renderer on a hidden OpenGL window (run with SDL_VIDEODRIVER=offscreen when headless),
// with the glyph texture uploaded; null when no OpenGL 3.3 context can be made.
struct GlScene {
  void* window = nullptr;
  std::unique_ptr<vq::graphics::CRenderer> renderer;
  std::unique_ptr<vq::graphics::CTexture> texture;
  vq::graphics::CFont font;
  GlScene() {
    const Fixture& f = GetFixture();
    k47test::Image glyphs;
    window = vq::graphics::gl::CreateHiddenWindow(640, 480);
    // Leaves renderer null when the window, the font or the PNG is missing, and the OpenGL
    // benchmark checks exactly that to decide whether to skip.
    if (!window || !f.font.GetData() || !k47test::ReadPng(K47_TEST_DATA_DIR "/fonts/sans12.png", glyphs)) return;
    renderer = std::make_unique<vq::graphics::CRenderer>();
    vq::graphics::RendererLinks links;
    // Captures this; the scene is a function-local static, so the pointer stays valid for the life
    // of the process.
    links.MainWindow = [this] { return window; };
    // Reports the fixed 640x480 the window was created with.
    links.ClientSize = [](vq::u32& _w, vq::u32& _h) {
      _w = 640;
      _h = 480;
      return true;
    };
    renderer->SetLinks(links);
    renderer->SetSourceResolution(640, 480);
    vq::graphics::CSurface* surface = nullptr;
    if (renderer->InitWindow(false, true, 640, 480))
      surface = vq::core::CTextureManager::Instance()->CreateSurface(vq::u16(glyphs.Width),
                                                                     vq::u16(glyphs.Height));
    // Without a surface holding the glyph pixels the renderer is dropped, so a non-null renderer
    // means everything is ready.
    if (!surface || !surface->SetBits(glyphs.Pixels.data())) {
      renderer.reset();
      return;
    }
    texture = std::make_unique<vq::graphics::CTexture>(surface);
    // A copy of the fixture font that is given the texture, so the counting benchmarks keep using
    // the untextured original.
    font = f.font;
    font.m_Texture = texture.get();
  }
};

GlScene& GetGlScene() {
  static GlScene s_Scene;
  return s_Scene;
}

void BM_LayOutAndDrawParagraphOnOpenGL(benchmark::State& _state) {
  const Fixture& f = GetFixture();
  GlScene& scene = GetGlScene();
  if (!scene.renderer) return _state.SkipWithError("no OpenGL context or font fixture");
  CTextRender render;
  vq::graphics::CRenderDevice& device = scene.renderer->GetRenderDevice();
  vq::u32 calls = 0;
  for (auto _ : _state) {
    scene.renderer->BeginScene();
    // Counts only the calls made for this text, as the difference in the count across RenderText
    // and Flush.
    const vq::u32 before = device.GetDrawCallCount();
    render.RenderText(*scene.renderer, scene.renderer->GetState(), scene.font, f.text.c_str(), kBox,
                      kFlags, 0, vq::graphics::Color(), vq::graphics::Color(0u), vq::graphics::Color(),
                      vq::graphics::Color(0u), -1, -1);
    // Flush draws whatever is still queued, so its calls are in the count before the count is
    // read.
    device.Flush();
    calls += device.GetDrawCallCount() - before;
    scene.renderer->EndScene();
  }
  _state.counters["draw_calls_per_text"] = double(calls) / double(_state.iterations());
}
BENCHMARK(BM_LayOutAndDrawParagraphOnOpenGL)->Unit(benchmark::kMicrosecond);

}  // namespace

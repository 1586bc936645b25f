// Paragraphs drawn on OpenGL through the renderer with a font made by k47_fontgen, one box
// per alignment, compared with an expected image; and what reaches the device per text.
#include <gtest/gtest.h>

#include <cstring>

#include "HiddenWindow.h"
#include "PngImage.h"
#include "support/TestSupport.h"
#include "vq/core/TextureManager.h"
#include "vq/graphics/D3D9.h"
#include "vq/graphics/Renderer.h"
#include "vq/graphics/TextRender.h"
#include "vq/graphics/Texture.h"
#include "vq/graphics/gl/GlDeviceFactory.h"
#include "vq/misc/Geometry.h"

namespace {

using namespace k47test;
using namespace vq;
using namespace vq::graphics;
using misc::Rect;

// Captured frames are row-major, so pixel (x, y) is at y * WindowWidth + x.
constexpr u32 WindowWidth = 320;
constexpr u32 WindowHeight = 200;

// The text mixes Latin and Cyrillic words, so both sets of glyphs in the generated font are used.
const char16_t kParagraph[] =
    u"Lorem ipsum dolor sit amet, AVATAR. \u0421\u044A\u0435\u0448\u044C \u0436\u0435 "
    u"\u0435\u0449\u0451 \u044D\u0442\u0438\u0445 \u043C\u044F\u0433\u043A\u0438\u0445 "
    u"\u0431\u0443\u043B\u043E\u043A!";

// Each test gets an open renderer and a font whose glyphs come from a PNG loaded into a
// texture-manager surface.
class TextRenderImageTest : public k47test::HiddenWindowSuite<WindowWidth, WindowHeight> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(OpenRenderer(*m_Renderer));

    const std::string dump = ReadFile(DataPath("fonts/sans12.xml.bindump"));
    // The bytes are copied into u32 words so the block is 4-byte aligned before it is read as
    // FontData; size / 4 + 1 words always hold every byte. The font keeps a pointer into m_Block,
    // which is declared before m_Font and so outlives it.
    m_Block.resize(dump.size() / 4 + 1);
    std::memcpy(m_Block.data(), dump.data(), dump.size());
    ASSERT_TRUE(CheckFontData(m_Block.data(), dump.size(), nullptr));
    m_Font.SetData(reinterpret_cast<const FontData*>(m_Block.data()));
    Image glyphs;
    ASSERT_TRUE(ReadPng(DataPath("fonts/sans12.png"), glyphs));
    // The PNG's width and height are narrowed to u16 for the surface.
    m_Surface = core::CTextureManager::Instance()->CreateSurface(u16(glyphs.Width), u16(glyphs.Height));
    ASSERT_NE(m_Surface, nullptr);
    ASSERT_TRUE(m_Surface->SetBits(glyphs.Pixels.data()));
    // m_Font.m_Texture is only a pointer; the CTexture it points to is owned by m_Texture.
    m_Texture = std::make_unique<CTexture>(m_Surface);
    m_Font.m_Texture = m_Texture.get();
  }
  // A rectangle 1 pixel larger on every side is filled behind the box, so the box's edges show in
  // the image. The selection colour defaults to zero and the range to -1, -1, so nothing is
  // selected.
  bool Draw(const Rect<int>& _box, u32 _flags, const Color& _selection = Color(0u), s32 _first = -1,
            s32 _last = -1) {
    m_Renderer->RenderRect(Rect<float>(_box.X - 1, _box.Y - 1, _box.Width + 2, _box.Height + 2),
                           Color(0xFF506070u));
    return m_TextRender.RenderText(*m_Renderer, m_Renderer->GetState(), m_Font, kParagraph, _box,
                                   _flags, 0, Color(), Color(0u), Color(0xFFFFE040u), _selection,
                                   _first, _last);
  }

  std::unique_ptr<CRenderer> m_Renderer = std::make_unique<CRenderer>();
  std::vector<u32> m_Block;
  CFont m_Font;
  CSurface* m_Surface = nullptr;
  std::unique_ptr<CTexture> m_Texture;
  CTextRender m_TextRender;
};

// The four 146 x 88 boxes fill the quarters of the 320 x 200 window. An empty string from
// CompareWithExpected means the frame matched the expected image. The frame is captured before
// EndScene.
TEST_F(TextRenderImageTest, ParagraphsInEachAlignmentMatchTheExpectedImage) {
  m_Renderer->Clear(Color(0xFF202838u));
  const u32 wrap = TextFlags::TextWordBreak;
  EXPECT_TRUE(Draw(Rect<int>(6, 6, 146, 88), wrap | TextFlags::TextUnderline));
  EXPECT_TRUE(Draw(Rect<int>(168, 6, 146, 88), wrap | TextFlags::TextAlignCenterH |
                                                 TextFlags::TextAlignCenterV));
  EXPECT_TRUE(Draw(Rect<int>(6, 106, 146, 88), wrap | TextFlags::TextAlignRight |
                                                   TextFlags::TextAlignBottom,
                   Color(0xFF3050C0u), 12, 40));
  EXPECT_TRUE(Draw(Rect<int>(168, 106, 146, 88), wrap | TextFlags::TextJustify |
                                                     TextFlags::TextStrikethrough));
  const Image frame = Capture(*m_Renderer);
  EXPECT_EQ(CompareWithExpected(frame, DataPath("fonts/text_alignments.png"), 8), "");
  m_Renderer->EndScene();
}

// Flushing before reading the count keeps earlier pending work out of it. Flushing again
// afterwards submits the text's batch, so the difference counts exactly that text's draw calls.
TEST_F(TextRenderImageTest, TheGlyphsOfATextReachTheDeviceInOneDrawCall) {
  CRenderDevice& device = m_Renderer->GetRenderDevice();
  device.Flush();
  const u32 before = device.GetDrawCallCount();
  EXPECT_TRUE(m_TextRender.RenderText(*m_Renderer, m_Renderer->GetState(), m_Font, kParagraph,
                                      Rect<int>(0, 0, 300, 190), TextFlags::TextWordBreak, 0, Color(),
                                      Color(0u), Color(), Color(0u), -1, -1));
  device.Flush();
  EXPECT_EQ(device.GetDrawCallCount() - before, 1u);
  m_Renderer->EndScene();
}

// With no glyph texture, only the underline should appear on the black frame.
TEST_F(TextRenderImageTest, AFontWithoutTextureDrawsOnlyItsLines) {
  k47test::AssertionRecorder asserts;
  m_Renderer->Clear(Color(0xFF000000u));
  m_Font.m_Texture = nullptr;
  EXPECT_TRUE(m_TextRender.RenderText(*m_Renderer, m_Renderer->GetState(), m_Font, u"Hello", Rect<int>(10, 10, 100, 40),
                                      TextFlags::TextUnderline, 0, Color(), Color(0u), Color(), Color(0u), -1, -1));
  const Image frame = Capture(*m_Renderer);
  // The underline row is the box top, 10, plus the font's baseline plus 8. Pixel x 20 lies on the
  // underline, and four rows above it at x 12 is where a glyph would have left ink.
  const u32 underlineY = 10 + vq::u32(m_Font.m_Baseline) + 8;
  EXPECT_EQ(frame.Pixels[underlineY * WindowWidth + 20], 0xFFFFFFFFu);
  EXPECT_EQ(frame.Pixels[(underlineY - 4) * WindowWidth + 12], 0xFF000000u);  // no glyph ink
  EXPECT_TRUE(asserts.Saw("SurfacePtr"));
  m_Renderer->EndScene();
}

}  // namespace

// Drawing text through a recording canvas: glyph quads and their colours, selection runs,
// line backgrounds, underline and strike-through, and a font without a glyph texture.
#include <gtest/gtest.h>

#include "support/TestSupport.h"
#include "vq/graphics/FontTestFonts.h"
#include "vq/graphics/RecordingTextCanvas.h"
#include "vq/graphics/TextRender.h"

using vq::graphics::CTextRender;
using TextBox = vq::misc::Rect<int>;
using vq::graphics::TextFlags;

namespace {

class TextDraw : public ::testing::Test {
 protected:
  bool Draw(const char16_t* _text, vq::u32 _flags, const CTextRender::Colors& _colors,
            vq::s32 _first = -1, vq::s32 _last = -1) {
    return m_Render.RenderText(m_Canvas, m_Mono->font, _text, TextBox{100, 50, 200, 100}, _flags, 0,
                               _colors, _first, _last);
  }
  std::unique_ptr<k47test::TestFont> m_Mono = k47test::MakeMonoFont();
  CTextRender m_Render;
  k47test::CRecordingTextCanvas m_Canvas;
};

}  // namespace

// Each glyph is six vertices, so "ab" gives 12, and 'b' is vertices 6 to 11. 'b' starts at 100 +
// 10 = 110, ends at 120, and spans y 50 to 70.
TEST_F(TextDraw, GlyphQuadsAreTwoTrianglesWithTheGlyphsTextureCorners) {
  ASSERT_TRUE(Draw(u"ab", 0, {}));
  ASSERT_EQ(m_Canvas.m_GlyphCalls, 1);  // one call for the whole text
  ASSERT_EQ(m_Canvas.m_Vertices.size(), 12u);
  const vq::graphics::FontGlyph* b = m_Mono->font.FindGlyph(u'b');
  const auto& v = m_Canvas.m_Vertices;
  // top-left, top-right, bottom-left, bottom-left, top-right, bottom-right
  const float xs[] = {110, 120, 110, 110, 120, 120};
  const float ys[] = {50, 50, 70, 70, 50, 70};
  const float us[] = {b->U1, b->U2, b->U1, b->U1, b->U2, b->U2};
  const float vs[] = {b->V1, b->V1, b->V2, b->V2, b->V1, b->V2};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(v[6 + i].x, xs[i]) << i;
    EXPECT_EQ(v[6 + i].y, ys[i]) << i;
    EXPECT_EQ(v[6 + i].u, us[i]) << i;
    EXPECT_EQ(v[6 + i].v, vs[i]) << i;
  }
}

TEST_F(TextDraw, ColoursMultiplyTextStateAndFont) {
  m_Mono->font.m_Color = 0xFF808080;
  m_Canvas.m_CurrentColor = 0x80FFFFFF;
  CTextRender::Colors colors;
  colors.text = 0xFFFF0000;
  colors.selectedText = 0xFF00FF00;
  ASSERT_TRUE(Draw(u"abc", 0, colors, 1, 1));
  ASSERT_EQ(m_Canvas.m_Vertices.size(), 18u);
  // text (255, 0, 0, 255) x state (255, 255, 255, 128) x font (128, 128, 128, 255)
  EXPECT_EQ(m_Canvas.m_Vertices[0].color, 0x80800000u);
  EXPECT_EQ(m_Canvas.m_Vertices[6].color, 0x80008000u);   // the selected one
  EXPECT_EQ(m_Canvas.m_Vertices[12].color, 0x80800000u);
}

// The selection range includes both ends. Over "ab\ncd", 1..3 gives 'b' at x 110, 10 wide, on the
// first line and 'c' at x 100 on the second; the line feed adds no width. A selection colour of
// zero draws no rectangle even when a range is given.
TEST_F(TextDraw, SelectionIsOneRectanglePerRunOnEachLine) {
  struct Case {
    const char* name;
    const char16_t* text;
    vq::u32 selectionColor;
    vq::s32 first, last;
    std::vector<k47test::RecordedRect> rects;
  };
  const vq::u32 blue = 0xFF0000FF;
  const Case cases[] = {
      {"no selection colour, no selection", u"abcd", 0, 1, 2, {}},
      {"inside one line", u"abcd", blue, 1, 2, {{110, 50, 20, 20, blue}}},
      {"over a line feed", u"ab\ncd", blue, 1, 3, {{110, 50, 10, 20, blue}, {100, 70, 10, 20, blue}}},
      {"nothing selected", u"abcd", blue, -1, -1, {}},
      {"a reversed range selects nothing", u"abcd", blue, 2, 1, {}},
  };
  // Each case gets a fresh canvas so that rectangles do not pile up from earlier cases.
  for (const Case& c : cases) {
    k47test::CRecordingTextCanvas canvas;
    CTextRender::Colors colors;
    colors.selection = c.selectionColor;
    ASSERT_TRUE(m_Render.RenderText(canvas, m_Mono->font, c.text, TextBox{100, 50, 200, 100}, 0, 0,
                                    colors, c.first, c.last));
    ASSERT_EQ(canvas.m_Rects.size(), c.rects.size()) << c.name;
    for (std::size_t i = 0; i < c.rects.size(); ++i) {
      EXPECT_EQ(canvas.m_Rects[i].x, c.rects[i].x) << c.name;
      EXPECT_EQ(canvas.m_Rects[i].y, c.rects[i].y) << c.name;
      EXPECT_EQ(canvas.m_Rects[i].width, c.rects[i].width) << c.name;
      EXPECT_EQ(canvas.m_Rects[i].height, c.rects[i].height) << c.name;
      EXPECT_EQ(canvas.m_Rects[i].color, c.selectionColor) << c.name;
    }
  }
}

// Right alignment puts "abc", 30 wide, at 100 + 200 - 30 = 270. Its background rectangle covers
// only the text, not the whole box. The second line's rectangle starts at y 70 and is 20 tall.
TEST_F(TextDraw, LineBackgroundsUnderlineAndStrikethroughFollowEachLine) {
  CTextRender::Colors colors;
  colors.text = 0xFF112233;
  colors.lineBackground = 0x80000000;
  ASSERT_TRUE(Draw(u"abc\nd", TextFlags::TextAlignRight | TextFlags::TextUnderline |
                                  TextFlags::TextStrikethrough,
                   colors));
  ASSERT_EQ(m_Canvas.m_Rects.size(), 2u);
  EXPECT_EQ(m_Canvas.m_Rects[0].x, 100 + 170);
  EXPECT_EQ(m_Canvas.m_Rects[0].width, 30);
  EXPECT_EQ(m_Canvas.m_Rects[1].y, 70);
  EXPECT_EQ(m_Canvas.m_Rects[1].height, 20);
  // Baseline 16: underline 8 below it, strike-through a third of it lower, 30 pixels longer.
  ASSERT_EQ(m_Canvas.m_Lines.size(), 4u);
  const k47test::RecordedLine& under = m_Canvas.m_Lines[0];
  const k47test::RecordedLine& strike = m_Canvas.m_Lines[1];
  EXPECT_EQ(under.y1, 50 + 16 + 8);
  EXPECT_EQ(under.x1, 270);
  EXPECT_EQ(under.x2, 300);
  EXPECT_EQ(strike.y1, 50 + 16 + 5);
  EXPECT_EQ(strike.x2, 270 + 30 + 30);
  EXPECT_EQ(m_Canvas.m_Lines[2].y1, 70 + 16 + 8);
  // The lines take the text colour.
  EXPECT_EQ(under.color, colors.text.ToARGB());
}

// The recorder notes the failed "SurfacePtr" assertion without stopping the draw. The selection
// rectangle for 'a' and the underline are still drawn, and RenderText still reports success.
TEST_F(TextDraw, WithoutAGlyphTextureOnlyTheGlyphsAreMissing) {
  k47test::AssertionRecorder asserts;
  m_Canvas.m_HasTexture = false;
  CTextRender::Colors colors;
  colors.selection = 0xFF0000FF;
  ASSERT_TRUE(Draw(u"ab", TextFlags::TextUnderline, colors, 0, 0));
  EXPECT_EQ(m_Canvas.m_GlyphCalls, 0);
  EXPECT_EQ(m_Canvas.m_Rects.size(), 1u);
  EXPECT_EQ(m_Canvas.m_Lines.size(), 1u);
  EXPECT_TRUE(asserts.Saw("SurfacePtr"));
}

// Neither a line background nor an underline is drawn when there are no characters.
TEST_F(TextDraw, EmptyTextDrawsNothing) {
  CTextRender::Colors colors;
  colors.lineBackground = 0xFF000000;
  ASSERT_TRUE(Draw(u"", TextFlags::TextUnderline | TextFlags::TextAlignBottom, colors));
  EXPECT_EQ(m_Canvas.m_GlyphCalls, 0);
  EXPECT_TRUE(m_Canvas.m_Rects.empty());
  EXPECT_TRUE(m_Canvas.m_Lines.empty());
}

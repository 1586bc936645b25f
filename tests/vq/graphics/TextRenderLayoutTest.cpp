// Text layout without a device: line breaks, alignment, justification, measuring, character
// rectangles and hit testing, checked as tables of cases over a font of 10-pixel glyphs.
#include <gtest/gtest.h>

#include <string>

#include "support/TestSupport.h"
#include "vq/graphics/FontTestFonts.h"
#include "vq/graphics/RecordingTextCanvas.h"
#include "vq/graphics/TextRender.h"
#include "vq/misc/Utf.h"

using vq::graphics::CTextRender;
using TextBox = vq::misc::Rect<int>;
using vq::graphics::TextFlags;

namespace {

struct PlacedChar {
  vq::s32 x, y;
};

// Where each character with a glyph (line feeds included) was drawn, from the glyph quads:
// a quad's left edge is the pen position less the left padding, which the test font lacks.
std::vector<PlacedChar> Placed(const k47test::CRecordingTextCanvas& _canvas) {
  // Only whole quads are read, and each one contributes its first vertex, the top-left corner.
  std::vector<PlacedChar> placed;
  for (std::size_t i = 0; i + 5 < _canvas.m_Vertices.size(); i += 6)
    placed.push_back({vq::s32(_canvas.m_Vertices[i].x), vq::s32(_canvas.m_Vertices[i].y)});
  return placed;
}

// "x,y:chars" for every line, lines joined by '|': the x and y of the line's first drawn
// character and what was drawn on it. Characters without a glyph are not drawn.
std::string Describe(const std::u16string& _text, const std::vector<PlacedChar>& _placed,
                     const vq::graphics::CFont& _font) {
  // Walks the text and the quads together. Characters without a glyph drew no quad, so they are
  // skipped. A line feed uses up its quad but prints nothing. A new "x,y:" segment starts whenever
  // the drawn y changes, so "ab\ncd" becomes "0,0:ab|0,20:cd".
  std::string out;
  std::size_t next = 0;
  vq::s32 lineY = -1;
  for (char16_t c : _text) {
    if (!_font.FindGlyph(c)) continue;
    // Marks that fewer quads were drawn than the text's characters with glyphs need.
    if (next >= _placed.size()) return out + "<missing>";
    const PlacedChar& p = _placed[next++];
    if (c == u'\n') continue;
    if (p.y != lineY) {
      if (!out.empty()) out += '|';
      out += std::to_string(p.x) + "," + std::to_string(p.y) + ":";
      lineY = p.y;
    }
    out += vq::misc::Utf16ToUtf8(std::u16string(1, c));
  }
  return out;
}

// The mono font's glyphs are 10 pixels wide and its lines are 20 tall, so expected positions are
// multiples of those.
class TextLayout : public ::testing::Test {
 protected:
  std::unique_ptr<k47test::TestFont> m_Mono = k47test::MakeMonoFont();
  const vq::graphics::CFont& Font() const { return m_Mono->font; }
  CTextRender m_Render;
};

}  // namespace

TEST_F(TextLayout, LinesAndPositions) {
  struct Case {
    const char* name;
    std::u16string text;
    vq::s32 width, height;
    vq::u32 flags;
    const char* expected;
  };
  const vq::u32 wrap = TextFlags::TextWordBreak;
  // Traced cases: at width 55, "hello" ends at 50 and the space starting at 50 still fits, so it
  // stays on the first line. At width 35, 'd' starts at 30 and stays, while 'e' at 40 moves down.
  // Centring "abc" in 100 gives (100 - 30) / 2 = 35, and in 101 gives 71 / 2, truncated to 35.
  // Bottom alignment of "abc\n" counts two lines, so "abc" sits at 100 - 40 = 60. Four lines, 80
  // tall, do not fit in 50, so they start at the top. In the case "wrapped and centred both ways",
  // the first line is centred on "aa bb" without its trailing space: (60 - 50) / 2 = 5. The two
  // lines together are centred at (100 - 40) / 2 = 30. In "AVA", kerning pulls 'V' 3 pixels left.
  const Case cases[] = {
      {"one line", u"abc", 100, 100, 0, "0,0:abc"},
      {"line feed", u"ab\ncd", 100, 100, 0, "0,0:ab|0,20:cd"},
      {"a trailing line feed adds no line", u"a\n", 100, 100, 0, "0,0:a"},
      {"no wrapping without the flag", u"hello world", 80, 100, 0, "0,0:hello world"},
      {"the space ends the first line", u"hello world", 80, 100, wrap, "0,0:hello |0,20:world"},
      {"stopping on the space itself", u"hello world", 55, 100, wrap, "0,0:hello |0,20:world"},
      {"a word longer than the line is cut", u"abcdefghij", 35, 100, wrap,
       "0,0:abcd|0,20:efgh|0,40:ij"},
      {"zero width: one character a line", u"ab cd", 0, 100, wrap,
       "0,0:a|0,20:b|0,40: |0,60:c|0,80:d"},
      {"negative width never wraps", u"ab cd", -5, 100, wrap, "0,0:ab cd"},
      {"centred", u"abc", 100, 100, TextFlags::TextAlignCenterH, "35,0:abc"},
      {"centred, odd room truncates", u"abc", 101, 100, TextFlags::TextAlignCenterH, "35,0:abc"},
      {"right", u"abc\nde", 100, 100, TextFlags::TextAlignRight, "70,0:abc|80,20:de"},
      {"wider than the box stays at the left", u"abcdef", 40, 100, TextFlags::TextAlignRight,
       "0,0:abcdef"},
      {"centred vertically", u"abc", 100, 100, TextFlags::TextAlignCenterV, "0,40:abc"},
      {"bottom", u"abc\ndef", 100, 100, TextFlags::TextAlignBottom, "0,60:abc|0,80:def"},
      {"bottom counts the empty end after a line feed", u"abc\n", 100, 100,
       TextFlags::TextAlignBottom, "0,60:abc"},
      {"too tall to centre starts at the top", u"a\nb\nc\nd", 100, 50,
       TextFlags::TextAlignCenterV, "0,0:a|0,20:b|0,40:c|0,60:d"},
      {"wrapped and centred both ways", u"aa bb cc", 60, 100,
       wrap | TextFlags::TextAlignCenterH | TextFlags::TextAlignCenterV, "5,30:aa bb |20,50:cc"},
      {"measuring ignores alignment and wrapping", u"hello world", 80, 100,
       TextFlags::TextMeasure | TextFlags::TextAlignRight | wrap, "0,0:hello world"},
      {"Cyrillic wraps at its space", u"\u043F\u0440\u0438\u0432\u0435\u0442 \u043C\u0438\u0440",
       80, 100, wrap, "0,0:\u043F\u0440\u0438\u0432\u0435\u0442 |0,20:\u043C\u0438\u0440"},
      {"a no-break space does not break", u"ab\u00A0cd ef", 45, 100, wrap, "0,0:abcd |0,20:ef"},
      {"ideographic space breaks", u"ab\u3000cd", 35, 100, wrap, "0,0:ab|0,20:cd"},
      {"characters without a glyph take no room", u"a?b", 100, 100, 0, "0,0:ab"},
      {"lone surrogates take no room", std::u16string{u'a', 0xDC00, 0xD800, u'b'}, 100, 100, 0, "0,0:ab"},
      {"kerning moves the pen", u"AVA", 100, 100, 0, "0,0:AVA"},
  };
  // Each case draws into a new canvas so that quads from different cases are never mixed.
  for (const Case& c : cases) {
    k47test::CRecordingTextCanvas canvas;
    ASSERT_TRUE(m_Render.RenderText(canvas, Font(), c.text.c_str(), TextBox{0, 0, c.width, c.height},
                                    c.flags, 0, {}, -1, -1))
        << c.name;
    EXPECT_EQ(Describe(c.text, Placed(canvas), Font()), c.expected) << c.name;
  }
}

TEST_F(TextLayout, PenPositionsWithinALine) {
  struct Case {
    const char* name;
    std::u16string text;
    vq::u32 flags;
    std::vector<vq::s32> xs;
  };
  const vq::u32 justify = TextFlags::TextJustify;
  const Case cases[] = {
      {"kerning of V after A", u"AVA", 0, {0, 7, 17}},
      {"three words spread to the width", u"aa bb cc", justify, {0, 10, 20, 40, 50, 60, 80, 90}},
      {"two words are not spread", u"aa bb", justify, {0, 10, 20, 30, 40}},
      {"a line wider than the box gets no negative gap", u"aaaa bbbb cccc", justify,
       {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130}},
  };
  for (const Case& c : cases) {
    k47test::CRecordingTextCanvas canvas;
    ASSERT_TRUE(m_Render.RenderText(canvas, Font(), c.text.c_str(), TextBox{0, 0, 100, 100},
                                    c.flags, 0, {}, -1, -1));
    std::vector<vq::s32> xs;
    for (const PlacedChar& p : Placed(canvas)) xs.push_back(p.x);
    EXPECT_EQ(xs, c.xs) << c.name;
  }
}

TEST_F(TextLayout, SymbolGapAndLineGapMoveThePen) {
  // A symbol gap of 3 moves 'b' from 10 to 13, and a line gap of 5 moves the second line from 20
  // to 25.
  auto spaced = k47test::MakeMonoFont(/*symbolGap*/ 3, /*lineGap*/ 5);
  k47test::CRecordingTextCanvas canvas;
  ASSERT_TRUE(m_Render.RenderText(canvas, spaced->font, u"ab\ncd", TextBox{0, 0, 100, 100}, 0, 0,
                                  {}, -1, -1));
  EXPECT_EQ(Describe(u"ab\ncd", Placed(canvas), spaced->font), "0,0:ab|0,25:cd");
  EXPECT_EQ(Placed(canvas)[1].x, 13);
}

TEST_F(TextLayout, TextSizes) {
  struct Case {
    std::u16string text;
    vq::s32 width, height;
  };
  // Word breaking and bottom alignment are passed but do not matter: "hello world" measures 110
  // even though the box is 50 wide. A text of only glyphless characters is 0 wide but one line
  // tall.
  const Case cases[] = {
      {u"", 0, 0},
      {u"a\n", 10, 20},
      {u"abc\nde", 30, 40},
      {u"hello world", 110, 20},  // measuring never wraps
      {u"?", 0, 20},              // a line of nothing visible still has a height
  };
  for (const Case& c : cases) {
    vq::s32 w = -1, h = -1;
    // The argument before w and h is a length; the zero-inside test below shows 5 making all five
    // units count. With 0, the terminating zero ends the text.
    ASSERT_TRUE(m_Render.GetTextSize(Font(), c.text.c_str(), TextBox{0, 0, 50, 50},
                                     TextFlags::TextWordBreak | TextFlags::TextAlignBottom, 0, w, h));
    EXPECT_EQ(w, c.width) << vq::misc::Utf16ToUtf8(c.text);
    EXPECT_EQ(h, c.height) << vq::misc::Utf16ToUtf8(c.text);
  }
}

TEST_F(TextLayout, CharacterRectangles) {
  struct Case {
    std::u16string text;
    vq::u32 index;
    bool found;
    TextBox rect;
  };
  // The box origin is (5, 7), and the returned rectangle is absolute. An empty text returns the
  // origin with zero size even at index 3, while "abc" at index 3 returns false. A glyphless index
  // takes the next character's rectangle, or the last walked one if none follows.
  const Case cases[] = {
      {u"", 3, true, {5, 7, 0, 0}},                 // an empty text: the origin
      {u"abc", 1, true, {15, 7, 10, 20}},
      {u"ab\ncd", 3, true, {5, 27, 10, 20}},
      {u"a?b", 1, true, {15, 7, 10, 20}},           // no glyph: the next character's
      {u"ab?", 2, true, {15, 7, 10, 20}},           // none follows: the last one walked
      {u"abc", 3, false, {}},                       // past the end
  };
  for (const Case& c : cases) {
    TextBox rect{};
    EXPECT_EQ(m_Render.GetCharRect(Font(), c.text.c_str(), TextBox{5, 7, 100, 100}, 0, 0, c.index, rect),
              c.found);
    if (c.found) {
      EXPECT_EQ(rect, c.rect) << vq::misc::Utf16ToUtf8(c.text) << " " << c.index;
    }
  }
}

TEST_F(TextLayout, HitTests) {
  struct Case {
    const char* name;
    vq::s32 px, py;
    bool exact;
    vq::s32 index;
    bool left, upper;
  };
  // "abc\ndef": line 0 holds a b c at 0, 10, 20; line 1 d e f at y 20.
  const Case cases[] = {
      {"inside e, right half, upper half", 16, 25, true, 5, false, true},
      {"inside e, left half, lower half", 11, 39, false, 5, true, false},
      {"shared edge goes to the earlier character", 10, 5, true, 0, false, true},
      {"exact misses right of the line", 200, 5, true, -1, false, false},
      {"nearest right of the line: its line feed", 200, 5, false, 3, false, true},
      {"nearest right of the last line: its last character", 200, 25, false, 6, false, true},
      {"nearest left of the line: its first character", -5, 25, false, 4, true, true},
      {"below the last line", 5, 41, false, -1, false, false},
      {"above the first line", 5, -1, false, -1, false, false},
  };
  for (const Case& c : cases) {
    // The outputs are preset to values the cases do not expect, so the checks show that HitTest
    // writes them. For index -1 the side flags are left unchecked.
    vq::s32 index = 99;
    bool left = true, upper = false;
    ASSERT_TRUE(m_Render.HitTest(Font(), u"abc\ndef", TextBox{100, 100, 100, 100}, 0, 0, c.px, c.py,
                                 c.exact, index, left, upper));
    EXPECT_EQ(index, c.index) << c.name;
    if (c.index >= 0) {
      EXPECT_EQ(left, c.left) << c.name;
      EXPECT_EQ(upper, c.upper) << c.name;
    }
  }
}

// Every character with a glyph is checked twice: GetCharRect's corner must equal the drawn quad's
// corner, and a hit inside the glyph at (x + 6, y + 3) must return its index. The box is at the
// origin, so drawn and relative coordinates match.
TEST_F(TextLayout, HitTestingAndCharacterRectanglesAgreeWithDrawing) {
  const std::u16string text = u"Lorem ipsum dolor sit amet, \u0441\u044A\u0435\u0448\u044C \u0436\u0435";
  const TextBox box{0, 0, 90, 200};
  const vq::u32 flags = TextFlags::TextWordBreak | TextFlags::TextAlignCenterH;
  k47test::CRecordingTextCanvas canvas;
  ASSERT_TRUE(m_Render.RenderText(canvas, Font(), text.c_str(), box, flags, 0, {}, -1, -1));
  const std::vector<PlacedChar> placed = Placed(canvas);
  std::size_t next = 0;
  for (vq::u32 i = 0; i < text.size(); ++i) {
    if (!Font().FindGlyph(text[i])) continue;
    const PlacedChar& p = placed.at(next++);
    TextBox rect{};
    ASSERT_TRUE(m_Render.GetCharRect(Font(), text.c_str(), box, flags, 0, i, rect));
    EXPECT_EQ(rect.X, p.x) << i;
    EXPECT_EQ(rect.Y, p.y) << i;
    vq::s32 index = -1;
    bool left = false, upper = false;
    if (text[i] == u' ') continue;  // spaces share their edges with the next letter
    ASSERT_TRUE(m_Render.HitTest(Font(), text.c_str(), box, flags, 0, p.x + 6, p.y + 3, true, index,
                                 left, upper));
    EXPECT_EQ(index, vq::s32(i));
  }
  // This fails if some quads were drawn that no character with a glyph accounts for.
  EXPECT_EQ(next, placed.size());
}

TEST_F(TextLayout, RefusedFlagsAndTexts) {
  struct Case {
    vq::u32 flags;
    const char* message;  // null: accepted
  };
  // Conflicting alignments, or word breaking combined with bit 2 or 4, are refused. A refused case
  // logs at level 2 and draws no vertices. With TextMeasure, conflicting alignments pass but the
  // wrapping conflict is still refused. Bits 2 and 4 without word breaking pass.
  const Case cases[] = {
      {TextFlags::TextAlignLeft | TextFlags::TextAlignRight, "Invalid horizontal text alignment"},
      {TextFlags::TextAlignCenterH | TextFlags::TextJustify, "Invalid horizontal text alignment"},
      {TextFlags::TextAlignTop | TextFlags::TextAlignBottom, "Invalid vertical text alignment"},
      {TextFlags::TextWordBreak | 4, "Invalid text wrapping flags"},
      {TextFlags::TextWordBreak | 2, "Invalid text wrapping flags"},
      {TextFlags::TextMeasure | TextFlags::TextAlignLeft | TextFlags::TextAlignRight, nullptr},
      {TextFlags::TextMeasure | TextFlags::TextWordBreak | 4, "Invalid text wrapping flags"},
      {2 | 4, nullptr},
  };
  for (const Case& c : cases) {
    k47test::LogCapture log;
    k47test::CRecordingTextCanvas canvas;
    const bool drawn = m_Render.RenderText(canvas, Font(), u"ab", TextBox{0, 0, 100, 100}, c.flags,
                                           0, {}, -1, -1);
    EXPECT_EQ(drawn, c.message == nullptr) << c.flags;
    if (c.message) {
      EXPECT_TRUE(log.Contains(std::string("[graphics][2]: ") + c.message)) << log.Text();
      EXPECT_TRUE(canvas.m_Vertices.empty());
    }
  }

  k47test::LogCapture log;
  k47test::AssertionRecorder asserts;
  vq::s32 w = 0, h = 0;
  // A null string is refused with a false return, a level 3 log entry naming RenderText, and a
  // recorded assertion.
  EXPECT_FALSE(m_Render.GetTextSize(Font(), nullptr, TextBox{}, 0, 0, w, h));
  EXPECT_TRUE(log.Contains("[graphics][3]: CTextRender::RenderText - invalid string pointer"));
  EXPECT_TRUE(asserts.Saw("_string != 0"));
}

TEST_F(TextLayout, AZeroInsideTheLengthIsNeverTakenForTheEnd) {
  k47test::AssertionRecorder asserts;
  const char16_t text[] = {u'a', u'b', 0, u'c', u'd'};
  vq::s32 w = 0, h = 0;
  // The explicit length of 5 counts the embedded zero as a character. It has no glyph, so the four
  // letters measure 40, and the assertion on the zero is recorded.
  ASSERT_TRUE(m_Render.GetTextSize(Font(), text, TextBox{0, 0, 100, 100}, 0, 5, w, h));
  EXPECT_EQ(w, 40);
  EXPECT_TRUE(asserts.Saw("*currentcharptr != 0"));
}

TEST_F(TextLayout, AHundredThousandCharactersWrap) {
  // Each "abcd " is 5 units and 50 pixels, so the text is 20000 words long.
  std::u16string text;
  while (text.size() < 100000) text += u"abcd ";
  vq::s32 w = 0, h = 0;
  // Each line holds 20 words; the twentieth word's space ends it.
  ASSERT_TRUE(m_Render.GetTextSize(Font(), text.c_str(), TextBox{0, 0, 1000, 100}, 0, 0, w, h));
  EXPECT_EQ(w, 1000000);
  vq::s32 index = -1;
  bool left = false, upper = false;
  // With word breaking, each 1000-pixel line holds 100 units, giving 1000 lines. y 999 * 20 + 5
  // lies on the last line and x 15 on its second letter.
  ASSERT_TRUE(m_Render.HitTest(Font(), text.c_str(), TextBox{0, 0, 1000, 100},
                               TextFlags::TextWordBreak, 0, 15, 999 * 20 + 5, true, index, left,
                               upper));
  EXPECT_EQ(index, 999 * 100 + 1);  // the second letter of the last line
}

TEST_F(TextLayout, AbsurdMetricsOfADamagedFontStayHarmless) {
  // A block passes the structural check whatever its metrics say.
  std::vector<vq::u8> block = m_Mono->block;
  auto* header = reinterpret_cast<vq::graphics::FontData*>(block.data());
  header->PixHeight = 0x7FFFFFF0;
  header->LineGap = 0x7FFFFFF0;
  header->SymbolGap = 0x7FFFFFFF;
  header->PaddingBottom = 0x7FFFFFFF;
  ASSERT_TRUE(vq::graphics::CheckFontData(block.data(), block.size(), nullptr));
  vq::graphics::CFont font;
  font.SetData(header);
  std::u16string text;
  while (text.size() < 100000) text += u"abc\ndef gh ";
  vq::s32 index = -1;
  bool left = false, upper = false;
  ASSERT_TRUE(m_Render.HitTest(font, text.c_str(), TextBox{0, 0, 500, 500},
                               TextFlags::TextWordBreak | TextFlags::TextAlignBottom |
                                   TextFlags::TextJustify,
                               0, 1, 1, true, index, left, upper));
  // Even with these metrics, the hit at (1, 1) with word breaking, bottom alignment and
  // justification is expected to land on the first character.
  EXPECT_EQ(index, 0);
}

TEST_F(TextLayout, EllipsisIsReportedAndLaysOutAsWithoutIt) {
  k47test::AssertionRecorder asserts;
  k47test::CRecordingTextCanvas canvas;
  // "abc", 30 wide, is drawn in full in the 15-wide box, with no ellipsis and no wrapping. The
  // ellipsis flag shows up only as the recorded assertion.
  ASSERT_TRUE(m_Render.RenderText(canvas, Font(), u"abc", TextBox{0, 0, 15, 100},
                                  TextFlags::TextWordEllipsis, 0, {}, -1, -1));
  EXPECT_EQ(Describe(u"abc", Placed(canvas), Font()), "0,0:abc");
  EXPECT_TRUE(asserts.Saw("!(_draw_flags & CRenderer::TextWordEllipsis)"));
}

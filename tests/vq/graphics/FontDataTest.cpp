// Font data blocks: compiling, the structural check of blocks from files, glyph and kerning
// lookups and string widths.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>

#include "support/TestSupport.h"
#include "vq/graphics/FontBuild.h"
#include "vq/graphics/FontData.h"
#include "vq/graphics/FontTestFonts.h"

using vq::graphics::CheckFontData;
using vq::graphics::FontData;
using vq::graphics::FontGlyph;
using vq::graphics::FontKerning;

namespace {

// Writes the value's bytes at a byte offset with memcpy, so a field can be overwritten anywhere in
// the byte vector without a typed pointer into it.
template <class T>
void Put(std::vector<vq::u8>& _block, std::size_t _offset, const T& _value) {
  std::memcpy(_block.data() + _offset, &_value, sizeof _value);
}

// Glyph records start right after the header, so record i lies at sizeof(FontData) + i *
// sizeof(FontGlyph) bytes into the block.
const FontGlyph* GlyphAt(const std::vector<vq::u8>& _block, std::size_t _i) {
  return reinterpret_cast<const FontGlyph*>(_block.data() + sizeof(FontData)) + _i;
}

}  // namespace

TEST(FontData, CompiledBlockHasTheStoredLayout) {
  vq::core::FontBuild build;
  build.PaddingLeft = 1;
  build.PaddingRight = 3;
  build.PaddingTop = 2;
  build.PaddingBottom = 4;
  build.PixHeight = 14;
  build.Space = 5;
  vq::core::FontCharRecord& a = build.Glyphs[u'A'];
  a.Advance = 9;
  a.X = 10;
  a.Y = 20;
  a.Width = 8;
  a.Height = 16;
  build.Glyphs[u'V'].Kerning = {{u'A', -2}, {u'T', 1}};
  build.KernPairsRead = 3;  // one pair named a glyph that has no Char: its room stays zero
  vq::core::FinishFontBuild(build, 64, 32);
  const std::vector<vq::u8> block = vq::core::CompileFontData(build);

  const auto* header = reinterpret_cast<const FontData*>(block.data());
  ASSERT_EQ(block.size(), 48u + 36u * 4u + 4u * 3u);  // \n, space, A, V; three pairs read
  EXPECT_EQ(header->Magic, 0x01544E46u);
  EXPECT_EQ(header->Size, block.size());
  EXPECT_EQ(header->PixHeight, 14);
  EXPECT_EQ(header->PaddingRight, 3);
  EXPECT_EQ(header->GlyphCount, 4u);
  EXPECT_EQ(GlyphAt(block, 0)->Code, u'\n');
  EXPECT_EQ(GlyphAt(block, 1)->Code, u' ');
  EXPECT_EQ(GlyphAt(block, 1)->Advance, 5);
  const FontGlyph* glyphA = GlyphAt(block, 2);
  // U1 is X over the texture width given to FinishFontBuild, 10 / 64; V2 is Y plus Height over the
  // texture height, (20 + 16) / 32, which lands past 1.
  EXPECT_FLOAT_EQ(glyphA->U1, 10.0f / 64);
  EXPECT_FLOAT_EQ(glyphA->V2, 36.0f / 32);
  EXPECT_EQ(glyphA->KerningCount, 0u);
  // A has no pairs yet still gets an offset: the start of the kerning area right after the four
  // 36-byte records, the same place where V's run of two begins.
  EXPECT_EQ(glyphA->KerningOffset, 48u + 36u * 4u);
  const FontGlyph* glyphV = GlyphAt(block, 3);
  ASSERT_EQ(glyphV->KerningCount, 2u);
  EXPECT_EQ(glyphV->KerningOffset, 48u + 36u * 4u);
  std::string why;
  EXPECT_TRUE(CheckFontData(block.data(), block.size(), &why)) << why;
}

TEST(FontData, DamagedBlocksAreRefusedWithAReason) {
  const auto good = k47test::MakeMonoFont()->block;
  std::size_t vIndex = 0;  // V is the glyph with a kerning run
  while (GlyphAt(good, vIndex)->Code != u'V') ++vIndex;
  // Byte offset of V's record, used by the cases below to overwrite its fields in place.
  const std::size_t vOffset = sizeof(FontData) + vIndex * sizeof(FontGlyph);

  struct Case {
    const char* name;
    std::function<void(std::vector<vq::u8>&)> damage;
    const char* reason;
  };
  // Each case damages a fresh copy of the good block and names text that must appear in the
  // reason. 0x10000000 glyphs times 36 bytes needs more than 32 bits. A kerning count of
  // 0x40000001 times 4 bytes is 0x100000004, which wraps to 4 in 32-bit arithmetic. Offset 48
  // points into the glyph records right after the header. Code 1 on V sorts it before the codes
  // ahead of it.
  const Case cases[] = {
      {"one byte short", [](auto& b) { b.pop_back(); }, "size field"},
      {"one byte long", [](auto& b) { b.push_back(0); }, "size field"},
      {"header cut", [](auto& b) { b.resize(40); }, "shorter than the header"},
      {"wrong magic", [](auto& b) { b[3] = 2; }, "wrong magic"},
      {"glyph count past the end",
       [](auto& b) { Put(b, offsetof(FontData, GlyphCount), vq::u32(0x10000000)); }, "glyphs do not fit"},
      {"kerning run past the end",
       [&](auto& b) { Put(b, vOffset + offsetof(FontGlyph, KerningOffset), vq::u32(b.size() - 2)); },
       "outside the block"},
      {"kerning run inside the glyph records",
       [&](auto& b) { Put(b, vOffset + offsetof(FontGlyph, KerningOffset), vq::u32(48)); },
       "outside the block"},
      {"kerning count overflowing",
       [&](auto& b) { Put(b, vOffset + offsetof(FontGlyph, KerningCount), vq::u32(0x40000001)); },
       "outside the block"},
      {"codes out of order",
       [&](auto& b) { Put(b, vOffset + offsetof(FontGlyph, Code), vq::u16(1)); }, "out of order"},
  };
  for (const Case& c : cases) {
    std::vector<vq::u8> block = good;
    c.damage(block);
    std::string why;
    EXPECT_FALSE(CheckFontData(block.data(), block.size(), &why)) << c.name;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
  }
  // A null block is refused even with a nonzero size, and the reason pointer may be null.
  EXPECT_FALSE(CheckFontData(nullptr, 100, nullptr));
}

TEST(FontData, LookupsFindGlyphsAndKerning) {
  auto mono = k47test::MakeMonoFont();
  const vq::graphics::CFont& font = mono->font;
  ASSERT_NE(font.FindGlyph(u'V'), nullptr);
  EXPECT_EQ(font.FindGlyph(u'V')->Code, u'V');
  EXPECT_EQ(font.FindGlyph(u'\u044F')->Code, u'\u044F');
  EXPECT_EQ(font.FindGlyph(u'?'), nullptr);
  // 0xD800 is a lone surrogate code unit; the font holds no glyph for it, so the lookup yields
  // null.
  EXPECT_EQ(font.FindGlyph(0xD800), nullptr);
  EXPECT_EQ(font.GetGlyph(u'?').Advance, 0);  // the shared empty record
  EXPECT_EQ(font.GetGlyph(u'?').Code, 0);
  // Kerning is held on the second glyph of a pair and keyed by the one before it. V after A gives
  // -3, while the A record holds nothing for V.
  EXPECT_EQ(font.GetKerning(*font.FindGlyph(u'V'), u'A'), -3);
  EXPECT_EQ(font.GetKerning(*font.FindGlyph(u'V'), u'B'), 0);
  EXPECT_EQ(font.GetKerning(*font.FindGlyph(u'A'), u'V'), 0);

  // A font with no data set finds nothing rather than failing.
  vq::graphics::CFont empty;
  EXPECT_EQ(empty.FindGlyph(u'a'), nullptr);
}

TEST(FontData, StringWidths) {
  auto mono = k47test::MakeMonoFont(/*symbolGap*/ 2);
  struct Case {
    std::u16string text;
    vq::s32 width;
  };
  // Widths follow from the mono font's advance of 10 plus the gap of 2 per glyph. For example,
  // "ab" is 2 * (10 + 2) = 24, and the three Cyrillic letters are 3 * 12 = 36.
  const Case cases[] = {
      {u"", 0},
      {u"?", 0},                // no glyph: nothing
      {u"  ", 2 * (10 + 2)},    // spaces: Space + SymbolGap each
      {u"ab", 24},              // the gap follows the last glyph too
      {u"AV", 24 - 3},          // kerning of V after A
      {u"A?V", 24},             // the character without a glyph still breaks the pair
      {u"\u043C\u0438\u0440", 36},
      {std::u16string(1, char16_t(0xDC00)) + u"a", 12},  // a lone surrogate has no glyph
  };
  for (const Case& c : cases) EXPECT_EQ(mono->font.GetStringWidth(c.text), c.width);
}

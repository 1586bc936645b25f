// Compiles a working font into the font data block layout.
#include "vq/graphics/FontBuild.h"

#include <algorithm>
#include <cstring>

namespace vq::core {

using vq::graphics::FontData;
using vq::graphics::FontGlyph;
using vq::graphics::FontKerning;

// A zero texture size counts as 1, which avoids a division by zero and leaves the coordinates
// equal to pixel values. For example, X 32 and Width 16 on a 256-wide texture give U1 0.125 and U2
// 0.1875.
void FinishFontBuild(FontBuild& _font, u32 _textureWidth, u32 _textureHeight) {
  const float w = _textureWidth ? float(_textureWidth) : 1.0f;
  const float h = _textureHeight ? float(_textureHeight) : 1.0f;
  for (auto& [code, c] : _font.Glyphs) {
    c.U1 = c.X / w;
    c.V1 = c.Y / h;
    c.U2 = (c.X + c.Width) / w;
    c.V2 = (c.Y + c.Height) / h;
  }
  // Both records are fresh, so any rectangle or kerning a Char element gave for space or line feed
  // is dropped. Space keeps only the metric advance.
  FontCharRecord space;
  space.Advance = u32(_font.Space);
  _font.Glyphs[u16(' ')] = space;
  _font.Glyphs[u16('\n')] = FontCharRecord();
}

// The size is the header, one record per glyph and the reserved kerning entries. For example, 3
// glyphs with 2 stored and 5 read pairs give 48+108+20=176 bytes; the unused tail stays zero.
std::vector<u8> CompileFontData(const FontBuild& _font) {
  const u32 count = u32(_font.Glyphs.size());
  u32 kerningStored = 0;
  for (const auto& entry : _font.Glyphs) kerningStored += u32(entry.second.Kerning.size());
  const u32 reserved = std::max(kerningStored, _font.KernPairsRead);
  const u32 size = u32(sizeof(FontData) + sizeof(FontGlyph) * count + sizeof(FontKerning) * reserved);
  std::vector<u8> block(size, 0);

  FontData header{};
  header.Magic = vq::graphics::kFontDataMagic;
  header.Size = size;
  header.PixHeight = _font.PixHeight;
  header.Space = _font.Space;
  header.LineGap = _font.LineGap;
  header.SymbolGap = _font.SymbolGap;
  header.Baseline = _font.Baseline;
  header.PaddingLeft = _font.PaddingLeft;
  header.PaddingRight = _font.PaddingRight;
  header.PaddingTop = _font.PaddingTop;
  header.PaddingBottom = _font.PaddingBottom;
  header.GlyphCount = count;
  std::memcpy(block.data(), &header, sizeof header);

  // There are two cursors: glyph records follow the header, and every kerning run follows the last
  // glyph record. Map order yields ascending codes and ascending previous codes, which the binary
  // searches need.
  u32 glyphOffset = sizeof(FontData);
  u32 kerningOffset = sizeof(FontData) + sizeof(FontGlyph) * count;
  for (const auto& [code, c] : _font.Glyphs) {
    FontGlyph g{};
    g.Code = code;
    g.Advance = u16(c.Advance);
    g.X = c.X;
    g.Y = c.Y;
    g.Width = c.Width;
    g.Height = c.Height;
    g.U1 = c.U1;
    g.V1 = c.V1;
    g.U2 = c.U2;
    g.V2 = c.V2;
    g.KerningCount = u32(c.Kerning.size());
    // The offset is set even for an empty run; readers skip runs whose count is zero.
    g.KerningOffset = kerningOffset;
    std::memcpy(block.data() + glyphOffset, &g, sizeof g);
    glyphOffset += sizeof g;
    for (const auto& [previous, adjustment] : c.Kerning) {
      const FontKerning k{previous, s16(adjustment)};
      std::memcpy(block.data() + kerningOffset, &k, sizeof k);
      kerningOffset += sizeof k;
    }
  }
  return block;
}

}  // namespace vq::core

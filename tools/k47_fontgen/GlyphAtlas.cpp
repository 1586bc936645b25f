// Rasterises the wanted characters with FreeType and packs their cells in rows.
#include "GlyphAtlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

namespace k47fontgen {

namespace {

// One rendered glyph before packing: its coverage drawn into a cell padded on every side and as
// tall as the font.
struct Cell {
  char16_t code;
  int advance;
  int width, height;
  std::vector<vq::u8> alpha;  // width * height coverage
};

// FreeType positions are 26.6 fixed point, so 608 (9.5 pixels) rounds to 10, and CeilPixels turns
// 577 into 10.
int RoundPixels(FT_Pos _v) { return int((_v + 32) >> 6); }
int CeilPixels(FT_Pos _v) { return int((_v + 63) >> 6); }

// The smallest power of two not below _v: 75 gives 128, and 1 gives 1.
int NextPowerOfTwo(int _v) {
  int p = 1;
  while (p < _v) p <<= 1;
  return p;
}

}  // namespace

// On failure _error is set and the atlas is returned empty. FreeType is released before packing,
// which uses only the copied cells.
GlyphAtlas RenderAtlas(const Settings& _s, std::string& _error) {
  GlyphAtlas atlas;
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library)) {
    _error = "FreeType cannot start";
    return atlas;
  }
  FT_Face face = nullptr;
  if (FT_New_Face(library, _s.fontPath.c_str(), 0, &face) ||
      FT_Set_Pixel_Sizes(face, 0, FT_UInt(_s.pixelSize))) {
    _error = "cannot read the font " + _s.fontPath;
    FT_Done_FreeType(library);
    return atlas;
  }
  // Rounded up so that every cell spans at least the face's ascender and descender.
  atlas.ascent = CeilPixels(face->size->metrics.ascender);
  atlas.descent = CeilPixels(-face->size->metrics.descender);
  const int pad = _s.padding;
  const int cellHeight = pad + atlas.ascent + atlas.descent + pad;
  if (FT_Load_Char(face, ' ', FT_LOAD_DEFAULT) == 0)
    atlas.space = RoundPixels(face->glyph->advance.x);

  std::vector<Cell> cells;
  std::vector<FT_UInt> indices;
  for (const auto& [first, last] : _s.ranges) {
    for (unsigned code = first; code <= last; ++code) {
      const FT_UInt index = FT_Get_Char_Index(face, code);
      // Ranges are inclusive. A code is skipped when the font lacks it, when it is a space (kept
      // only as atlas.space) or a control code below 0x20, or when rendering fails.
      if (index == 0 || code == ' ' || code < 0x20) continue;
      if (FT_Load_Glyph(face, index, FT_LOAD_RENDER)) continue;
      const FT_GlyphSlot slot = face->glyph;
      const FT_Bitmap& bitmap = slot->bitmap;
      Cell cell;
      cell.code = char16_t(code);
      cell.advance = RoundPixels(slot->advance.x);
      const int inkRight = slot->bitmap_left + int(bitmap.width);
      // Padding 1, advance 7 and an ink right edge of 8 give width 10; ink left of the origin is
      // clipped.
      cell.width = std::max(1, pad + std::max(cell.advance, inkRight) + pad);
      cell.height = cellHeight;
      cell.alpha.assign(size_t(cell.width) * cell.height, 0);
      for (unsigned row = 0; row < bitmap.rows; ++row) {
        // The baseline sits pad + ascent rows down: with pad 1, ascent 12 and bitmap_top 9, the
        // first ink row lands at y 4.
        const int y = pad + atlas.ascent - slot->bitmap_top + int(row);
        if (y < 0 || y >= cell.height) continue;
        for (unsigned col = 0; col < bitmap.width; ++col) {
          const int x = pad + slot->bitmap_left + int(col);
          if (x < 0 || x >= cell.width) continue;
          // pitch, not width, is the step between bitmap rows.
          cell.alpha[size_t(y) * cell.width + x] = bitmap.buffer[row * bitmap.pitch + col];
        }
      }
      cells.push_back(std::move(cell));
      // indices stays parallel to cells for the kerning lookups.
      indices.push_back(index);
    }
  }

  if (FT_HAS_KERNING(face)) {
    for (size_t a = 0; a < cells.size(); ++a)
      for (size_t b = 0; b < cells.size(); ++b) {
        FT_Vector delta{};
        // Every ordered pair is queried, and only non-zero rounded amounts are kept.
        if (FT_Get_Kerning(face, indices[a], indices[b], FT_KERNING_DEFAULT, &delta)) continue;
        const int pixels = RoundPixels(delta.x);
        if (pixels != 0) atlas.kerning[{cells[a].code, cells[b].code}] = pixels;
      }
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);

  // Rows of cells, one pixel apart so that filtering never bleeds a neighbour in.
  const int width = _s.pixelSize > 24 ? 1024 : (_s.pixelSize > 12 ? 512 : 256);
  int x = 0, y = 0;
  for (const Cell& cell : cells) {
    // A cell that would pass the right edge starts a new row, cellHeight + 1 pixels lower.
    if (x + cell.width > width) {
      x = 0;
      y += cellHeight + 1;
    }
    atlas.glyphs.push_back({cell.code, cell.advance, x, y, cell.width, cell.height});
    x += cell.width + 1;
  }
  atlas.width = width;
  // The bottom of the last row is rounded up to a power of two: y 57 with cellHeight 18 gives 128.
  atlas.height = NextPowerOfTwo(y + cellHeight);
  atlas.rgba.assign(size_t(atlas.width) * atlas.height * 4, 0);
  for (size_t i = 0; i < cells.size(); ++i) {
    const AtlasGlyph& g = atlas.glyphs[i];
    for (int row = 0; row < g.height; ++row)
      for (int col = 0; col < g.width; ++col) {
        vq::u8* pixel = &atlas.rgba[(size_t(g.y + row) * atlas.width + g.x + col) * 4];
        // Every glyph pixel is white, with the coverage carried in alpha.
        pixel[0] = pixel[1] = pixel[2] = 255;
        pixel[3] = cells[i].alpha[size_t(row) * g.width + col];
      }
  }
  return atlas;
}

}  // namespace k47fontgen

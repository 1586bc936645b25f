// Structural check of font data blocks that come from files.
#include "vq/graphics/FontData.h"

#include <cstring>

#include "vq/misc/Format.h"

namespace vq::graphics {

namespace {

// Sets the reason only when the caller asked for one, and always returns false so callers can
// return it directly.
bool Fail(std::string* _why, std::string _text) {
  if (_why) *_why = std::move(_text);
  return false;
}

}  // namespace

bool CheckFontData(const void* _bytes, std::size_t _size, std::string* _why) {
  if (!_bytes || _size < sizeof(FontData)) return Fail(_why, "shorter than the header");
  // Checked because the block's records are read in place as arrays.
  if (reinterpret_cast<std::uintptr_t>(_bytes) % alignof(FontGlyph) != 0)
    return Fail(_why, "not aligned for use in place");
  const auto* header = static_cast<const FontData*>(_bytes);
  if (header->Magic != kFontDataMagic) return Fail(_why, "wrong magic");
  if (header->Size != _size)
    return Fail(_why, vq::misc::Format("size field %u, file %u", header->Size, u64(_size)));
  // Computed in 64 bits, so a huge GlyphCount cannot wrap past the size check. For example, 2
  // glyphs end at 48+72=120.
  const u64 glyphsEnd = sizeof(FontData) + u64(header->GlyphCount) * sizeof(FontGlyph);
  if (glyphsEnd > _size)
    return Fail(_why, vq::misc::Format("%u glyphs do not fit", header->GlyphCount));
  const auto* glyphs = reinterpret_cast<const FontGlyph*>(header + 1);
  const auto* base = static_cast<const u8*>(_bytes);
  for (u32 i = 0; i < header->GlyphCount; ++i) {
    const FontGlyph& g = glyphs[i];
    // Codes must strictly ascend, so a duplicate code is refused as well.
    if (i > 0 && g.Code <= glyphs[i - 1].Code)
      return Fail(_why, vq::misc::Format("glyph %u is out of order", i));
    if (g.KerningCount == 0) continue;
    // A run must begin after the glyph records, so it overlaps neither the header nor a record. It
    // must also be aligned and end inside the block.
    const u64 runEnd = u64(g.KerningOffset) + u64(g.KerningCount) * sizeof(FontKerning);
    if (g.KerningOffset < glyphsEnd || g.KerningOffset % alignof(FontKerning) != 0 ||
        runEnd > _size)
      return Fail(_why, vq::misc::Format("kerning run of glyph %u is outside the block", i));
    const auto* run = reinterpret_cast<const FontKerning*>(base + g.KerningOffset);
    // Previous codes within a run must strictly ascend, as the kerning search requires.
    for (u32 k = 1; k < g.KerningCount; ++k)
      if (run[k].Previous <= run[k - 1].Previous)
        return Fail(_why, vq::misc::Format("kerning run of glyph %u is out of order", i));
  }
  return true;
}

}  // namespace vq::graphics

// Glyph and kerning lookups over a font data block: binary searches over sorted records.
#include "vq/graphics/Font.h"
#include "vq/misc/SortedSearch.h"

#include <algorithm>
#include <cstdint>

#include "vq/diag/Assert.h"

namespace vq::graphics {

// The record handed out for any code the block lacks; its zero advance and zero kerning count make
// it add nothing to a line.
const FontGlyph& CFont::EmptyGlyph() {
  static const FontGlyph s_Empty{};
  return s_Empty;
}

void CFont::SetData(const FontData* _data) {
  m_Data = _data;
  if (!_data) return;
  m_PixHeight = _data->PixHeight;
  m_Space = _data->Space;
  m_LineGap = _data->LineGap;
  m_SymbolGap = _data->SymbolGap;
  m_Baseline = _data->Baseline;
  m_PaddingLeft = _data->PaddingLeft;
  m_PaddingRight = _data->PaddingRight;
  m_PaddingTop = _data->PaddingTop;
  m_PaddingBottom = _data->PaddingBottom;
}

// Glyph records start right after the header in the block layout, so they are reached by stepping
// one header past the block start.
const FontGlyph* CFont::GetGlyphs() const {
  return m_Data ? reinterpret_cast<const FontGlyph*>(m_Data + 1) : nullptr;
}

// Binary search over GlyphCount records by Code. It relies on codes ascending, which
// CompileFontData writes and CheckFontData demands of files. Null without data or without a
// matching glyph.
const FontGlyph* CFont::FindGlyph(u16 _code) const {
  if (!m_Data || m_Data->GlyphCount == 0) return nullptr;
  return misc::FindSorted(GetGlyphs(), m_Data->GlyphCount,
                         [&](const FontGlyph& _g) { return misc::CompareKeys(_g.Code, _code); });
}

const FontGlyph& CFont::GetGlyph(u16 _code) const {
  VQ_ASSERT(m_Data);
  const FontGlyph* glyph = FindGlyph(_code);
  return glyph ? *glyph : EmptyGlyph();
}

// The run is found by KerningOffset, counted from the block start, and searched by previous code.
// For example, a 'V' whose run holds ('A', -2) gives -2 after 'A' and 0 after anything else.
s32 CFont::GetKerning(const FontGlyph& _glyph, u16 _previous) const {
  if (!m_Data || _glyph.KerningCount == 0) return 0;
  const auto* run = reinterpret_cast<const FontKerning*>(
      reinterpret_cast<const u8*>(m_Data) + _glyph.KerningOffset);
  const FontKerning* pair = misc::FindSorted(
      run, _glyph.KerningCount, [&](const FontKerning& _k) { return misc::CompareKeys(_k.Previous, _previous); });
  return pair ? pair->Adjustment : 0;
}

// Each unit adds its advance, the symbol gap and its kerning against the unit before it. A unit
// with no glyph adds nothing but still becomes the previous one. For example, "AV" with advances
// 10 and 9, gap 1 and V-after-A -2 gives (10+1+0)+(9+1-2)=19.
s32 CFont::GetStringWidth(std::u16string_view _text) const {
  VQ_ASSERT(m_Data);
  if (!m_Data) return 0;
  double width = 0;
  u16 previous = 0;
  for (char16_t c : _text) {
    if (const FontGlyph* glyph = FindGlyph(c))
      width += double(s64(glyph->Advance) + m_SymbolGap + GetKerning(*glyph, previous));
    previous = c;
  }
  // Truncated toward zero; a damaged file's metrics must not push it outside 32 bits.
  return s32(std::clamp(width, double(INT32_MIN), double(INT32_MAX)));
}

}  // namespace vq::graphics

// A bitmap font: its glyph images sit in a texture, and its metrics, glyphs and kerning are
// read from a shared font data block that the font manager keeps for the whole run.
#pragma once
#include <string>
#include <string_view>

#include "vq/graphics/Color.h"
#include "vq/graphics/FontData.h"
#include "vq/misc/String.h"
#include "vq/misc/WeakLink.h"

namespace vq::graphics {

class CTexture;

class CFont {
 public:
  // The record of an absent glyph: code 0, no advance, no image, no kerning.
  static const FontGlyph& EmptyGlyph();

  // Points the font at a block and copies the block's metrics.
  void SetData(const FontData* _data);
  const FontData* GetData() const { return m_Data; }

  const FontGlyph* GetGlyphs() const;
  const FontGlyph* FindGlyph(u16 _code) const;
  const FontGlyph& GetGlyph(u16 _code) const;
  s32 GetKerning(const FontGlyph& _glyph, u16 _previous) const;
  s32 GetStringWidth(std::u16string_view _text) const;

  // Height of a text line's cell: the glyph body and its top and bottom padding.
  float GetCellHeight() const { return float(s64(m_PixHeight) + m_PaddingTop + m_PaddingBottom); }

  // The font manager frees fonts when it loads them again; scripts watch them.
  const misc::CLifeToken& GetLifeToken() const { return m_Life; }

  const FontData* m_Data = nullptr;
  vq::String<char, 88> m_Id;
  Color m_Color;  // tint
  CTexture* m_Texture = nullptr;
  s32 m_PixHeight = 0;
  s32 m_Space = 0;
  s32 m_LineGap = 0;
  s32 m_SymbolGap = 0;
  s32 m_Baseline = 0;
  s32 m_PaddingLeft = 0;
  s32 m_PaddingRight = 0;
  s32 m_PaddingTop = 0;
  s32 m_PaddingBottom = 0;
  misc::CLifeToken m_Life;
};

}  // namespace vq::graphics

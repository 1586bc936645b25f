// Small fonts made in memory for layout and lookup tests: every glyph 10 pixels wide and a
// body of 20 pixels, so expected positions can be worked out by hand.
#pragma once
#include <memory>
#include <vector>

#include "vq/graphics/Font.h"
#include "vq/graphics/FontBuild.h"

namespace k47test {

struct TestFont {
  std::vector<vq::u8> block;
  vq::graphics::CFont font;
};

inline void AddTestGlyphs(vq::core::FontBuild& _build, char16_t _first, char16_t _last) {
  for (char16_t c = _first; c <= _last; ++c) {
    vq::core::FontCharRecord& r = _build.Glyphs[vq::u16(c)];
    r.Advance = 10;
    r.X = vq::s16((c % 16) * 12);
    r.Y = vq::s16((c / 16 % 16) * 22);
    r.Width = 10;
    r.Height = 20;
  }
}

// Latin letters, digits, '.', Cyrillic small letters; no glyph for '?'. Kerning: V after A -3.
inline std::unique_ptr<TestFont> MakeMonoFont(vq::s32 _symbolGap = 0, vq::s32 _lineGap = 0) {
  vq::core::FontBuild build;
  AddTestGlyphs(build, u'a', u'z');
  AddTestGlyphs(build, u'A', u'Z');
  AddTestGlyphs(build, u'0', u'9');
  AddTestGlyphs(build, u'.', u'.');
  AddTestGlyphs(build, u'\u0430', u'\u044F');
  build.Glyphs[vq::u16('V')].Kerning[vq::u16('A')] = -3;
  build.KernPairsRead = 1;
  build.PixHeight = 20;
  build.Space = 10;
  build.SymbolGap = _symbolGap;
  build.LineGap = _lineGap;
  build.Baseline = 16;
  vq::core::FinishFontBuild(build, 256, 256);
  auto font = std::make_unique<TestFont>();
  font->block = vq::core::CompileFontData(build);
  font->font.SetData(reinterpret_cast<const vq::graphics::FontData*>(font->block.data()));
  font->font.m_Id = "mono";
  return font;
}

}  // namespace k47test

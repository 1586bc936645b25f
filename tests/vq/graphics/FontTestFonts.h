// Small fonts made in memory for layout and lookup tests: every glyph of a font has the same
// advance and body, so expected positions can be worked out by hand.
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

// Glyphs of one advance and body; their rectangles lie on a grid of cells two pixels larger.
inline void AddTestGlyphs(vq::core::FontBuild& _build, char16_t _first, char16_t _last, vq::s16 _advance = 10,
                          vq::s16 _height = 20) {
  for (char16_t c = _first; c <= _last; ++c) {
    vq::core::FontCharRecord& r = _build.Glyphs[vq::u16(c)];
    r.Advance = vq::u32(_advance);
    r.X = vq::s16((c % 16) * (_advance + 2));
    r.Y = vq::s16((c / 16 % 16) * (_height + 2));
    r.Width = _advance;
    r.Height = _height;
  }
}

// The font of a finished build, named _id.
inline std::unique_ptr<TestFont> CompileTestFont(vq::core::FontBuild& _build, const char* _id) {
  vq::core::FinishFontBuild(_build, 256, 256);
  auto font = std::make_unique<TestFont>();
  font->block = vq::core::CompileFontData(_build);
  font->font.SetData(reinterpret_cast<const vq::graphics::FontData*>(font->block.data()));
  font->font.m_Id = _id;
  return font;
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
  return CompileTestFont(build, "mono");
}

// Digits, ':', '.', Latin letters and the space, each _advance pixels wide (at most 14) with
// a body of 12: a clock text such as "00:00" is 5 advances wide, 30 pixels by default.
inline std::unique_ptr<TestFont> MakeClockFont(vq::s16 _advance = 6) {
  constexpr vq::s16 Height = 12;
  vq::core::FontBuild build;
  AddTestGlyphs(build, u'0', u':', _advance, Height);
  AddTestGlyphs(build, u'.', u'.', _advance, Height);
  AddTestGlyphs(build, u'a', u'z', _advance, Height);
  AddTestGlyphs(build, u'A', u'Z', _advance, Height);
  build.PixHeight = Height;
  build.Space = _advance;
  build.Baseline = 10;
  return CompileTestFont(build, "clock");
}

}  // namespace k47test

// Output files of the font generator.
#include "vq/misc/Unicode.h"
#include "FontFiles.h"

#include <png.h>

#include <cstdio>
#include <fstream>

#include "vq/graphics/FontBuild.h"
#include "vq/misc/Utf.h"

namespace k47fontgen {

namespace {


// Encodes a single UTF-16 code unit as UTF-8.
std::string Utf8Of(char16_t _c) { return vq::misc::Utf16ToUtf8(std::u16string(1, _c)); }

}  // namespace

bool WritePng(const GlyphAtlas& _atlas, const std::string& _path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(_atlas.width);
  image.height = png_uint_32(_atlas.height);
  image.format = PNG_FORMAT_RGBA;
  // A row stride of 0 lets libpng take width * 4 bytes per row from the RGBA atlas.
  return png_image_write_to_file(&image, _path.c_str(), 0, _atlas.rgba.data(), 0, nullptr) != 0;
}

bool WriteProperties(const GlyphAtlas& _atlas, const Settings& _s, const std::string& _path) {
  std::ofstream out(_path, std::ios::binary);
  if (!out) return false;
  std::string pairs, data;
  // Pairs and amounts are written in the map's order, so the n-th two-character string in
  // KernPairs goes with the n-th number in KernData.
  for (const auto& [pair, pixels] : _atlas.kerning) {
    if (!pairs.empty()) {
      pairs += ' ';
      data += ' ';
    }
    pairs += Utf8Of(pair.first) + Utf8Of(pair.second);
    data += std::to_string(pixels);
  }
  const int pad = _s.padding;
  // With ascent 12, descent 4 and padding 1, PixHeight is written as 18 and Baseline as 4.
  const int body = _atlas.ascent + _atlas.descent;
  // Padding comes first: PixHeight is stored less the top and bottom padding, and Baseline
  // (counted up from the bottom of the body) less the PixHeight.
  out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<FontProperties>\n"
      << "<Font Padding=\"" << pad << ' ' << pad << ' ' << pad << ' ' << pad << "\" PixHeight=\""
      << body + 2 * pad << "\" Baseline=\"" << _atlas.descent << "\" Space=\"" << _atlas.space
      << "\" SymbolGap=\"" << _s.symbolGap << "\" LineGap=\"" << _s.lineGap << "\" KernPairs=\""
      << vq::misc::XmlEscape(pairs) << "\" KernData=\"" << data << "\"/>\n";
  for (const AtlasGlyph& g : _atlas.glyphs) {
    // Rect's third value is one past the right edge and its fourth is the last row: a glyph at
    // 10,0 sized 8x18 gives "10 0 18 17".
    out << "<Char Code=\"" << vq::misc::XmlEscape(Utf8Of(g.code)) << "\" Width=\"" << g.advance
        << "\" Rect=\"" << g.x << ' ' << g.y << ' ' << g.x + g.width << ' '
        << g.y + g.height - 1 << "\"/>\n";
  }
  out << "</FontProperties>\n";
  return bool(out);
}

bool WriteBindump(const GlyphAtlas& _atlas, const Settings& _s, const std::string& _path) {
  vq::core::FontBuild font;
  font.PaddingLeft = font.PaddingRight = font.PaddingTop = font.PaddingBottom = _s.padding;
  font.PixHeight = _atlas.ascent + _atlas.descent;
  // The binary image takes the ascent as Baseline, while the XML writer uses the descent.
  font.Baseline = _atlas.ascent;
  font.Space = _atlas.space;
  font.SymbolGap = _s.symbolGap;
  font.LineGap = _s.lineGap;
  for (const AtlasGlyph& g : _atlas.glyphs) {
    vq::core::FontCharRecord& c = font.Glyphs[vq::u16(g.code)];
    c.Advance = vq::u32(g.advance);
    c.X = vq::s16(g.x);
    c.Y = vq::s16(g.y);
    c.Width = vq::s16(g.width);
    c.Height = vq::s16(g.height);
  }
  for (const auto& [pair, pixels] : _atlas.kerning) {
    auto it = font.Glyphs.find(vq::u16(pair.second));
    // Kerning is stored on the second character's record, keyed by the first; every pair is
    // counted in KernPairsRead, even one whose second character has no glyph.
    if (it != font.Glyphs.end()) it->second.Kerning[vq::u16(pair.first)] = pixels;
    ++font.KernPairsRead;
  }
  vq::core::FinishFontBuild(font, vq::u32(_atlas.width), vq::u32(_atlas.height));
  const std::vector<vq::u8> block = vq::core::CompileFontData(font);
  std::FILE* file = std::fopen(_path.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(block.data(), 1, block.size(), file) == block.size();
  // The result of fclose counts as well, so a failed final flush also returns false.
  return std::fclose(file) == 0 && written;
}

}  // namespace k47fontgen

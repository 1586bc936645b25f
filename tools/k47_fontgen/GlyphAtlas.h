// Glyphs of a TrueType font rendered with FreeType into one texture, with the metrics the
// engine's font properties need.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "vq/misc/Types.h"

namespace k47fontgen {

struct Settings {
  std::string fontPath;
  int pixelSize = 16;
  int padding = 1;
  int lineGap = 0;
  int symbolGap = 0;
  std::vector<std::pair<char16_t, char16_t>> ranges;  // inclusive
};

struct AtlasGlyph {
  char16_t code;
  int advance;
  int x, y, width, height;  // cell in the texture
};

struct GlyphAtlas {
  int width = 0;
  int height = 0;
  std::vector<vq::u8> rgba;
  std::vector<AtlasGlyph> glyphs;  // ascending codes
  std::map<std::pair<char16_t, char16_t>, int> kerning;  // (previous, next) -> pixels
  int ascent = 0;
  int descent = 0;
  int space = 0;
};

// Empty atlas and a message in _error when the font cannot be read.
GlyphAtlas RenderAtlas(const Settings& _settings, std::string& _error);

}  // namespace k47fontgen

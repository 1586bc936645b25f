// The working font built from a font properties file, and its compilation into a font data
// block (the in-memory image that a ".bindump" file holds).
#pragma once
#include <map>
#include <string>
#include <vector>

#include "vq/graphics/FontData.h"

namespace vq::core {

struct FontCharRecord {
  u32 Advance = 0;
  s16 X = 0;
  s16 Y = 0;
  s16 Width = 0;
  s16 Height = 0;
  float U1 = 0, V1 = 0, U2 = 0, V2 = 0;
  std::map<u16, s32> Kerning;  // previous code -> adjustment
};

struct FontBuild {
  std::map<u16, FontCharRecord> Glyphs;
  s32 PixHeight = 0;
  s32 Space = 0;
  s32 LineGap = 0;
  s32 SymbolGap = 0;
  s32 Baseline = 0;
  s32 PaddingLeft = 0;
  s32 PaddingRight = 0;
  s32 PaddingTop = 0;
  s32 PaddingBottom = 0;
  // Pairs read from the properties file, duplicates and pairs of absent glyphs included: the
  // block reserves room for all of them, so its size matches blocks made by earlier tools.
  u32 KernPairsRead = 0;
  // A glyph rectangle was given: the texture must then be a single part.
  bool HasRects = false;
};

// Texture coordinates from the glyph rectangles and the glyph texture's size; then the space
// and line feed glyphs are set from the metrics, replacing any given for them.
void FinishFontBuild(FontBuild& _font, u32 _textureWidth, u32 _textureHeight);

// The block of a finished working font: header, glyph records ascending by code, kerning runs.
// Advances and adjustments are stored in 16 bits, as the format holds them.
std::vector<u8> CompileFontData(const FontBuild& _font);

}  // namespace vq::core

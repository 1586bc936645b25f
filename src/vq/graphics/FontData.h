// The font data block: a font's metrics, glyph records and kerning runs in one contiguous,
// position-independent image. It is both what fonts read at run time and the format of the
// ".bindump" files, which are used in place, so the layout below is fixed (little-endian).
#pragma once
#include <cstddef>
#include <string>

#include "vq/misc/Types.h"

namespace vq::graphics {

constexpr u32 kFontDataMagic = 0x01544E46;  // 'F', 'N', 'T', 1

struct FontData {
  u32 Magic;
  u32 Size;  // of the whole block in bytes
  s32 PixHeight;
  s32 Space;
  s32 LineGap;
  s32 SymbolGap;
  s32 Baseline;
  s32 PaddingLeft;
  s32 PaddingRight;
  s32 PaddingTop;
  s32 PaddingBottom;
  u32 GlyphCount;
};

struct FontGlyph {
  u16 Code;  // one UTF-16 unit
  u16 Advance;
  s16 X;
  s16 Y;
  s16 Width;
  s16 Height;
  float U1;
  float V1;
  float U2;
  float V2;
  u32 KerningCount;
  u32 KerningOffset;  // from the start of the block
};

struct FontKerning {
  u16 Previous;
  s16 Adjustment;
};

static_assert(sizeof(FontData) == 48, "the block header is a stored layout");
static_assert(sizeof(FontGlyph) == 36, "glyph records are a stored layout");
static_assert(sizeof(FontKerning) == 4, "kerning entries are a stored layout");

// A block from a file is trusted only after this check: the size field equals the bytes
// given, every glyph record and kerning run lies inside them, and codes (and previous codes
// within a run) ascend, since lookups are binary searches. On failure _why says what is wrong.
bool CheckFontData(const void* _bytes, std::size_t _size, std::string* _why);

}  // namespace vq::graphics

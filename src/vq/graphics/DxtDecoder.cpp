// DXT block decoding: a 565 colour pair with a 2-bit index per pixel, and for DXT3 explicit
// 4-bit alpha, for DXT5 an interpolated alpha pair with 3-bit indices.
#include "vq/graphics/DxtDecoder.h"

namespace vq::graphics {
namespace {

// Widens the 5- and 6-bit fields by repeating their top bits in the low bits: red 31 becomes 255,
// green 32 becomes 130.
u32 Expand565(u16 _c) {
  u32 r = (_c >> 11) & 31, g = (_c >> 5) & 63, b = _c & 31;
  r = (r << 3) | (r >> 2);
  g = (g << 2) | (g >> 4);
  b = (b << 3) | (b >> 2);
  return (r << 16) | (g << 8) | b;
}

// Weighted average of the three low bytes only; the alpha byte is dropped, so callers OR
// 0xFF000000 back in. Weights 2, 1, 3 on reds 255 and 0 give 170.
u32 Mix(u32 _a, u32 _b, u32 _wa, u32 _wb, u32 _div) {
  u32 out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    u32 ca = (_a >> shift) & 255, cb = (_b >> shift) & 255;
    out |= ((ca * _wa + cb * _wb) / _div) << shift;
  }
  return out;
}

// Reads 16 bits in little-endian order.
u16 Read16(const u8* _p) { return static_cast<u16>(_p[0] | (_p[1] << 8)); }

// The colour part of a block: 16 RGB values with alpha 255, or 0 alpha for the DXT1
// transparent index.
void DecodeColors(const u8* _block, bool _dxt1, u32 _out[16]) {
  u16 c0 = Read16(_block), c1 = Read16(_block + 2);
  u32 palette[4] = {Expand565(c0) | 0xFF000000u, Expand565(c1) | 0xFF000000u, 0, 0};
  // DXT3 and DXT5 always use four colours. DXT1 switches to three colours plus transparent black
  // when c0 <= c1 compared as numbers.
  if (!_dxt1 || c0 > c1) {
    palette[2] = Mix(palette[0], palette[1], 2, 1, 3) | 0xFF000000u;
    palette[3] = Mix(palette[0], palette[1], 1, 2, 3) | 0xFF000000u;
  } else {
    palette[2] = Mix(palette[0], palette[1], 1, 1, 2) | 0xFF000000u;
    palette[3] = 0;
  }
  // Pixel i takes bits 2i..2i+1, so the first byte holds the four indices of the top row, leftmost
  // in the low bits.
  u32 bits = _block[4] | (_block[5] << 8) | (_block[6] << 16) | (static_cast<u32>(_block[7]) << 24);
  for (int i = 0; i < 16; ++i) _out[i] = palette[(bits >> (2 * i)) & 3];
}

void DecodeInterpolatedAlpha(const u8* _block, u8 _out[16]) {
  u32 a0 = _block[0], a1 = _block[1];
  u32 alpha[8] = {a0, a1};
  // a0 > a1 selects eight interpolated levels; otherwise there are six plus fixed 0 and 255. With
  // a0 200 and a1 60, alpha[2] = (6*200 + 60) / 7 = 180.
  if (a0 > a1) {
    for (u32 i = 1; i < 7; ++i) alpha[i + 1] = ((7 - i) * a0 + i * a1) / 7;
  } else {
    for (u32 i = 1; i < 5; ++i) alpha[i + 1] = ((5 - i) * a0 + i * a1) / 5;
    alpha[6] = 0;
    alpha[7] = 255;
  }
  u64 bits = 0;
  // The 48 index bits start at byte 2 of the block; pixel i uses bits 3i..3i+2.
  for (int i = 0; i < 6; ++i) bits |= static_cast<u64>(_block[2 + i]) << (8 * i);
  for (int i = 0; i < 16; ++i) _out[i] = static_cast<u8>(alpha[(bits >> (3 * i)) & 7]);
}

}  // namespace

bool DecodeDxt(TextureFormat _format, const u8* _blocks, u32 _width, u32 _height, u32* _pixels) {
  if (!IsCompressedFormat(_format)) return false;
  // Blocks are packed row by row without padding, blocksX to a row.
  const u32 blockBytes = _format == FormatDXT1 ? 8 : 16;
  const u32 blocksX = (_width + 3) / 4, blocksY = (_height + 3) / 4;
  for (u32 by = 0; by < blocksY; ++by) {
    for (u32 bx = 0; bx < blocksX; ++bx) {
      const u8* block = _blocks + (by * blocksX + bx) * blockBytes;
      u32 colors[16];
      u8 alpha[16];
      if (_format == FormatDXT1) {
        DecodeColors(block, true, colors);
        // DXT1 alpha comes from the palette entry: 255, or 0 for the transparent index.
        for (int i = 0; i < 16; ++i) alpha[i] = static_cast<u8>(colors[i] >> 24);
      } else {
        // DXT3 and DXT5 blocks hold the 8 alpha bytes first and the colour part in the second 8
        // bytes.
        DecodeColors(block + 8, false, colors);
        if (_format == FormatDXT3) {
          for (int i = 0; i < 16; ++i) {
            // Two 4-bit alphas share a byte, with the even pixel in the low nibble; times 17 maps
            // 15 to 255.
            u32 nibble = (block[i / 2] >> (4 * (i & 1))) & 15;
            alpha[i] = static_cast<u8>(nibble * 17);
          }
        } else {
          DecodeInterpolatedAlpha(block, alpha);
        }
      }
      for (u32 py = 0; py < 4; ++py) {
        for (u32 px = 0; px < 4; ++px) {
          u32 x = bx * 4 + px, y = by * 4 + py;
          // Edge blocks of an image whose sides are not a multiple of 4 cover pixels past the
          // image. Those are skipped, so _pixels needs only _width * _height words.
          if (x >= _width || y >= _height) continue;
          u32 i = py * 4 + px;
          _pixels[y * _width + x] = (colors[i] & 0x00FFFFFFu) | (static_cast<u32>(alpha[i]) << 24);
        }
      }
    }
  }
  return true;
}

}  // namespace vq::graphics

/*
 * Box-averages a 32-bit image to another size: each destination pixel reads a block that starts at
 * its truncated source position and spans the truncated scale ratio, and each of the four byte
 * lanes is averaged on its own.
 */
#include "vq/diag/Assert.h"
#include "vq/misc/imagelib/ImageLib.h"

namespace vq::misc::imagelib {

void ScaleImage(const u32* _source, u32 _srcWidth, u32 _srcHeight, u32* _dest, u32 _destWidth,
                u32 _destHeight) {
  if (!_source || !_dest || _destWidth == 0 || _destHeight < 1 || _srcWidth == 0 || _srcHeight == 0)
    return;
  // Example: 10 source columns into 4 gives sx 2.5 and blockW 2, so x = 0..3 start at 0, 2.5, 5
  // and 7.5 and read columns 0-1, 2-3, 5-6 and 7-8.
  const float sx = float(_srcWidth) / float(_destWidth);
  const float sy = float(_srcHeight) / float(_destHeight);
  // An enlargement has blocks narrower than one pixel; each then takes its one nearest pixel.
  const u32 blockW = sx >= 1.0f ? u32(sx) : 1;
  const u32 blockH = sy >= 1.0f ? u32(sy) : 1;
  float suby = 0.0f;
  for (u32 y = 0; y < _destHeight; ++y, suby += sy) {
    float subx = 0.0f;
    for (u32 x = 0; x < _destWidth; ++x, subx += sx) {
      u32 sum[4] = {0, 0, 0, 0};
      u32 cnt = 0;
      for (u32 by = 0; by < blockH; ++by) {
        const u32 srcY = u32(suby) + by;
        VQ_ASSERT_TEXT(srcY < _srcHeight, "int(sy + suby) < _height");
        // Stops a read past the last row when accumulated float error in suby carries it too far.
        if (srcY >= _srcHeight) break;
        for (u32 bx = 0; bx < blockW; ++bx) {
          const u32 srcX = u32(subx) + bx;
          VQ_ASSERT_TEXT(srcX < _srcWidth, "int(sx + subx) < _width");
          if (srcX >= _srcWidth) break;
          const u32 p = _source[std::size_t(srcY) * _srcWidth + srcX];
          for (int c = 0; c < 4; ++c) sum[c] += (p >> (c * 8)) & 0xFF;
          ++cnt;
        }
      }
      VQ_ASSERT_TEXT(cnt, "cnt");
      u32 out = 0;
      if (cnt)
        for (int c = 0; c < 4; ++c) out |= (sum[c] / cnt) << (c * 8);
      _dest[std::size_t(y) * _destWidth + x] = out;
    }
  }
}

}  // namespace vq::misc::imagelib

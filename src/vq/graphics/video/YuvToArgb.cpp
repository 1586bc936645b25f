#include "vq/graphics/video/YuvToArgb.h"

namespace vq::graphics::video {

namespace {

constexpr int FixedShift = 13;
constexpr double FixedOne = 1 << FixedShift;
// The clamping table covers every sum the colour tables can make after the shift.
constexpr int ClampLow = -320;
constexpr int ClampHigh = 703;
constexpr u8 LumaBlack = 16;
constexpr u8 LumaWhite = 235;

struct Tables {
  int Y[256];
  int RV[256];
  int GU[256];
  int GV[256];
  int BU[256];
  u8 Clamp[ClampHigh - ClampLow + 1];
  u8 Alpha[256];

  Tables() {
    // Each entry is truncated toward zero, as the integer conversion of the product does.
    auto entry = [](double _factor, int _value) { return static_cast<int>((_factor * FixedOne + 0.5) * _value); };
    for (int i = 0; i < 256; ++i) {
      Y[i] = entry(1.164, i - 16);
      RV[i] = entry(1.596, i - 128);
      GU[i] = entry(0.391, i - 128);
      GV[i] = entry(0.813, i - 128);
      BU[i] = entry(2.018, i - 128);
      Alpha[i] = i <= LumaBlack ? 0 : i >= LumaWhite ? 255 : u8((i - LumaBlack) * 255 / (LumaWhite - LumaBlack));
    }
    for (int i = ClampLow; i <= ClampHigh; ++i) Clamp[i - ClampLow] = u8(i < 0 ? 0 : i > 255 ? 255 : i);
  }
};

const Tables g_Tables;

inline u8 Clamped(int _fixed) { return g_Tables.Clamp[(_fixed >> FixedShift) - ClampLow]; }

inline u32 Rgb(int _y, int _blueU, int _greenUV, int _redV) {
  return u32(Clamped(_y + _redV)) << 16 | u32(Clamped(_y - _greenUV)) << 8 | Clamped(_y + _blueU);
}

}  // namespace

u8 AlphaFromLuma(u8 _luma) { return g_Tables.Alpha[_luma]; }

u32 YuvToArgb(u8 _y, u8 _u, u8 _v) {
  return 0xFF000000u | Rgb(g_Tables.Y[_y], g_Tables.BU[_u], g_Tables.GU[_u] + g_Tables.GV[_v], g_Tables.RV[_v]);
}

void ConvertToArgb(const th_ycbcr_buffer _ycbcr, th_pixel_fmt _format, const PictureRegion& _region, u32* _out,
                   u32 _outStride, const th_img_plane* _alpha) {
  const int shiftX = _format == TH_PF_444 ? 0 : 1;
  const int shiftY = _format == TH_PF_420 ? 1 : 0;
  const Tables& t = g_Tables;
  for (u32 row = 0; row < _region.Height; ++row) {
    const u32 y = _region.Y + row;
    const u8* luma = _ycbcr[0].data + std::ptrdiff_t(y) * _ycbcr[0].stride;
    const u8* cb = _ycbcr[1].data + std::ptrdiff_t(y >> shiftY) * _ycbcr[1].stride;
    const u8* cr = _ycbcr[2].data + std::ptrdiff_t(y >> shiftY) * _ycbcr[2].stride;
    const u8* alpha = _alpha ? _alpha->data + std::ptrdiff_t(y) * _alpha->stride : nullptr;
    u32* out = _out + std::size_t(row) * _outStride;
    for (u32 col = 0; col < _region.Width; ++col) {
      const u32 x = _region.X + col;
      const u32 c = x >> shiftX;
      const u32 a = alpha ? u32(t.Alpha[alpha[x]]) << 24 : 0xFF000000u;
      out[col] = a | Rgb(t.Y[luma[x]], t.BU[cb[c]], t.GU[cb[c]] + t.GV[cr[c]], t.RV[cr[c]]);
    }
  }
}

}  // namespace vq::graphics::video

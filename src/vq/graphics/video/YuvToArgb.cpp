/*
 * Tables built once, at static initialisation, turn each Y', Cb and Cr byte into a fixed-point
 * term, so a pixel costs a few table reads, adds, a shift and a clamp lookup. ConvertToArgb picks
 * a ConvertRows instance from the pixel format and whether an alpha plane is given. ConvertRows
 * finds each output row's luma, chroma and alpha rows. ConvertRow walks the columns and shares the
 * chroma terms across a horizontally subsampled pair.
 */
#include "vq/graphics/video/YuvToArgb.h"

namespace vq::graphics::video {

namespace {

constexpr int FixedShift = 13;
// 8192: a table entry is its factor times 8192 times the centred sample.
constexpr double FixedOne = 1 << FixedShift;
// The clamping table covers every sum the colour tables can make after the shift.
constexpr int ClampLow = -320;
constexpr int ClampHigh = 703;
constexpr u8 LumaBlack = 16;
constexpr u8 LumaWhite = 235;

// Luma is centred on 16 and chroma on 128, so Y[16] and every chroma entry at 128 are 0.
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
      // Integer division truncates: luma 125 gives 109 * 255 / 219 = 126.
      Alpha[i] = i <= LumaBlack ? 0 : i >= LumaWhite ? 255 : u8((i - LumaBlack) * 255 / (LumaWhite - LumaBlack));
    }
    for (int i = ClampLow; i <= ClampHigh; ++i) Clamp[i - ClampLow] = u8(i < 0 ? 0 : i > 255 ? 255 : i);
  }
};

const Tables g_Tables;

// The shift drops the 13 fraction bits, and subtracting ClampLow makes index 0 stand for -320.
inline u8 Clamped(int _fixed) { return g_Tables.Clamp[(_fixed >> FixedShift) - ClampLow]; }

inline u32 Rgb(int _y, int _blueU, int _greenUV, int _redV) {
  return u32(Clamped(_y + _redV)) << 16 | u32(Clamped(_y - _greenUV)) << 8 | Clamped(_y + _blueU);
}

}  // namespace

u8 AlphaFromLuma(u8 _luma) { return g_Tables.Alpha[_luma]; }

// For (16, 128, 128) every term is 0, so Clamp[320] gives 0 for each channel and the result is
// 0xFF000000.
u32 YuvToArgb(u8 _y, u8 _u, u8 _v) {
  return 0xFF000000u | Rgb(g_Tables.Y[_y], g_Tables.BU[_u], g_Tables.GU[_u] + g_Tables.GV[_v], g_Tables.RV[_v]);
}

namespace {

// One row. The chroma terms are looked up once per chroma sample, which serves 1 << ShiftX
// pixels; the alpha plane, when there is one, gives each pixel's opacity.
template <int ShiftX, bool WithAlpha>
void ConvertRow(const u8* _luma, const u8* _cb, const u8* _cr, const u8* _alpha, u32 _x, u32 _width, u32* _out) {
  const Tables& t = g_Tables;
  u32 col = 0;
  // _at is the picture column, which indexes luma and alpha; col counts the pixels written to
  // _out.
  auto pixel = [&](u32 _at, int _blueU, int _greenUV, int _redV) {
    const u32 a = WithAlpha ? u32(t.Alpha[_alpha[_at]]) << 24 : 0xFF000000u;
    _out[col++] = a | Rgb(t.Y[_luma[_at]], _blueU, _greenUV, _redV);
  };
  // A region starting on an odd column begins inside a chroma pair.
  if (ShiftX && (_x & 1) && col < _width) {
    const u32 c = _x >> 1;
    pixel(_x, t.BU[_cb[c]], t.GU[_cb[c]] + t.GV[_cr[c]], t.RV[_cr[c]]);
  }
  while (col < _width) {
    const u32 x = _x + col;
    const u32 c = x >> ShiftX;
    const int blueU = t.BU[_cb[c]];
    const int greenUV = t.GU[_cb[c]] + t.GV[_cr[c]];
    const int redV = t.RV[_cr[c]];
    pixel(x, blueU, greenUV, redV);
    // This check stops the second pixel of a pair when the region ends on its first column.
    if (ShiftX && col < _width) pixel(x + 1, blueU, greenUV, redV);
  }
}

template <int ShiftX, bool WithAlpha>
void ConvertRows(const th_ycbcr_buffer _ycbcr, int _shiftY, const PictureRegion& _region, u32* _out, u32 _outStride,
                 const th_img_plane* _alpha) {
  for (u32 row = 0; row < _region.Height; ++row) {
    const u32 y = _region.Y + row;
    const u32 cy = y >> _shiftY;
    ConvertRow<ShiftX, WithAlpha>(_ycbcr[0].data + std::ptrdiff_t(y) * _ycbcr[0].stride,
                                  _ycbcr[1].data + std::ptrdiff_t(cy) * _ycbcr[1].stride,
                                  _ycbcr[2].data + std::ptrdiff_t(cy) * _ycbcr[2].stride,
                                  WithAlpha ? _alpha->data + std::ptrdiff_t(y) * _alpha->stride : nullptr, _region.X,
                                  _region.Width, _out + std::size_t(row) * _outStride);
  }
}

}  // namespace

void ConvertToArgb(const th_ycbcr_buffer _ycbcr, th_pixel_fmt _format, const PictureRegion& _region, u32* _out,
                   u32 _outStride, const th_img_plane* _alpha) {
  // 4:2:2 and 4:2:0 both take ShiftX 1, but only 4:2:0 halves the chroma row.
  const int shiftY = _format == TH_PF_420 ? 1 : 0;
  if (_format == TH_PF_444) {
    if (_alpha)
      ConvertRows<0, true>(_ycbcr, shiftY, _region, _out, _outStride, _alpha);
    else
      ConvertRows<0, false>(_ycbcr, shiftY, _region, _out, _outStride, _alpha);
  } else {
    if (_alpha)
      ConvertRows<1, true>(_ycbcr, shiftY, _region, _out, _outStride, _alpha);
    else
      ConvertRows<1, false>(_ycbcr, shiftY, _region, _out, _outStride, _alpha);
  }
}

}  // namespace vq::graphics::video

// The interpolation between two key points, shared by the animation and the kinds that store
// its values straight into their own: every value is a + (b - a) * t in single precision,
// four values at a time where they lie side by side.
#pragma once
#include <cstddef>
#include <cstring>
#include <emmintrin.h>

#include "vq/graphics/Color.h"
#include "vq/misc/ScalarCast.h"
#include "vq/misc/animation/ClipsLoader.h"

namespace vq::misc::anim::lerp {

// Within this of a key point (as a share of the way to the next) a key point's flags hold.
constexpr float kKeyPointTolerance = 0.001f;

// Four floats or four integers at once (each value the same a + (b - a) * t as alone); the
// compiler maps them to the processor's vectors.
using FloatLanes = float __attribute__((vector_size(16)));
using IntLanes = s32 __attribute__((vector_size(16)));
// The position's two floats.
using PairLanes = float __attribute__((vector_size(8)));

// The floats of a key point that move between key points lie together: the position, the
// path coefficient, the contour and the angle, twelve floats in three lanes.
constexpr std::size_t kMovingFloatsOffset = offsetof(KeyPoint, pos);
constexpr std::size_t kMovingLanes = 3;
constexpr std::size_t kContourOffset = offsetof(KeyPoint, poly);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(KeyPoint, coef) == kMovingFloatsOffset + 2 * sizeof(float) &&
              offsetof(KeyPoint, poly) == kMovingFloatsOffset + 3 * sizeof(float) &&
              offsetof(KeyPoint, angle) == kMovingFloatsOffset + 11 * sizeof(float));
#pragma GCC diagnostic pop
static_assert(sizeof(graphics::Color) == 4 * sizeof(s16) && offsetof(graphics::Color, Red) == 0 &&
              offsetof(graphics::Color, Alpha) == 3 * sizeof(s16));

struct MovingFloats {
  FloatLanes lanes[kMovingLanes];
};

// Four floats of a key point from a byte offset.
inline FloatLanes LoadLanesAt(const KeyPoint& _point, std::size_t _offset) {
  FloatLanes lanes;
  std::memcpy(&lanes, reinterpret_cast<const unsigned char*>(&_point) + _offset, sizeof(lanes));
  return lanes;
}

inline FloatLanes LerpLanesAt(const KeyPoint& _a, const KeyPoint& _b, float _t, std::size_t _offset) {
  const FloatLanes a = LoadLanesAt(_a, _offset);
  return a + (LoadLanesAt(_b, _offset) - a) * _t;
}

inline MovingFloats LerpMovingFloats(const KeyPoint& _a, const KeyPoint& _b, float _t) {
  constexpr std::size_t lane = sizeof(FloatLanes);
  return {{LerpLanesAt(_a, _b, _t, kMovingFloatsOffset), LerpLanesAt(_a, _b, _t, kMovingFloatsOffset + lane),
           LerpLanesAt(_a, _b, _t, kMovingFloatsOffset + 2 * lane)}};
}

inline PairLanes LerpPosition(const KeyPoint& _a, const KeyPoint& _b, float _t) {
  PairLanes a, b;
  std::memcpy(&a, &_a.pos, sizeof(a));
  std::memcpy(&b, &_b.pos, sizeof(b));
  return a + (b - a) * _t;
}

// The contour's eight floats in two lanes, as Poly<4> lays them out: corners 0 and 1, 2 and 3.
struct ContourLanes {
  FloatLanes first;
  FloatLanes second;
};

inline ContourLanes LerpContour(const KeyPoint& _a, const KeyPoint& _b, float _t) {
  static_assert(sizeof(ContourLanes) == sizeof(Poly<4>));
  return {LerpLanesAt(_a, _b, _t, kContourOffset), LerpLanesAt(_a, _b, _t, kContourOffset + sizeof(FloatLanes))};
}

// One bit per lane of a comparison's result, lane 0 the lowest: whether it held there.
inline u32 LaneBits(IntLanes _mask) { return u32(_mm_movemask_ps(__m128(_mask))); }

inline float Lerp(float _a, float _b, float _t) { return _a + (_b - _a) * _t; }

// A colour's four 16-bit channels as four floats: each channel spread into the upper half of
// a 32-bit lane and shifted back down, which keeps its sign.
inline FloatLanes WidenChannels(const graphics::Color& _color) {
  using EightShorts = s16 __attribute__((vector_size(16)));
  using TwoLongs = long long __attribute__((vector_size(16)));
  long long bits;
  std::memcpy(&bits, &_color, sizeof(bits));
  const EightShorts channels = EightShorts(TwoLongs{bits, 0});
  const EightShorts spread = __builtin_shuffle(channels, EightShorts{0, 0, 1, 1, 2, 2, 3, 3});
  return __builtin_convertvector(IntLanes(spread) >> 16, FloatLanes);
}

// A channel's value a share _t of the way outside its two values (a time moved backwards),
// saturated into the 16-bit range. Rare: kept out of the frame's own code.
[[gnu::noinline, gnu::cold]] inline graphics::Color LerpColorOutside(const graphics::Color& _a,
                                                                    const graphics::Color& _b, float _t) {
  graphics::Color color = _a;
  color.Red = ScalarCast<s16>(Lerp(float(_a.Red), float(_b.Red), _t));
  color.Green = ScalarCast<s16>(Lerp(float(_a.Green), float(_b.Green), _t));
  color.Blue = ScalarCast<s16>(Lerp(float(_a.Blue), float(_b.Blue), _t));
  color.Alpha = ScalarCast<s16>(Lerp(float(_a.Alpha), float(_b.Alpha), _t));
  return color;
}

// Truncated toward zero. Between its key points each channel lies between two 16-bit values;
// a time moved backwards reaches outside, where the conversion saturates.
inline graphics::Color LerpColor(const graphics::Color& _a, const graphics::Color& _b, float _t) {
  if (!(_t >= 0.f && _t <= 1.f)) return LerpColorOutside(_a, _b, _t);
  // The four channels at once, narrowed with saturation, which leaves a value inside the
  // 16-bit range as it is.
  const FloatLanes fa = WidenChannels(_a);
  const IntLanes wide = __builtin_convertvector(fa + (WidenChannels(_b) - fa) * _t, IntLanes);
  const __m128i narrow = _mm_packs_epi32(__m128i(wide), __m128i(wide));
  graphics::Color color;
  std::memcpy(static_cast<void*>(&color), &narrow, sizeof(color));
  return color;
}

// The earlier key point's flips hold until the later one is all but reached.
inline u32 LerpFlipFlags(const KeyPoint& _a, const KeyPoint& _b, float _t) {
  return _t <= 1.f - kKeyPointTolerance ? _a.flip_flags : _b.flip_flags;
}

}  // namespace vq::misc::anim::lerp

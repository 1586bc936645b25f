/*
 * Implements the channel arithmetic of Color. Each operator computes the four channels in int or
 * float and then narrows them through ClampChannel, so results land in 0..255. The constructors,
 * by contrast, store values without clamping. ToARGB packs the channels sign-extended, and
 * equality compares those packed words, so a comparison is exact only while the channels stay in
 * range.
 */
#include "vq/graphics/Color.h"

#include <cmath>

namespace vq::graphics {

namespace {

// This is the upper bound of a channel, and also the threshold IsWhite tests against.
constexpr int kChannelMax = 255;

// The channel value limited to 0..255. Computing in int (or float) before narrowing keeps
// large results at 255 where a 16-bit store would have wrapped them to a dark value.
s16 ClampChannel(int _value) {
  return static_cast<s16>(_value < 0 ? 0 : (_value > kChannelMax ? kChannelMax : _value));
}

// The float overload serves operator*(float). The negated comparison sends negatives and NaN to 0,
// and the cast truncates, so 127.9 becomes 127.
s16 ClampChannel(float _value) {
  if (!(_value > 0.f)) {
    return 0;  // also NaN
  }
  return _value >= static_cast<float>(kChannelMax) ? kChannelMax : static_cast<s16>(_value);
}

// Keeps the low 16 bits as a signed value: 300 stays 300, -1 stays -1, and 70000 becomes 4464.
s16 LowBits(int _value) { return static_cast<s16>(static_cast<u16>(_value)); }

// Sign extension fills the upper bits for a negative channel, e.g. -1 gives 0xFFFFFFFF before the
// shift in ToARGB.
u32 SignExtended(s16 _channel) { return static_cast<u32>(static_cast<s32>(_channel)); }

}  // namespace

// Each byte of the word lands in its own channel, so every channel starts inside 0..255;
// 0x80FF0000 gives alpha 128, red 255, green 0, blue 0.
Color::Color(u32 _argb)
    : Red(static_cast<s16>((_argb >> 16) & 0xFFu)),
      Green(static_cast<s16>((_argb >> 8) & 0xFFu)),
      Blue(static_cast<s16>(_argb & 0xFFu)),
      Alpha(static_cast<s16>((_argb >> 24) & 0xFFu)) {}

// Alpha keeps its default of 255.
Color::Color(int _red, int _green, int _blue)
    : Red(LowBits(_red)), Green(LowBits(_green)), Blue(LowBits(_blue)) {}

Color::Color(s16 _alpha, s16 _red, s16 _green, s16 _blue)
    : Red(_red), Green(_green), Blue(_blue), Alpha(_alpha) {}

void Color::Clamp() {
  Red = ClampChannel(int(Red));
  Green = ClampChannel(int(Green));
  Blue = ClampChannel(int(Blue));
  Alpha = ClampChannel(int(Alpha));
}

Color& Color::operator*=(const Color& _other) {
  // The 32-bit product of two 16-bit values cannot overflow; the quotient is at most 4.3e6.
  auto product = [](s16 _a, s16 _b) { return static_cast<int>((s32(_a) * s32(_b)) / 255.0); };
  // Example: red 200 times red 128 is 25600, divided by 255 gives 100.39, truncated to 100.
  Red = ClampChannel(product(Red, _other.Red));
  Green = ClampChannel(product(Green, _other.Green));
  Blue = ClampChannel(product(Blue, _other.Blue));
  Alpha = ClampChannel(product(Alpha, _other.Alpha));
  return *this;
}

Color Color::operator*(const Color& _other) const {
  Color result(*this);
  return result *= _other;
}

// Red 200 times 1.5 is 300, clamped to 255; times 0.5 it is 100.
Color Color::operator*(float _factor) const {
  Color result;
  result.Red = ClampChannel(Red * _factor);
  result.Green = ClampChannel(Green * _factor);
  result.Blue = ClampChannel(Blue * _factor);
  result.Alpha = ClampChannel(Alpha * _factor);
  return result;
}

Color Color::operator+(const Color& _other) const {
  Color result;
  // Both s16 values are promoted to int before adding, so 200 + 100 = 300 clamps to 255 instead of
  // wrapping.
  result.Red = ClampChannel(Red + _other.Red);
  result.Green = ClampChannel(Green + _other.Green);
  result.Blue = ClampChannel(Blue + _other.Blue);
  result.Alpha = ClampChannel(Alpha + _other.Alpha);
  return result;
}

Color Color::operator-(const Color& _other) const {
  Color result;
  // A negative difference clamps to 0, e.g. 50 - 80 gives 0.
  result.Red = ClampChannel(Red - _other.Red);
  result.Green = ClampChannel(Green - _other.Green);
  result.Blue = ClampChannel(Blue - _other.Blue);
  result.Alpha = ClampChannel(Alpha - _other.Alpha);
  return result;
}

bool Color::operator==(const Color& _other) const { return ToARGB() == _other.ToARGB(); }

u32 Color::ToARGB() const {
  // With every channel in range the shifts place the bytes without overlap: alpha 255, red 16,
  // green 32, blue 48 give 0xFF102030.
  return (SignExtended(Alpha) << 24) | (SignExtended(Red) << 16) | (SignExtended(Green) << 8) |
         SignExtended(Blue);
}

bool Color::IsWhite() const {
  // Because the test is >= and not ==, unclamped channels above 255 still count as white.
  return Red >= kChannelMax && Green >= kChannelMax && Blue >= kChannelMax && Alpha >= kChannelMax;
}

}  // namespace vq::graphics

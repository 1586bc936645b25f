// The colour value of every drawing call: four signed 16-bit channels, nominally 0..255.
// A channel may hold any 16-bit value until Clamp or an operator brings it back into range;
// the device gets it packed as an A8R8G8B8 word.
#pragma once
#include <type_traits>

#include "vq/misc/Types.h"

namespace vq::graphics {

struct Color {
  s16 Red = 255;
  s16 Green = 255;
  s16 Blue = 255;
  s16 Alpha = 255;

  // Opaque white.
  Color() = default;
  // From 0xAARRGGBB. Implicit on purpose: a packed number serves wherever a colour is expected.
  Color(u32 _argb);
  // Opaque; each value is stored in its 16-bit channel as it is (low 16 bits).
  Color(int _red, int _green, int _blue);
  // Alpha first.
  Color(s16 _alpha, s16 _red, s16 _green, s16 _blue);

  // Each channel limited to 0..255.
  void Clamp();

  // Channel-wise a * b / 255, truncated, then clamped: white is neutral, and a zero alpha
  // on either side gives a zero alpha.
  Color& operator*=(const Color& _other);
  Color operator*(const Color& _other) const;
  // Each channel times the factor, truncated, clamped.
  Color operator*(float _factor) const;
  // Channel-wise sum and difference, clamped.
  Color operator+(const Color& _other) const;
  Color operator-(const Color& _other) const;

  // Equal packed words (ToARGB): exact equality for channels inside 0..255.
  bool operator==(const Color& _other) const;
  bool operator!=(const Color& _other) const { return !(*this == _other); }

  // (Alpha << 24) | (Red << 16) | (Green << 8) | Blue with each channel sign-extended and
  // neither clamped nor masked: a channel outside 0..255 spills into its neighbours.
  u32 ToARGB() const;
  // All four channels at 255 or more.
  bool IsWhite() const;
};

// Colours are stored in place inside binary declaration records.
static_assert(sizeof(Color) == 8 && std::is_trivially_copyable_v<Color>);

}  // namespace vq::graphics

// Small formatters that turn values into the texts stored in XML files. Each but
// BoolToString returns one shared buffer that the next call of any of them overwrites:
// copy the text before calling another (main thread only).
#pragma once
#include "vq/misc/Types.h"

namespace vq::misc {

// Three decimals when the value has a fractional part, none otherwise (2.5 -> "2.500").
int FloatPrecision(float _value);

const char* FloatToString(float _value);
const char* IntToString(int _value);
const char* BoolToString(bool _value);
const char* ShortVectorToString(s16 _x, s16 _y);
const char* RectToString(float _x, float _y, float _width, float _height);

namespace detail {
// The buffer the formatters share.
char* ValueTextBuffer();
constexpr int kValueTextBufferSize = 512;
}  // namespace detail

}  // namespace vq::misc

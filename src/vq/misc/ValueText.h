// Small formatters that turn values into the texts stored in XML files. Each but
// BoolToString returns one shared buffer that the next call of any of them overwrites:
// copy the text before calling another (main thread only).
#pragma once
#include "vq/graphics/Color.h"
#include "vq/misc/Poly.h"
#include "vq/misc/Rect.h"
#include "vq/misc/Types.h"
#include "vq/misc/Vector.h"

namespace vq::misc {

// Three decimals when the value has a fractional part, none otherwise (2.5 -> "2.500").
int FloatPrecision(float _value);

const char* FloatToString(float _value);
const char* IntToString(int _value);
const char* BoolToString(bool _value);
const char* ShortVectorToString(s16 _x, s16 _y);
const char* RectToString(float _x, float _y, float _width, float _height);
const char* RectToString(const Rect<float>& _rect);
const char* VectorToString(const Vector<float>& _vector);
const char* IntVectorToString(const Vector<int>& _vector);
const char* PolyToString(const Poly<4>& _poly);
// "%d" of the packed A8R8G8B8 value.
const char* ColorToString(const graphics::Color& _color);

namespace detail {
// The buffer the formatters share.
char* ValueTextBuffer();
constexpr int kValueTextBufferSize = 512;
}  // namespace detail

}  // namespace vq::misc

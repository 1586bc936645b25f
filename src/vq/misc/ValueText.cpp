/*
 * Formats numbers, vectors, rectangles, quads and colours as text. Every result except
 * BoolToString's is copied into one static buffer, so each call overwrites the text the previous
 * one returned. Floats get three decimals when they have any fraction, else none: 2.0 gives "2",
 * 2.5 gives "2.500", and 2.0001 gives "2.000".
 */
#include "vq/misc/ValueText.h"

#include <cmath>
#include <cstring>

#include "vq/misc/Format.h"

namespace vq::misc {

namespace detail {
char* ValueTextBuffer() {
  static char buffer[kValueTextBufferSize];
  return buffer;
}
}  // namespace detail

namespace {
const char* Store(const std::string& _text) {
  char* buffer = detail::ValueTextBuffer();
  // Longer texts are cut to leave room for the terminating zero.
  const std::size_t n = std::min<std::size_t>(_text.size(), detail::kValueTextBufferSize - 1);
  std::memcpy(buffer, _text.data(), n);
  buffer[n] = '\0';
  return buffer;
}
}  // namespace

int FloatPrecision(float _value) {
  const float whole = std::trunc(_value);
  // Any nonzero fraction stays nonzero after scaling, so only whole numbers get precision 0.
  const float fraction = static_cast<float>((_value - whole) * 1000.0f);
  return fraction != 0.0f ? 3 : 0;
}

const char* FloatToString(float _value) {
  return Store(Format("%.*f", FloatPrecision(_value), _value));
}

const char* IntToString(int _value) { return Store(Format("%d", _value)); }

// Returns literals rather than the shared buffer, so its result survives later calls.
const char* BoolToString(bool _value) { return _value ? "true" : "false"; }

const char* ShortVectorToString(s16 _x, s16 _y) { return Store(Format("%i %i", _x, _y)); }

const char* RectToString(float _x, float _y, float _width, float _height) {
  return Store(Format("%.*f %.*f %.*f %.*f", FloatPrecision(_x), _x, FloatPrecision(_y), _y,
                      FloatPrecision(_width), _width, FloatPrecision(_height), _height));
}

const char* RectToString(const Rect<float>& _rect) {
  return RectToString(_rect.X, _rect.Y, _rect.Width, _rect.Height);
}

const char* VectorToString(const Vector<float>& _vector) {
  return Store(Format("%.*f %.*f", FloatPrecision(_vector.x), _vector.x, FloatPrecision(_vector.y), _vector.y));
}

const char* IntVectorToString(const Vector<int>& _vector) { return Store(Format("%i %i", _vector.x, _vector.y)); }

const char* PolyToString(const Poly<4>& _poly) {
  std::string text;
  for (unsigned int i = 0; i < 4; ++i) {
    const Vector<float>& p = _poly.Point(i);
    // Only points after the first get a leading space, giving "x0 y0 x1 y1 x2 y2 x3 y3".
    text += Format(i == 0 ? "%.*f %.*f" : " %.*f %.*f", FloatPrecision(p.x), p.x, FloatPrecision(p.y), p.y);
  }
  return Store(text);
}

const char* ColorToString(const graphics::Color& _color) {
  // The packed colour is printed as one signed decimal int.
  return Store(Format("%d", static_cast<int>(_color.ToARGB())));
}

}  // namespace vq::misc

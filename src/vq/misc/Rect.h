// Axis-aligned rectangles (X, Y, Width, Height) covering [X, X + Width) x [Y, Y + Height).
// Used as Rect<float>, Rect<int> and Rect<short> (source rectangles in texture pixels).
// Edge sums are computed in a wider type (see WideScalar) and stored back with the usual
// narrowing, so integer rectangles near the limits never overflow.
#pragma once
#include <algorithm>
#include <type_traits>

#include "vq/misc/ScalarCast.h"
#include "vq/misc/Vector.h"

namespace vq::misc {

template <typename T>
struct Rect;

// The implicit conversions between rectangle types: float and int both ways, and either
// of them into short. A short rectangle converts to nothing (scripts rely on that).
namespace detail {
template <typename From, typename To>
constexpr bool kIsRectConvertible = (std::is_same_v<From, int> && std::is_same_v<To, float>) ||
                                    (std::is_same_v<From, float> && std::is_same_v<To, int>) ||
                                    ((std::is_same_v<From, int> ||
                                      std::is_same_v<From, float>)&&std::is_same_v<To, short>);
}  // namespace detail

template <typename T>
struct Rect {
  using Wide = WideScalar<T>;

  T X = 0;
  T Y = 0;
  T Width = 0;
  T Height = 0;

  constexpr Rect() = default;

  // Any mix of scalar types (a float position with an int size, four ints into a float
  // rectangle, ...); each field converted to T.
  template <typename A, typename B, typename C, typename D,
            std::enable_if_t<std::is_arithmetic_v<A> && std::is_arithmetic_v<B> && std::is_arithmetic_v<C> &&
                                 std::is_arithmetic_v<D>,
                             int> = 0>
  constexpr Rect(A _x, B _y, C _width, D _height)
      : X(ScalarCast<T>(_x)),
        Y(ScalarCast<T>(_y)),
        Width(ScalarCast<T>(_width)),
        Height(ScalarCast<T>(_height)) {}

  // From two corners in any order: the smaller coordinate of each axis becomes the
  // position, the difference the size, so the size is never negative.
  template <typename U>
  constexpr Rect(const Vector<U>& _a, const Vector<U>& _b) {
    const WideScalar<U> left = std::min<WideScalar<U>>(_a.x, _b.x);
    const WideScalar<U> top = std::min<WideScalar<U>>(_a.y, _b.y);
    X = ScalarCast<T>(left);
    Y = ScalarCast<T>(top);
    Width = ScalarCast<T>(std::max<WideScalar<U>>(_a.x, _b.x) - left);
    Height = ScalarCast<T>(std::max<WideScalar<U>>(_a.y, _b.y) - top);
  }

  // Float to int truncates each field toward zero; into short keeps the low 16 bits.
  template <typename U, std::enable_if_t<detail::kIsRectConvertible<U, T>, int> = 0>
  constexpr Rect(const Rect<U>& _other)
      : X(ScalarCast<T>(_other.X)),
        Y(ScalarCast<T>(_other.Y)),
        Width(ScalarCast<T>(_other.Width)),
        Height(ScalarCast<T>(_other.Height)) {}

  constexpr Wide Right() const { return Wide(X) + Wide(Width); }
  constexpr Wide Bottom() const { return Wide(Y) + Wide(Height); }

  // The right and bottom edges are outside.
  constexpr bool IsContains(T _x, T _y) const {
    return X <= _x && Wide(_x) < Right() && Y <= _y && Wide(_y) < Bottom();
  }

  // The other rectangle lies wholly inside, edges included; a rectangle contains itself.
  constexpr bool IsContains(const Rect& _other) const {
    return _other.X >= X && _other.Y >= Y && _other.Right() <= Right() && _other.Bottom() <= Bottom();
  }

  // Overlap with positive area: rectangles that only touch do not intersect.
  constexpr bool IsIntersects(const Rect& _other) const {
    return Wide(X) < _other.Right() && Wide(Y) < _other.Bottom() && Wide(_other.X) < Right() &&
           Wide(_other.Y) < Bottom();
  }

  // The common part; touching rectangles give a zero-width (or zero-height) strip on the
  // shared edge, disjoint ones the all-zero rectangle.
  constexpr Rect GetIntersection(const Rect& _other) const {
    const Wide left = std::max<Wide>(X, _other.X);
    const Wide top = std::max<Wide>(Y, _other.Y);
    const Wide width = std::min(Right(), _other.Right()) - left;
    const Wide height = std::min(Bottom(), _other.Bottom()) - top;
    if (width < 0 || height < 0) {
      return Rect();
    }
    return Rect(left, top, width, height);
  }

  // The smallest rectangle holding both; empty rectangles take part like any other.
  constexpr Rect GetUnion(const Rect& _other) const {
    const Wide left = std::min<Wide>(X, _other.X);
    const Wide top = std::min<Wide>(Y, _other.Y);
    return Rect(left, top, std::max(Right(), _other.Right()) - left,
                std::max(Bottom(), _other.Bottom()) - top);
  }

  constexpr bool operator==(const Rect& _other) const {
    return X == _other.X && Y == _other.Y && Width == _other.Width && Height == _other.Height;
  }
  constexpr bool operator!=(const Rect& _other) const { return !(*this == _other); }
};

// Rectangles are stored in place inside binary declaration records.
static_assert(sizeof(Rect<float>) == 16 && std::is_trivially_copyable_v<Rect<float>>);
static_assert(sizeof(Rect<int>) == 16 && std::is_trivially_copyable_v<Rect<int>>);
static_assert(sizeof(Rect<short>) == 8 && std::is_trivially_copyable_v<Rect<short>>);

}  // namespace vq::misc

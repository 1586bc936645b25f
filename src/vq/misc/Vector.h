// Two-component vectors: positions, sizes and offsets. Screen coordinates grow to the
// right and downwards. Float arithmetic is single precision; conversions to the integer
// vector truncate toward zero (see ScalarCast.h for NaN and out-of-range values).
#pragma once
#include <type_traits>

#include "vq/misc/FloatMatrix.h"
#include "vq/misc/ScalarCast.h"

namespace vq::misc {

template <typename T>
struct Vector;

namespace detail {
template <typename A, typename B>
using EnableIfScalars = std::enable_if_t<std::is_arithmetic_v<A> && std::is_arithmetic_v<B>, int>;
}  // namespace detail

template <>
struct Vector<float> {
  float x = 0.f;
  float y = 0.f;

  constexpr Vector() = default;
  template <typename A, typename B, detail::EnableIfScalars<A, B> = 0>
  constexpr Vector(A _x, B _y) : x(ScalarCast<float>(_x)), y(ScalarCast<float>(_y)) {}
  constexpr Vector(const Vector<int>& _other);

  constexpr Vector operator+(const Vector& _other) const { return {x + _other.x, y + _other.y}; }
  constexpr Vector operator-(const Vector& _other) const { return {x - _other.x, y - _other.y}; }
  // The integers are converted to float first.
  constexpr Vector operator+(const Vector<int>& _other) const;
  constexpr Vector operator-(const Vector<int>& _other) const;
  constexpr Vector operator-() const { return {-x, -y}; }
  constexpr Vector& operator+=(const Vector& _other) { return *this = *this + _other; }
  constexpr Vector& operator-=(const Vector& _other) { return *this = *this - _other; }

  constexpr Vector operator*(float _factor) const { return {x * _factor, y * _factor}; }
  constexpr Vector operator/(float _divisor) const { return {x / _divisor, y / _divisor}; }
  // Division by an integer or a count: the divisor is converted to float.
  template <typename I, std::enable_if_t<std::is_integral_v<I>, int> = 0>
  constexpr Vector operator/(I _divisor) const {
    return *this / static_cast<float>(_divisor);
  }
  constexpr Vector& operator*=(float _factor) { return *this = *this * _factor; }
  constexpr Vector& operator/=(float _divisor) { return *this = *this / _divisor; }

  // The point transformed by the matrix (row-vector convention).
  constexpr Vector operator*(const FloatMatrix& _matrix) const {
    return {x * _matrix.m[0][0] + y * _matrix.m[1][0] + _matrix.m[2][0],
            x * _matrix.m[0][1] + y * _matrix.m[1][1] + _matrix.m[2][1]};
  }
  constexpr Vector& operator*=(const FloatMatrix& _matrix) { return *this = *this * _matrix; }

  constexpr float Dot(const Vector& _other) const { return x * _other.x + y * _other.y; }
  constexpr float Dot(const Vector<int>& _other) const;
  constexpr float ModSqr() const { return x * x + y * y; }

  // Exact comparison: any difference, however small, makes two vectors unequal.
  constexpr bool operator==(const Vector& _other) const { return x == _other.x && y == _other.y; }
  constexpr bool operator!=(const Vector& _other) const { return !(*this == _other); }
  constexpr bool operator==(const Vector<int>& _other) const;
};

template <>
struct Vector<int> {
  int x = 0;
  int y = 0;

  constexpr Vector() = default;
  template <typename A, typename B, detail::EnableIfScalars<A, B> = 0>
  constexpr Vector(A _x, B _y) : x(ScalarCast<int>(_x)), y(ScalarCast<int>(_y)) {}
  constexpr Vector(const Vector<float>& _other)
      : x(ScalarCast<int>(_other.x)), y(ScalarCast<int>(_other.y)) {}

  constexpr Vector operator+(const Vector& _other) const {
    return {WrapAdd(x, _other.x), WrapAdd(y, _other.y)};
  }
  constexpr Vector operator-(const Vector& _other) const {
    return {WrapSub(x, _other.x), WrapSub(y, _other.y)};
  }
  // Summed in float, then truncated.
  constexpr Vector operator+(const Vector<float>& _other) const {
    return {static_cast<float>(x) + _other.x, static_cast<float>(y) + _other.y};
  }
  // The float vector is truncated first, then subtracted as integers.
  constexpr Vector operator-(const Vector<float>& _other) const { return *this - Vector(_other); }
  constexpr Vector operator-() const { return {WrapSub(0, x), WrapSub(0, y)}; }
  constexpr Vector& operator+=(const Vector& _other) { return *this = *this + _other; }
  constexpr Vector& operator-=(const Vector& _other) { return *this = *this - _other; }

  constexpr Vector operator*(int _factor) const { return {WrapMul(x, _factor), WrapMul(y, _factor)}; }
  // Truncates toward zero; a zero divisor gives (0, 0) instead of a processor fault.
  constexpr Vector operator/(int _divisor) const {
    return {SafeDivide(x, _divisor), SafeDivide(y, _divisor)};
  }

  // The transform is computed in float, then truncated.
  constexpr Vector operator*(const FloatMatrix& _matrix) const {
    return Vector(Vector<float>(*this) * _matrix);
  }

  constexpr int Dot(const Vector& _other) const {
    return WrapAdd(WrapMul(x, _other.x), WrapMul(y, _other.y));
  }
  // Computed in float, then truncated.
  constexpr int Dot(const Vector<float>& _other) const { return ScalarCast<int>(_other.Dot(*this)); }
  constexpr int ModSqr() const { return Dot(*this); }

  constexpr bool operator==(const Vector& _other) const { return x == _other.x && y == _other.y; }
  constexpr bool operator!=(const Vector& _other) const { return !(*this == _other); }
  constexpr bool operator==(const Vector<float>& _other) const { return _other == *this; }
};

constexpr Vector<float>::Vector(const Vector<int>& _other)
    : x(static_cast<float>(_other.x)), y(static_cast<float>(_other.y)) {}

constexpr Vector<float> Vector<float>::operator+(const Vector<int>& _other) const {
  return *this + Vector(_other);
}

constexpr Vector<float> Vector<float>::operator-(const Vector<int>& _other) const {
  return *this - Vector(_other);
}

constexpr float Vector<float>::Dot(const Vector<int>& _other) const { return Dot(Vector(_other)); }

constexpr bool Vector<float>::operator==(const Vector<int>& _other) const { return *this == Vector(_other); }

constexpr Vector<float> operator*(float _factor, const Vector<float>& _vector) { return _vector * _factor; }

// Vectors are stored in place inside binary declaration records.
static_assert(sizeof(Vector<float>) == 8 && std::is_trivially_copyable_v<Vector<float>>);
static_assert(sizeof(Vector<int>) == 8 && std::is_trivially_copyable_v<Vector<int>>);

}  // namespace vq::misc

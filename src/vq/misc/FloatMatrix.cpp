/*
 * Carries out 3x3 float matrix arithmetic element by element on the row-major array; each binary
 * operator copies its left operand and applies the matching compound operator.
 */
#include "vq/misc/FloatMatrix.h"

#include "vq/diag/Assert.h"

namespace vq::misc {

FloatMatrix::FloatMatrix(float _m00, float _m01, float _m02, float _m10, float _m11, float _m12, float _m20,
                         float _m21, float _m22)
    : m{{_m00, _m01, _m02}, {_m10, _m11, _m12}, {_m20, _m21, _m22}} {}

float& FloatMatrix::Elem(unsigned int _row, unsigned int _col) {
  VQ_ASSERT_TEXT(_row < 3 && _col < 3, "_row<3 && _col<3");
  // After the assertion an index past 2 is clamped: Elem(5, 1) returns m[2][1].
  return m[_row < 3 ? _row : 2][_col < 3 ? _col : 2];
}

float FloatMatrix::Elem(unsigned int _row, unsigned int _col) const {
  // The const overload reuses the mutable one and only reads the element.
  return const_cast<FloatMatrix*>(this)->Elem(_row, _col);
}

FloatMatrix FloatMatrix::operator*(const FloatMatrix& _other) const {
  FloatMatrix result;
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      // Row of this dotted with column of _other; with row vectors this means this acts first,
      // then _other.
      result.m[row][col] =
          m[row][0] * _other.m[0][col] + m[row][1] * _other.m[1][col] + m[row][2] * _other.m[2][col];
    }
  }
  return result;
}

// The product is finished in a temporary before the assignment, so m *= m never reads a
// half-written element.
FloatMatrix& FloatMatrix::operator*=(const FloatMatrix& _other) { return *this = *this * _other; }

FloatMatrix FloatMatrix::operator+(const FloatMatrix& _other) const {
  FloatMatrix result(*this);
  return result += _other;
}

FloatMatrix& FloatMatrix::operator+=(const FloatMatrix& _other) {
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      m[row][col] += _other.m[row][col];
    }
  }
  return *this;
}

FloatMatrix FloatMatrix::operator-(const FloatMatrix& _other) const {
  FloatMatrix result(*this);
  return result -= _other;
}

FloatMatrix& FloatMatrix::operator-=(const FloatMatrix& _other) {
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      m[row][col] -= _other.m[row][col];
    }
  }
  return *this;
}

FloatMatrix FloatMatrix::operator-() const {
  FloatMatrix result(*this);
  for (auto& row : result.m) {
    for (float& value : row) {
      value = -value;
    }
  }
  return result;
}

FloatMatrix FloatMatrix::operator*(float _factor) const {
  FloatMatrix result(*this);
  return result *= _factor;
}

FloatMatrix FloatMatrix::operator/(float _divisor) const {
  FloatMatrix result(*this);
  return result /= _divisor;
}

FloatMatrix& FloatMatrix::operator*=(float _factor) {
  for (auto& row : m) {
    for (float& value : row) {
      value *= _factor;
    }
  }
  return *this;
}

FloatMatrix& FloatMatrix::operator/=(float _divisor) {
  for (auto& row : m) {
    for (float& value : row) {
      // Dividing by 0.f gives infinities or NaN under IEEE arithmetic.
      value /= _divisor;
    }
  }
  return *this;
}

}  // namespace vq::misc

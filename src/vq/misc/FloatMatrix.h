// The 3x3 transformation matrix of the engine. Points are row vectors: (x, y) becomes
// (x*m00 + y*m10 + m20, x*m01 + y*m11 + m21), so a product A*B applies A first, then B.
// The third column takes no part in point transforms.
#pragma once
#include <type_traits>

namespace vq::misc {

struct FloatMatrix {
  // Row-major: m[row][column]. Translations live in row 2.
  float m[3][3] = {{0.f, 0.f, 0.f}, {0.f, 0.f, 0.f}, {0.f, 0.f, 0.f}};

  FloatMatrix() = default;
  FloatMatrix(float _m00, float _m01, float _m02, float _m10, float _m11, float _m12, float _m20, float _m21,
              float _m22);

  // Element access for callers that take indexes from outside (scripts): an index past 2
  // is reported in the development build and reads the last row or column instead.
  float& Elem(unsigned int _row, unsigned int _col);
  float Elem(unsigned int _row, unsigned int _col) const;

  FloatMatrix operator*(const FloatMatrix& _other) const;
  FloatMatrix& operator*=(const FloatMatrix& _other);
  FloatMatrix operator+(const FloatMatrix& _other) const;
  FloatMatrix& operator+=(const FloatMatrix& _other);
  FloatMatrix operator-(const FloatMatrix& _other) const;
  FloatMatrix& operator-=(const FloatMatrix& _other);
  FloatMatrix operator-() const;
  FloatMatrix operator*(float _factor) const;
  FloatMatrix operator/(float _divisor) const;
  FloatMatrix& operator*=(float _factor);
  FloatMatrix& operator/=(float _divisor);
};

static_assert(sizeof(FloatMatrix) == 36 && std::is_trivially_copyable_v<FloatMatrix>);

}  // namespace vq::misc

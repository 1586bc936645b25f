// Comparisons of geometry values for the geometry tests.
#pragma once
#include <gtest/gtest.h>

#include <cmath>

#include "vq/misc/Geometry.h"

namespace k47test {

// Passes when each axis differs by at most _tolerance, checked per axis rather than by distance,
// so a miss of 1e-4 in both x and y still passes at the default.
inline ::testing::AssertionResult VectorNear(const vq::misc::Vector<float>& _got,
                                             const vq::misc::Vector<float>& _expected,
                                             float _tolerance = 1e-4f) {
  if (std::fabs(_got.x - _expected.x) <= _tolerance && std::fabs(_got.y - _expected.y) <= _tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "got (" << _got.x << ", " << _got.y << "), expected ("
                                       << _expected.x << ", " << _expected.y << ") within " << _tolerance;
}

inline ::testing::AssertionResult MatrixNear(const vq::misc::FloatMatrix& _got,
                                             const vq::misc::FloatMatrix& _expected,
                                             float _tolerance = 1e-5f) {
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      // The negated <= makes a NaN element fail, because a comparison with NaN is false; the first
      // element that differs is reported with its row and column.
      if (!(std::fabs(_got.m[row][col] - _expected.m[row][col]) <= _tolerance)) {
        return ::testing::AssertionFailure() << "element (" << row << ", " << col << ") is "
                                             << _got.m[row][col] << ", expected " << _expected.m[row][col];
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// Exact field-by-field comparison against doubles, so int, short and float rectangles share one
// check; on failure, both rectangles are printed in X, Y, Width, Height order.
template <typename T>
::testing::AssertionResult RectIs(const vq::misc::Rect<T>& _got, double _x, double _y, double _width,
                                  double _height) {
  if (_got.X == _x && _got.Y == _y && _got.Width == _width && _got.Height == _height) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "got (" << +_got.X << ", " << +_got.Y << ", " << +_got.Width << ", " << +_got.Height
         << "), expected (" << _x << ", " << _y << ", " << _width << ", " << _height << ")";
}

}  // namespace k47test

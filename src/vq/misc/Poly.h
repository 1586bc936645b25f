// Quadrilaterals: four float corners in order. A quad made from a rectangle runs
// clockwise on screen: (X, Y), (X + Width, Y), (X + Width, Y + Height), (X, Y + Height).
// The quad is treated as convex; its corners may run in either direction.
#pragma once
#include <cstring>
#include <type_traits>

#include "vq/misc/FloatMatrix.h"
#include "vq/misc/GeometryEpsilon.h"
#include "vq/misc/Rect.h"
#include "vq/misc/Vector.h"

namespace vq::misc {

template <unsigned int N>
class Poly;

template <>
class Poly<4> {
 public:
  static constexpr unsigned int kCorners = 4;

  Poly() = default;
  Poly(const Vector<float>& _p0, const Vector<float>& _p1, const Vector<float>& _p2, const Vector<float>& _p3)
      : m_Points{_p0, _p1, _p2, _p3} {}

  // Corner 0 to 3. An index past 3 comes from outside (scripts) and wraps around rather
  // than reach past the quad.
  Vector<float>& Point(unsigned int _index) { return m_Points[_index % kCorners]; }
  const Vector<float>& Point(unsigned int _index) const { return m_Points[_index % kCorners]; }

  Poly operator+(const Vector<float>& _offset) const { return Poly(*this) += _offset; }
  Poly operator-(const Vector<float>& _offset) const { return Poly(*this) -= _offset; }
  Poly& operator+=(const Vector<float>& _offset);
  Poly& operator-=(const Vector<float>& _offset);
  Poly operator*(const FloatMatrix& _matrix) const { return Poly(*this) *= _matrix; }
  Poly& operator*=(const FloatMatrix& _matrix);
  Poly operator*(float _factor) const;
  // About the origin, not the quad's centre.
  void Scale(float _sx, float _sy);

  // Corner by corner in numbered order, each coordinate within 0.001: the same quad
  // listed from another starting corner is not equal.
  bool operator==(const Poly& _other) const;
  bool operator!=(const Poly& _other) const { return !(*this == _other); }

  // Strictly inside: a point on an edge's line, and every point of a degenerate quad,
  // is outside.
  bool IsContains(float _x, float _y) const;
  // One quad holds all corners of the other, or an edge of one crosses an edge of the
  // other away from their end points.
  bool IsIntersects(const Poly& _other) const;
  Rect<float> GetBoundingRect() const;

 private:
  Vector<float> m_Points[kCorners];
};

static_assert(sizeof(Poly<4>) == 32 && std::is_trivially_copyable_v<Poly<4>>);

// The strict inside test of one quad with its edges' directions worked out once, for many
// points against the same quad: the arithmetic, so the answers, of Poly<4>::IsContains.
class QuadInside {
 public:
  QuadInside() = default;
  explicit QuadInside(const Poly<4>& _quad);

  bool IsContains(float _x, float _y) const {
    // Every other edge must see the point on the same side as the first (corner 2 -> 3), by
    // a margin; a product below it (opposite side, on the line, a degenerate quad or a NaN)
    // is out. The four sides in one go, each the same w.x * d.y - w.y * d.x as alone.
    const Lanes side = (_x - Load(m_StartX)) * Load(m_DirectionY) - (_y - Load(m_StartY)) * Load(m_DirectionX);
    const auto clear = side[0] * side >= kGeometryEpsilon;
    return clear[1] & clear[2] & clear[3];
  }

 private:
  using Lanes = float __attribute__((vector_size(16)));
  // Plain arrays, loaded as lanes: aligned lanes would pad the structures that hold this.
  static Lanes Load(const float (&_values)[4]) {
    Lanes lanes;
    std::memcpy(&lanes, _values, sizeof(lanes));
    return lanes;
  }

  // Edges 2 -> 3, 3 -> 0, 0 -> 1, 1 -> 2, coordinate by coordinate.
  float m_StartX[4] = {}, m_StartY[4] = {}, m_DirectionX[4] = {}, m_DirectionY[4] = {};
};

Poly<4> Poly4FromRect(const Rect<float>& _rect);
Poly<4> Poly4FromPoints(const Vector<float>& _p0, const Vector<float>& _p1, const Vector<float>& _p2,
                        const Vector<float>& _p3);

}  // namespace vq::misc

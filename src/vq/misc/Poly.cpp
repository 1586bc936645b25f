/*
 * Implements the quad operations: corner-by-corner arithmetic, equality within a tolerance, strict
 * containment, intersection and bounding rectangles. IsContains passes its work to a QuadInside
 * built for that call. IsIntersects combines that containment test with the segment crossing test
 * from the geometry functions.
 */
#include "vq/misc/Poly.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "vq/misc/GeometryFunctions.h"

namespace vq::misc {

Poly<4>& Poly<4>::operator+=(const Vector<float>& _offset) {
  for (Vector<float>& point : m_Points) {
    point += _offset;
  }
  return *this;
}

Poly<4>& Poly<4>::operator-=(const Vector<float>& _offset) {
  for (Vector<float>& point : m_Points) {
    point -= _offset;
  }
  return *this;
}

// Transforms each corner separately with the matrix.
Poly<4>& Poly<4>::operator*=(const FloatMatrix& _matrix) {
  for (Vector<float>& point : m_Points) {
    point *= _matrix;
  }
  return *this;
}

// Scales uniformly about the origin, like Scale.
Poly<4> Poly<4>::operator*(float _factor) const {
  Poly result(*this);
  result.Scale(_factor, _factor);
  return result;
}

void Poly<4>::Scale(float _sx, float _sy) {
  for (Vector<float>& point : m_Points) {
    point.x *= _sx;
    point.y *= _sy;
  }
}

// For example, corners that differ by 0.0005 in x compare equal, while a difference of 0.002 does
// not.
bool Poly<4>::operator==(const Poly& _other) const {
  for (unsigned int i = 0; i < kCorners; ++i) {
    const Vector<float> difference = _other.m_Points[i] - m_Points[i];
    if (std::fabs(difference.x) > kGeometryEpsilon || std::fabs(difference.y) > kGeometryEpsilon) {
      return false;
    }
  }
  return true;
}

// A QuadInside is built on every call; for many points against one quad, build the QuadInside once
// and reuse it.
bool Poly<4>::IsContains(float _x, float _y) const { return QuadInside(*this).IsContains(_x, _y); }

QuadInside::QuadInside(const Poly<4>& _quad) {
  // Edge 0 has to be 2 -> 3, because QuadInside::IsContains measures every side against lane 0.
  static constexpr unsigned int kEdgeStarts[Poly<4>::kCorners] = {2, 3, 0, 1};
  for (unsigned int edge = 0; edge < Poly<4>::kCorners; ++edge) {
    const unsigned int start = kEdgeStarts[edge];
    // For start 3, Point(4) wraps to corner 0 and closes the edge 3 -> 0.
    const Vector<float> direction = _quad.Point(start + 1) - _quad.Point(start);
    m_StartX[edge] = _quad.Point(start).x;
    m_StartY[edge] = _quad.Point(start).y;
    m_DirectionX[edge] = direction.x;
    m_DirectionY[edge] = direction.y;
  }
}

bool Poly<4>::IsIntersects(const Poly& _other) const {
  auto holdsAllCorners = [](const Poly& _outer, const Poly& _inner) {
    return std::all_of(std::begin(_inner.m_Points), std::end(_inner.m_Points),
                       [&](const Vector<float>& _p) { return _outer.IsContains(_p.x, _p.y); });
  };
  // Containment is tested first, because a quad lying wholly inside the other crosses none of its
  // edges.
  if (holdsAllCorners(*this, _other) || holdsAllCorners(_other, *this)) {
    return true;
  }
  for (unsigned int i = 0; i < kCorners; ++i) {
    const Vector<float>& a1 = m_Points[i];
    const Vector<float>& a2 = m_Points[(i + 1) % kCorners];
    for (unsigned int j = 0; j < kCorners; ++j) {
      Vector<float> meeting;
      // The crossing must lie strictly inside both edges. Quads that only touch at corners do not
      // count, and neither do parallel edges, even where they overlap.
      if (GetSegmentsIntersect(a1, a2, _other.m_Points[j], _other.m_Points[(j + 1) % kCorners], meeting)) {
        return true;
      }
    }
  }
  return false;
}

Rect<float> Poly<4>::GetBoundingRect() const {
  // Starting from corner 0 rather than from infinities makes each bound exactly one of the corner
  // coordinates.
  Vector<float> low = m_Points[0];
  Vector<float> high = m_Points[0];
  for (const Vector<float>& point : m_Points) {
    low.x = std::min(low.x, point.x);
    low.y = std::min(low.y, point.y);
    high.x = std::max(high.x, point.x);
    high.y = std::max(high.y, point.y);
  }
  // Two-corner construction gives a non-negative width and height: high minus low.
  return Rect<float>(low, high);
}

Poly<4> Poly4FromRect(const Rect<float>& _rect) {
  const float right = _rect.X + _rect.Width;
  const float bottom = _rect.Y + _rect.Height;
  // The corners run clockwise on screen, starting at the top-left.
  return Poly<4>({_rect.X, _rect.Y}, {right, _rect.Y}, {right, bottom}, {_rect.X, bottom});
}

Poly<4> Poly4FromPoints(const Vector<float>& _p0, const Vector<float>& _p1, const Vector<float>& _p2,
                        const Vector<float>& _p3) {
  return Poly<4>(_p0, _p1, _p2, _p3);
}

}  // namespace vq::misc

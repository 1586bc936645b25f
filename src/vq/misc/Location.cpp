/*
 * Converts between a quad and its placement. The constructor splits a quad into a centre and a
 * contour relative to it, and every query rebuilds the placed quad through GetPoly before testing
 * or converting a point.
 */
#include "vq/misc/Location.h"

#include "vq/misc/GeometryFunctions.h"

namespace vq::misc {

Location::Location(const Poly<4>& _quad) {
  // The diagonals 0-2 and 1-3 meet inside a convex quad; when they are parallel, position keeps
  // its default value.
  GetLinesIntersect(_quad.Point(0), _quad.Point(2), _quad.Point(1), _quad.Point(3), position);
  contour = _quad - position;
}

// The contour is rotated before the position is added, so it turns about the position rather than
// the scene origin.
Poly<4> Location::GetPoly() const { return contour * MatrixRotation(angle) + position; }

bool Location::IsContains(const Vector<float>& _point) const {
  return GetPoly().IsContains(_point.x, _point.y);
}

Vector<float> Location::GetPolyPos(const Vector<float>& _point) const {
  return Poly4ConvertToLocalPos(GetPoly(), _point);
}

Vector<float> Location::GetAbsPos(const Vector<float>& _local) const {
  return Poly4ConvertToAbsPos(GetPoly(), _local);
}

// Only the contour is scaled, so the quad grows about its position.
void Location::Scale(float _sx, float _sy) { contour.Scale(_sx, _sy); }

}  // namespace vq::misc

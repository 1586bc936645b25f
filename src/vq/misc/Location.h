// The placement of a scene object: a contour relative to a position, turned by an angle
// about that position.
#pragma once
#include "vq/misc/Poly.h"
#include "vq/misc/Vector.h"

namespace vq::misc {

struct Location {
  Vector<float> position;
  Poly<4> contour;    // relative to the position, before rotation
  float angle = 0.f;  // radians, in the sense of MatrixRotation

  Location() = default;
  Location(const Vector<float>& _position, const Poly<4>& _contour, float _angle)
      : position(_position), contour(_contour), angle(_angle) {}
  // Placed at the intersection of the quad's diagonals (left at (0, 0) when they are
  // parallel), the contour the corners relative to it, angle 0. Implicit on purpose:
  // a quad serves wherever a location is expected.
  Location(const Poly<4>& _quad);

  // The contour turned by the angle and moved by the position.
  Poly<4> GetPoly() const;
  bool IsContains(const Vector<float>& _point) const;
  // The point in the placed quad's own coordinates: (0, 0) at corner 0, (1, 1) at corner 2.
  Vector<float> GetPolyPos(const Vector<float>& _point) const;
  // The reverse of GetPolyPos.
  Vector<float> GetAbsPos(const Vector<float>& _local) const;
  // Every contour corner scaled; position and angle unchanged.
  void Scale(float _sx, float _sy);
};

}  // namespace vq::misc

// The free geometry functions of the engine. Float arithmetic is single precision; the
// tolerance kGeometryEpsilon is the float nearest to 0.001.
#pragma once
#include <utility>

#include "vq/misc/FloatMatrix.h"
#include "vq/misc/GeometryEpsilon.h"
#include "vq/misc/Poly.h"
#include "vq/misc/Vector.h"

namespace vq::misc {

// GetAngle's result: whether the angle exists, and the angle.
using BoolFloatPair = std::pair<bool, float>;

FloatMatrix MatrixIdentity();
FloatMatrix MatrixScale(float _sx, float _sy);
FloatMatrix MatrixTranslation(float _tx, float _ty);
// Rows (cos a, sin a, 0), (-sin a, cos a, 0), (0, 0, 1): on screen (y down) a positive
// angle turns clockwise.
FloatMatrix MatrixRotation(float _angle);
// Rotation about the centre (cx, cy), which stays where it is.
FloatMatrix MatrixRotation(float _angle, float _cx, float _cy);
// Adjugate over determinant; a singular matrix gives non-finite entries, not a fault.
FloatMatrix MatrixInvert(const FloatMatrix& _matrix);

float CalculateFloatVectorModule(const Vector<float>& _vector);

// Limits the value to [lo, hi]; the bounds are swapped first when lo > hi. A NaN value
// comes back unchanged.
template <typename T>
T Clamp(T _value, T _lo, T _hi) {
  if (_lo > _hi) {
    std::swap(_lo, _hi);
  }
  if (_value < _lo) {
    return _lo;
  }
  if (_value > _hi) {
    return _hi;
  }
  return _value;
}

// The foot of the perpendicular from p to the infinite line through a and b.
Vector<float> GetOrthogonalPos(const Vector<float>& _a, const Vector<float>& _b, const Vector<float>& _p);
// The point of the segment a-b nearest to p.
Vector<float> GetNearestSegmentPos(const Vector<float>& _a, const Vector<float>& _b, const Vector<float>& _p);
// The intersection of the infinite lines a1-a2 and b1-b2; false, out untouched, when they
// are parallel.
bool GetLinesIntersect(const Vector<float>& _a1, const Vector<float>& _a2, const Vector<float>& _b1,
                       const Vector<float>& _b2, Vector<float>& _out);
// For a point already known to lie on the line a-b: whether it is strictly between a and b.
bool IsPosOnSegment(const Vector<float>& _p, const Vector<float>& _a, const Vector<float>& _b);
// The lines' intersection (out, written whenever the lines are not parallel), true only
// when it lies strictly inside both segments: a meeting at an end point does not count.
bool GetSegmentsIntersect(const Vector<float>& _a1, const Vector<float>& _a2, const Vector<float>& _b1,
                          const Vector<float>& _b2, Vector<float>& _out);
// The cubic Bezier point; note the order: start, end, then the two control points.
Vector<float> GetBezierPos(const Vector<float>& _start, const Vector<float>& _end,
                           const Vector<float>& _control1, const Vector<float>& _control2, float _t);
// The signed angle at a from the direction a->b to the direction a->c; (false, 0) when b
// or c lies within 0.001 of a. The sign is the opposite of MatrixRotation's sense:
// rotating b - a by MatrixRotation(-angle) gives the direction of c - a.
BoolFloatPair GetAngle(const Vector<float>& _a, const Vector<float>& _b, const Vector<float>& _c);

// The point's parametric coordinates (u, v) in the quad: (0, 0) at corner 0, (1, 0) at
// corner 1, (1, 1) at corner 2, (0, 1) at corner 3.
Vector<float> Poly4ConvertToLocalPos(const Poly<4>& _quad, const Vector<float>& _point);
// The reverse: the absolute point of parametric coordinates.
Vector<float> Poly4ConvertToAbsPos(const Poly<4>& _quad, const Vector<float>& _local);

}  // namespace vq::misc

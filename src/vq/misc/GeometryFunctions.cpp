#include "vq/misc/GeometryFunctions.h"

#include <algorithm>
#include <cmath>

namespace vq::misc {

namespace {

// Step 1 of the inverse quad mapping snaps points this close to a corner.
constexpr float kCornerSnap = 0.01f;
// Turns of the quad tried while the quadratic term of the inverse mapping vanishes.
constexpr float kRetryTurn = 0.17452778f;  // 3.1415 / 18
constexpr int kRetryTurns = 10;
// The parameter given when the mapping has no answer at all (a degenerate quad).
constexpr float kNoParameter = 0.5f;

float Distance(const Vector<float>& _a, const Vector<float>& _b) {
  return CalculateFloatVectorModule(_a - _b);
}

// The parameter t for which p lies between s0 + t(s1 - s0) and t0 + t(t1 - t0).
float QuadParameter(Vector<float> _s0, Vector<float> _s1, Vector<float> _t0, Vector<float> _t1,
                    Vector<float> _p) {
  if (Distance(_p, _s0) < kCornerSnap || Distance(_p, _t0) < kCornerSnap) {
    return 0.f;
  }
  if (Distance(_p, _s1) < kCornerSnap || Distance(_p, _t1) < kCornerSnap) {
    return 1.f;
  }

  Vector<float> meeting;
  if (!GetLinesIntersect(_s0, _t0, _s1, _t1, meeting)) {
    // The lines s0-t0 and s1-t1 are parallel: the parameter is the distance across them.
    const Vector<float> q1 = GetOrthogonalPos(_s1, _t1, _s0);
    const Vector<float> q2 = GetOrthogonalPos(_s0, q1, _p);
    const float across = Distance(_s0, q1);
    if (across < kGeometryEpsilon) {
      return kNoParameter;  // both lines coincide: the quad has no area
    }
    float t = Distance(_s0, q2) / across;
    const float farSqr = (q1 - q2).ModSqr();
    if (farSqr > (_s0 - q1).ModSqr() && farSqr > (_s0 - q2).ModSqr()) {
      t = -t;  // q2 lies on the far side of s0
    }
    return t;
  }

  // p = (1 - w)(s0 + t e3) + w(t0 + t(t1 - t0)) for some w gives a t^2 + b t + c = 0.
  float a = 0.f;
  float b = 0.f;
  float c = 0.f;
  auto computeCoefficients = [&] {
    const Vector<float> e1 = _t0 - _s0;
    const Vector<float> e2 = _t1 - _t0 - _s1 + _s0;
    const Vector<float> e3 = _s1 - _s0;
    const Vector<float> q = _p - _s0;
    a = e3.y * e2.x - e2.y * e3.x;
    b = e2.y * q.x - e1.y * e3.x + e3.y * e1.x - q.y * e2.x;
    c = e1.y * q.x - q.y * e1.x;
  };
  computeCoefficients();
  const FloatMatrix turn = MatrixRotation(kRetryTurn);
  for (int turns = 0; std::fabs(a) < kGeometryEpsilon; ++turns) {
    if (turns == kRetryTurns) {
      // The coefficients are cross products, which no turn changes: a vanishing quadratic
      // term means two opposite edges are parallel (a trapezoid), and the equation is
      // linear. Solve it rather than give every point of such a quad the same answer.
      if (std::fabs(b) < kGeometryEpsilon) {
        return kNoParameter;
      }
      return -c / b;
    }
    _s0 *= turn;
    _s1 *= turn;
    _t0 *= turn;
    _t1 *= turn;
    _p *= turn;
    computeCoefficients();
  }

  // Some points beyond the quad lie on no line of the family (a negative discriminant,
  // where the plain formula answers NaN); taking the discriminant as zero answers the
  // vertex -b / 2a instead. Points inside a convex quad always have two real roots.
  const float root = std::sqrt(std::max(0.f, b * b - 4.f * a * c));
  const float t1 = (-b + root) / (2.f * a);
  const float t2 = (-b - root) / (2.f * a);
  auto distanceAt = [&](float _t) {
    const Vector<float> start = _s0 + (_s1 - _s0) * _t;
    const Vector<float> end = _t0 + (_t1 - _t0) * _t;
    return Distance(_p, GetNearestSegmentPos(start, end, _p));
  };
  return distanceAt(t1) < distanceAt(t2) ? t1 : t2;
}

}  // namespace

FloatMatrix MatrixIdentity() { return FloatMatrix(1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f); }

FloatMatrix MatrixScale(float _sx, float _sy) {
  return FloatMatrix(_sx, 0.f, 0.f, 0.f, _sy, 0.f, 0.f, 0.f, 1.f);
}

FloatMatrix MatrixTranslation(float _tx, float _ty) {
  return FloatMatrix(1.f, 0.f, 0.f, 0.f, 1.f, 0.f, _tx, _ty, 1.f);
}

FloatMatrix MatrixRotation(float _angle) {
  const float cosine = static_cast<float>(std::cos(static_cast<double>(_angle)));
  const float sine = static_cast<float>(std::sin(static_cast<double>(_angle)));
  return FloatMatrix(cosine, sine, 0.f, -sine, cosine, 0.f, 0.f, 0.f, 1.f);
}

FloatMatrix MatrixRotation(float _angle, float _cx, float _cy) {
  return MatrixTranslation(-_cx, -_cy) * MatrixRotation(_angle) * MatrixTranslation(_cx, _cy);
}

FloatMatrix MatrixInvert(const FloatMatrix& _matrix) {
  const auto& m = _matrix.m;
  const float cofactor00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
  const float cofactor01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
  const float cofactor02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
  const float determinant = m[0][0] * cofactor00 + m[0][1] * cofactor01 + m[0][2] * cofactor02;
  FloatMatrix adjugate(
      cofactor00, m[0][2] * m[2][1] - m[0][1] * m[2][2], m[0][1] * m[1][2] - m[0][2] * m[1][1], cofactor01,
      m[0][0] * m[2][2] - m[0][2] * m[2][0], m[0][2] * m[1][0] - m[0][0] * m[1][2], cofactor02,
      m[0][1] * m[2][0] - m[0][0] * m[2][1], m[0][0] * m[1][1] - m[0][1] * m[1][0]);
  return adjugate /= determinant;
}

float CalculateFloatVectorModule(const Vector<float>& _vector) { return std::sqrt(_vector.ModSqr()); }

Vector<float> GetOrthogonalPos(const Vector<float>& _a, const Vector<float>& _b, const Vector<float>& _p) {
  if (std::fabs(_b.x - _a.x) < kGeometryEpsilon) {
    return {_a.x, _p.y};
  }
  if (std::fabs(_b.y - _a.y) < kGeometryEpsilon) {
    return {_p.x, _a.y};
  }
  const float k = (_b.y - _a.y) / (_b.x - _a.x);
  const float c = _a.y - _a.x * k;
  const float x = ((_p.x / k + _p.y) - c) / (1.f / k + k);
  return {x, k * x + c};
}

Vector<float> GetNearestSegmentPos(const Vector<float>& _a, const Vector<float>& _b,
                                   const Vector<float>& _p) {
  const Vector<float> foot = GetOrthogonalPos(_a, _b, _p);
  const float length = Distance(_b, _a);
  const float fromA = Distance(_a, foot);
  const float fromB = Distance(_b, foot);
  if (fromA < length && fromB < length) {
    return foot;
  }
  return fromB <= fromA ? _b : _a;
}

bool GetLinesIntersect(const Vector<float>& _a1, const Vector<float>& _a2, const Vector<float>& _b1,
                       const Vector<float>& _b2, Vector<float>& _out) {
  const float determinant = (_b2.y - _b1.y) * (_a2.x - _a1.x) - (_b2.x - _b1.x) * (_a2.y - _a1.y);
  if (std::fabs(determinant) < kGeometryEpsilon) {
    return false;
  }
  const float u = ((_b2.x - _b1.x) * (_a1.y - _b1.y) - (_b2.y - _b1.y) * (_a1.x - _b1.x)) / determinant;
  _out = _a1 + (_a2 - _a1) * u;
  return true;
}

bool IsPosOnSegment(const Vector<float>& _p, const Vector<float>& _a, const Vector<float>& _b) {
  const float lengthSqr = (_b - _a).ModSqr();
  return (_a - _p).ModSqr() < lengthSqr && (_b - _p).ModSqr() < lengthSqr;
}

bool GetSegmentsIntersect(const Vector<float>& _a1, const Vector<float>& _a2, const Vector<float>& _b1,
                          const Vector<float>& _b2, Vector<float>& _out) {
  return GetLinesIntersect(_a1, _a2, _b1, _b2, _out) && IsPosOnSegment(_out, _a1, _a2) &&
         IsPosOnSegment(_out, _b1, _b2);
}

Vector<float> GetBezierPos(const Vector<float>& _start, const Vector<float>& _end,
                           const Vector<float>& _control1, const Vector<float>& _control2, float _t) {
  const float u = 1.f - _t;
  return _start * (u * u * u) + _control1 * (3.f * u * u * _t) + _control2 * (3.f * u * _t * _t) +
         _end * (_t * _t * _t);
}

BoolFloatPair GetAngle(const Vector<float>& _a, const Vector<float>& _b, const Vector<float>& _c) {
  const Vector<float> ab = _b - _a;
  const Vector<float> ac = _c - _a;
  const float lengthAB = CalculateFloatVectorModule(ab);
  const float lengthAC = CalculateFloatVectorModule(ac);
  if (!(lengthAB >= kGeometryEpsilon && lengthAC >= kGeometryEpsilon)) {
    return {false, 0.f};
  }
  const float cosine =
      Clamp((ab.ModSqr() + ac.ModSqr() - (_c - _b).ModSqr()) / (2.f * lengthAB * lengthAC), -1.f, 1.f);
  float angle = std::acos(cosine);
  const float turnedForward = Distance(ab * MatrixRotation(angle), ac);
  const float turnedBack = Distance(ab * MatrixRotation(-angle), ac);
  if (turnedBack > turnedForward) {
    angle = -angle;
  }
  return {true, angle};
}

Vector<float> Poly4ConvertToLocalPos(const Poly<4>& _quad, const Vector<float>& _point) {
  const Vector<float>& c0 = _quad.Point(0);
  const Vector<float>& c1 = _quad.Point(1);
  const Vector<float>& c2 = _quad.Point(2);
  const Vector<float>& c3 = _quad.Point(3);
  return {QuadParameter(c0, c1, c3, c2, _point), QuadParameter(c0, c3, c1, c2, _point)};
}

Vector<float> Poly4ConvertToAbsPos(const Poly<4>& _quad, const Vector<float>& _local) {
  const Vector<float>& c0 = _quad.Point(0);
  const Vector<float>& c1 = _quad.Point(1);
  const Vector<float>& c2 = _quad.Point(2);
  const Vector<float>& c3 = _quad.Point(3);
  const Vector<float> p1 = c0 + (c1 - c0) * _local.x;
  const Vector<float> p2 = c3 + (c2 - c3) * _local.x;
  const Vector<float> p3 = c0 + (c3 - c0) * _local.y;
  const Vector<float> p4 = c1 + (c2 - c1) * _local.y;
  Vector<float> result = p1;
  GetLinesIntersect(p1, p2, p3, p4, result);
  return result;
}

}  // namespace vq::misc

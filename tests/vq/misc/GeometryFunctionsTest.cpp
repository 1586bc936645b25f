/*
 * Checks the geometry helpers on fixed cases: matrix builders and inversion, clamping, projections
 * onto lines and segments, intersections, Bezier points, signed angles, and the mapping between a
 * four-cornered polygon and local coordinates from (0, 0) to (1, 1). Points are row vectors
 * multiplied by the matrix, so a translation lives in the third row. With y pointing down, a
 * positive rotation turns clockwise on screen. VectorNear and MatrixNear compare with a tolerance,
 * and degenerate or NaN inputs are checked to give numbers or NaN without a fault.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "vq/misc/Geometry.h"
#include "vq/misc/GeometryTestSupport.h"

using vq::misc::FloatMatrix;
using vq::misc::Poly;
using FV = vq::misc::Vector<float>;
using k47test::MatrixNear;
using k47test::VectorNear;
namespace geo = vq::misc;

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
// Only an approximation of pi in float, so comparisons that use it carry a tolerance.
const float kPi = 3.14159265f;

bool IsFinite(const FV& _v) { return std::isfinite(_v.x) && std::isfinite(_v.y); }

}  // namespace

TEST(GeometryMatrices, BuildersTransformPoints) {
  struct Case {
    FloatMatrix matrix;
    FV point, expected;
  } cases[] = {
      {geo::MatrixIdentity(), {3, -4}, {3, -4}},
      {geo::MatrixScale(2, 3), {3, -4}, {6, -12}},
      {geo::MatrixTranslation(10, -5), {3, -4}, {13, -9}},
      // A positive angle turns clockwise on screen: right becomes down.
      {geo::MatrixRotation(kPi / 2), {1, 0}, {0, 1}},
      {geo::MatrixRotation(kPi / 2), {0, 1}, {-1, 0}},
      {geo::MatrixRotation(kPi), {2, 1}, {-2, -1}},
      {geo::MatrixRotation(kPi / 2, 10, 20), {11, 20}, {10, 21}},
  };
  // Rotating by half pi about (10, 20) turns the offset (1, 0) of (11, 20) into (0, 1), giving
  // (10, 21).
  for (const Case& c : cases) {
    EXPECT_TRUE(VectorNear(c.point * c.matrix, c.expected));
  }
  // The expected matrices are written row by row: the scale sits on the diagonal and the
  // translation in the third row, which a point's implied 1 picks up.
  EXPECT_TRUE(MatrixNear(geo::MatrixScale(2, 3), FloatMatrix(2, 0, 0, 0, 3, 0, 0, 0, 1)));
  EXPECT_TRUE(MatrixNear(geo::MatrixTranslation(4, 5), FloatMatrix(1, 0, 0, 0, 1, 0, 4, 5, 1)));
}

TEST(GeometryMatrices, RotationAboutACentreKeepsTheCentre) {
  struct Case {
    float angle, cx, cy;
  } cases[] = {{0.3f, 10, 20}, {-2.f, -7.5f, 3}, {kPi, 512, 384}, {10.f, 0, 0}};
  // Angle 10 is more than a full turn and -2 is negative; both must still keep the centre within
  // 1e-3.
  for (const Case& c : cases) {
    const FloatMatrix m = geo::MatrixRotation(c.angle, c.cx, c.cy);
    EXPECT_TRUE(VectorNear(FV(c.cx, c.cy) * m, FV(c.cx, c.cy), 1e-3f));
    // Any other point keeps its distance to the centre.
    const FV moved = FV(c.cx + 3, c.cy + 4) * m;
    // The offset (3, 4) is 5 long, so the turned point must stay 5 from the centre.
    EXPECT_NEAR(geo::CalculateFloatVectorModule(moved - FV(c.cx, c.cy)), 5.f, 1e-3f);
  }
}

TEST(GeometryMatrices, InverseUndoesTheMatrix) {
  const FloatMatrix cases[] = {
      geo::MatrixRotation(0.7f, 100, 50),
      geo::MatrixScale(2, 0.5f) * geo::MatrixTranslation(-30, 12),
      FloatMatrix(2, 1, 0.5f, -1, 3, 0.25f, 4, 5, 1),
      geo::MatrixIdentity(),
  };
  // Both orders of multiplication are checked, since an inverse must undo the matrix from either
  // side.
  for (const FloatMatrix& m : cases) {
    EXPECT_TRUE(MatrixNear(geo::MatrixInvert(m) * m, geo::MatrixIdentity(), 1e-4f));
    EXPECT_TRUE(MatrixNear(m * geo::MatrixInvert(m), geo::MatrixIdentity(), 1e-4f));
  }
}

TEST(GeometryMatrices, SingularMatrixGivesNonFiniteEntriesWithoutFault) {
  // In the first matrix the second row is twice the first, the second is default-built, and the
  // third scales x by zero.
  const FloatMatrix singular[] = {
      FloatMatrix(1, 2, 3, 2, 4, 6, 0, 0, 1),
      FloatMatrix(),
      geo::MatrixScale(0, 1),
  };
  // Asks only for at least one infinite or NaN entry and for the call to return; which entries
  // turn non-finite is left open.
  for (const FloatMatrix& m : singular) {
    const FloatMatrix inverse = geo::MatrixInvert(m);
    bool anyNonFinite = false;
    for (const auto& row : inverse.m) {
      for (float value : row) {
        anyNonFinite = anyNonFinite || !std::isfinite(value);
      }
    }
    EXPECT_TRUE(anyNonFinite);
  }
}

TEST(GeometryFunctions, ModuleAndClamp) {
  EXPECT_EQ(geo::CalculateFloatVectorModule(FV(3, -4)), 5.f);
  EXPECT_EQ(geo::CalculateFloatVectorModule(FV()), 0.f);
  struct IntCase {
    int value, lo, hi, expected;
  } intCases[] = {{5, 10, 0, 5},   {-1, 0, 10, 0}, {11, 0, 10, 10},
                  {15, 10, 0, 10}, {-3, 10, 0, 0}, {7, 7, 7, 7}};
  // Reversed bounds are accepted: Clamp(5, 10, 0) keeps 5, Clamp(15, 10, 0) gives 10 and Clamp(-3,
  // 10, 0) gives 0.
  for (const IntCase& c : intCases) {
    EXPECT_EQ(geo::Clamp(c.value, c.lo, c.hi), c.expected) << c.value << " in " << c.lo << ".." << c.hi;
  }
  EXPECT_EQ(geo::Clamp<float>(0.5f, 1.f, 0.f), 0.5f);
  EXPECT_EQ(geo::Clamp<float>(-0.5f, 1.f, 0.f), 0.f);
  EXPECT_EQ(geo::Clamp<float>(1.5f, 0.f, 1.f), 1.f);
  // NaN passes through and is not replaced by a bound.
  EXPECT_TRUE(std::isnan(geo::Clamp<float>(kNaN, 0.f, 1.f)));
}

TEST(GeometryFunctions, OrthogonalPosition) {
  struct Case {
    FV a, b, p, expected;
  } cases[] = {
      {{0, 0}, {10, 0}, {5, 5}, {5, 0}},
      {{3, 0}, {3, 10}, {7, 5}, {3, 5}},
      {{0, 0}, {10, 10}, {10, 0}, {5, 5}},
      {{0, 10}, {10, 0}, {0, 0}, {5, 5}},
      {{0, 0}, {10, 10}, {20, 20}, {20, 20}},  // a point on the line is its own foot
      // Nearly vertical and nearly horizontal lines take the short cuts.
      {{0, 0}, {0.0005f, 10}, {5, 5}, {0, 5}},
      {{0, 2}, {10, 2.0005f}, {5, 7}, {5, 2}},
  };
  // For line (0, 0)-(10, 10) and p = (10, 0) the foot lies at t = (10*10 + 0*10) / 200 = 0.5,
  // which is (5, 5). The line that is off vertical by 0.0005 answers a's x with p's y, (0, 5).
  for (const Case& c : cases) {
    EXPECT_TRUE(VectorNear(geo::GetOrthogonalPos(c.a, c.b, c.p), c.expected));
  }
}

TEST(GeometryFunctions, NearestSegmentPosition) {
  struct Case {
    FV a, b, p, expected;
  } cases[] = {
      {{0, 0}, {10, 0}, {5, 5}, {5, 0}},   {{0, 0}, {10, 0}, {-3, 2}, {0, 0}},
      {{0, 0}, {10, 0}, {14, 1}, {10, 0}}, {{0, 0}, {10, 10}, {0, 10}, {5, 5}},
      {{2, 2}, {2, 2}, {7, -1}, {2, 2}},  // a segment without length
  };
  // Points beyond the ends are clamped: (-3, 2) projects before (0, 0), and (14, 1) projects at t
  // = 1.4, past (10, 0). Each therefore returns the nearer end.
  for (const Case& c : cases) {
    EXPECT_TRUE(VectorNear(geo::GetNearestSegmentPos(c.a, c.b, c.p), c.expected));
  }
}

TEST(GeometryFunctions, LineAndSegmentIntersections) {
  const FV untouched(-99, -99);
  struct Case {
    FV a1, a2, b1, b2;
    bool lines;
    bool segments;
    FV meeting;  // written whenever the lines are not parallel
  } cases[] = {
      {{0, 0}, {10, 10}, {0, 10}, {10, 0}, true, true, {5, 5}},
      // The lines meet outside the first segment.
      {{0, 0}, {2, 2}, {0, 10}, {10, 0}, true, false, {5, 5}},
      // A meeting at an end point does not count for segments.
      {{0, 0}, {10, 0}, {5, 0}, {5, 5}, true, false, {5, 0}},
      {{0, 0}, {10, 0}, {10, 0}, {20, 5}, true, false, {10, 0}},
      // Parallel and coincident lines: false, output untouched.
      {{0, 0}, {10, 0}, {0, 1}, {10, 1}, false, false, untouched},
      {{0, 0}, {10, 0}, {2, 0}, {5, 0}, false, false, untouched},
      {{0, 0}, {10, 10}, {1, 0}, {11, 10.0000005f}, false, false, untouched},
  };
  // The meeting point is written for any non-parallel pair even when the segments miss. Parallel,
  // coincident and nearly parallel pairs leave the output at (-99, -99).
  for (const Case& c : cases) {
    FV lineOut = untouched;
    EXPECT_EQ(geo::GetLinesIntersect(c.a1, c.a2, c.b1, c.b2, lineOut), c.lines);
    EXPECT_TRUE(VectorNear(lineOut, c.meeting));
    FV segmentOut = untouched;
    EXPECT_EQ(geo::GetSegmentsIntersect(c.a1, c.a2, c.b1, c.b2, segmentOut), c.segments);
    EXPECT_TRUE(VectorNear(segmentOut, c.meeting));
  }
}

TEST(GeometryFunctions, PositionOnSegmentIsStrict) {
  struct Case {
    FV p;
    bool on;
  } cases[] = {{{5, 0}, true},   {{0.01f, 0}, true}, {{0, 0}, false},
               {{10, 0}, false}, {{12, 0}, false},   {{-1, 0}, false}};
  // Both end points count as off the segment, while a point 0.01 inside one end is already on it.
  for (const Case& c : cases) {
    EXPECT_EQ(geo::IsPosOnSegment(c.p, FV(0, 0), FV(10, 0)), c.on) << c.p.x;
  }
}

TEST(GeometryFunctions, BezierTakesTheEndSecond) {
  const FV start(0, 0), end(4, 0), control1(0, 4), control2(4, 4);
  struct Case {
    float t;
    FV expected;
  } cases[] = {{0, start}, {1, end}, {0.5f, {2, 3}}, {0.25f, {0.625f, 2.25f}}};
  // The end is the second argument and the controls follow it. At t = 0.5 the weights for start,
  // control1, control2 and end are 1/8, 3/8, 3/8 and 1/8. This gives x = 3/8*4 + 1/8*4 = 2 and y =
  // 3/8*4 + 3/8*4 = 3.
  for (const Case& c : cases) {
    EXPECT_TRUE(VectorNear(geo::GetBezierPos(start, end, control1, control2, c.t), c.expected));
  }
}

TEST(GeometryFunctions, AngleIsSignedAgainstMatrixRotation) {
  struct Case {
    FV a, b, c;
    bool exists;
    float angle;
  } cases[] = {
      {{0, 0}, {0, 0}, {1, 0}, false, 0},
      {{3, 3}, {4, 3}, {3.0005f, 3}, false, 0},
      {{0, 0}, {1, 0}, {0, 1}, true, -kPi / 2},
      {{0, 0}, {1, 0}, {0, -1}, true, kPi / 2},
      {{0, 0}, {1, 0}, {1, 1}, true, -kPi / 4},
      {{0, 0}, {1, 0}, {5, 0}, true, 0},
      {{10, 10}, {10, 20}, {0, 10}, true, -kPi / 2},
  };
  // A zero-length a->b and an a->c only 0.0005 long both give false. Going from (1, 0) to (0, 1)
  // is a clockwise quarter turn on screen, which MatrixRotation writes as +pi/2, yet GetAngle
  // returns -pi/2.
  for (const Case& c : cases) {
    const geo::BoolFloatPair result = geo::GetAngle(c.a, c.b, c.c);
    EXPECT_EQ(result.first, c.exists);
    EXPECT_NEAR(result.second, c.angle, 1e-3f);
  }
  // Opposite directions give a half turn whose sign is left open.
  EXPECT_NEAR(std::fabs(geo::GetAngle(FV(0, 0), FV(1, 0), FV(-1, 0)).second), kPi, 1e-3f);
  EXPECT_FALSE(geo::GetAngle(FV(kNaN, 0), FV(1, 0), FV(0, 1)).first);

  // Turning a->b by MatrixRotation(-angle) points it along a->c.
  const FV a(2, -1);
  // Dividing by the module compares directions only, since a->b and a->c differ in length.
  for (const FV& c : {FV(7, 3), FV(-4, 8), FV(-6, -6), FV(1, -9), FV(9, -1.5f)}) {
    const geo::BoolFloatPair result = geo::GetAngle(a, FV(5, 1), c);
    ASSERT_TRUE(result.first);
    const FV turned = (FV(5, 1) - a) * geo::MatrixRotation(-result.second);
    const FV direction = c - a;
    EXPECT_TRUE(VectorNear(turned / geo::CalculateFloatVectorModule(turned),
                           direction / geo::CalculateFloatVectorModule(direction), 1e-3f));
  }
}

TEST(QuadMapping, AxisAlignedSquare) {
  // Corner 0 maps to (0, 0), corner 1 to (1, 0), corner 2 to (1, 1) and corner 3 to (0, 1).
  const Poly<4> square({0, 0}, {10, 0}, {10, 10}, {0, 10});
  struct Case {
    FV point, local;
  } cases[] = {
      {{0, 0}, {0, 0}},           {{10, 0}, {1, 0}},      {{10, 10}, {1, 1}},
      {{0, 10}, {0, 1}},          {{5, 5}, {0.5f, 0.5f}}, {{2.5f, 7.5f}, {0.25f, 0.75f}},
      {{0.005f, 0.005f}, {0, 0}},  // within 0.01 of a corner: snapped
      {{-5, 5}, {-0.5f, 0.5f}},    // outside: the far side of corner 0 is negative
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(VectorNear(geo::Poly4ConvertToLocalPos(square, c.point), c.local));
    // Only points inside are mapped back. The snapped corner returns to (0, 0), which is 0.005
    // from where it started, hence the 1e-2 tolerance.
    if (c.local.x >= 0) {
      EXPECT_TRUE(VectorNear(geo::Poly4ConvertToAbsPos(square, c.local), c.point, 1e-2f));
    }
  }
}

TEST(QuadMapping, RoundTripThroughGeneralQuads) {
  const struct {
    const char* name;
    Poly<4> quad;
  } quads[] = {
      {"rotated square", geo::Poly4FromRect({-20, -10, 40, 20}) * geo::MatrixRotation(0.6f, 0, 0)},
      {"parallelogram", Poly<4>({0, 0}, {100, 20}, {130, 80}, {30, 60})},
      {"perspective floor", Poly<4>({210, 300}, {820, 320}, {1000, 700}, {40, 690})},
      // Top and bottom parallel: the quadratic term vanishes for u at every point.
      {"trapezoid", Poly<4>({0, 0}, {10, 0}, {15, 10}, {-5, 10})},
      {"trapezoid on its side", Poly<4>({0, 0}, {10, -5}, {10, 15}, {0, 10})},
      {"counter-clockwise", Poly<4>({0, 100}, {120, 90}, {110, 0}, {5, 10})},
  };
  for (const auto& q : quads) {
    // u and v each take the seven values 0.05, 0.2, ... 0.95, so 49 points per quad stay clear of
    // the edges.
    for (float u = 0.05f; u < 1.f; u += 0.15f) {
      for (float v = 0.05f; v < 1.f; v += 0.15f) {
        const FV absolute = geo::Poly4ConvertToAbsPos(q.quad, FV(u, v));
        // Containment is asserted first, so a round-trip failure points at the local mapping and
        // not at a point outside the quad.
        ASSERT_TRUE(q.quad.IsContains(absolute.x, absolute.y)) << q.name;
        EXPECT_TRUE(VectorNear(geo::Poly4ConvertToLocalPos(q.quad, absolute), FV(u, v), 1e-3f))
            << q.name << " at (" << u << ", " << v << ")";
      }
    }
  }
}

TEST(QuadMapping, AnyPointAndAnyQuadGiveNumbers) {
  const Poly<4> quads[] = {
      Poly<4>({210, 300}, {820, 320}, {1000, 700}, {40, 690}),
      Poly<4>({0, 0}, {10, 0}, {15, 10}, {-5, 10}),
      Poly<4>(),                                    // all corners in one point
      Poly<4>({0, 0}, {10, 0}, {20, 0}, {30, 0}),   // all corners on one line
      Poly<4>({0, 0}, {10, 0}, {10, 0}, {0, 10}),   // a triangle
      Poly<4>({0, 0}, {10, 10}, {10, 0}, {0, 10}),  // self-crossing
  };
  // (700, -400) lies on no line of the perspective quad's families (negative discriminant).
  const FV points[] = {{5, 5},     {700, -400}, {-300, 2000}, {1e4f, -1e4f},
                       {500, 100}, {0, 0},      {15, 10},     {-50, 3}};
  // Every pairing of a degenerate or ordinary quad with a near, far or huge point must give finite
  // coordinates.
  for (const Poly<4>& quad : quads) {
    for (const FV& point : points) {
      const FV local = geo::Poly4ConvertToLocalPos(quad, point);
      EXPECT_TRUE(IsFinite(local)) << "(" << point.x << ", " << point.y << ") -> (" << local.x << ", "
                                   << local.y << ")";
    }
  }
  // A quad whose corners are all one point answers the middle, (0.5, 0.5).
  EXPECT_TRUE(VectorNear(geo::Poly4ConvertToLocalPos(Poly<4>(), FV(5, 5)), FV(0.5f, 0.5f)));
}

TEST(QuadMapping, NaNFlowsThrough) {
  const Poly<4> square({0, 0}, {10, 0}, {10, 10}, {0, 10});
  const Poly<4> floor({210, 300}, {820, 320}, {1000, 700}, {40, 690});
  // A NaN coordinate must reach the result in both directions and not be replaced by a finite
  // value.
  for (const Poly<4>& quad : {square, floor}) {
    const FV local = geo::Poly4ConvertToLocalPos(quad, FV(kNaN, 5));
    EXPECT_TRUE(std::isnan(local.x) || std::isnan(local.y));
    const FV absolute = geo::Poly4ConvertToAbsPos(quad, FV(kNaN, 0.5f));
    EXPECT_TRUE(std::isnan(absolute.x) || std::isnan(absolute.y));
  }
}

TEST(QuadMapping, AbsolutePositionOfParallelLinesIsTheFirstPoint) {
  // In a quad with no area the lines P1-P2 and P3-P4 never meet: the answer is P1.
  const Poly<4> flat({0, 0}, {10, 0}, {20, 0}, {30, 0});
  // (5, 0) is corner 0 moved u = 0.5 of the way toward corner 1.
  EXPECT_TRUE(VectorNear(geo::Poly4ConvertToAbsPos(flat, FV(0.5f, 0.5f)), FV(5, 0)));
}

/*
 * Exercises the vq::misc geometry types with Google Test: float and int vectors, int, float and
 * short rectangles, the 3x3 float matrix, four-corner polygons, and Location, which places a
 * polygon at a position and angle. Most tests fill an array of got and expected rows and loop over
 * it, so a new case is one more row. Integer vector rows pin down wrapping, saturating and
 * truncating results, and rectangle rows pin down which edges count as inside. The helpers in
 * GeometryTestSupport.h give tolerant or field-wise comparison, and AssertionRecorder lets
 * out-of-range access fire its internal assertion without ending the test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <type_traits>

#include "support/TestSupport.h"
#include "vq/misc/Geometry.h"
#include "vq/misc/GeometryTestSupport.h"

using vq::misc::FloatMatrix;
using vq::misc::Location;
using vq::misc::Poly;
using vq::misc::Rect;
using FV = vq::misc::Vector<float>;
using IV = vq::misc::Vector<int>;
using k47test::MatrixNear;
using k47test::RectIs;
using k47test::VectorNear;

namespace {

// The int limits drive the wrap and saturation rows; kNaN feeds conversions and containment
// checks, where every comparison with NaN is false.
constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();
const float kNaN = std::numeric_limits<float>::quiet_NaN();
// Pi at float precision. A quarter turn is kPi / 2, and its result is checked with VectorNear
// because the rotation is not exact.
const float kPi = 3.14159265f;

// Axis-aligned 10 by 10 reference quad starting at the origin; its diagonals cross at (5, 5),
// which the Location tests rely on.
Poly<4> Square10() { return Poly<4>({0, 0}, {10, 0}, {10, 10}, {0, 10}); }

}  // namespace

TEST(Vector, FloatOperators) {
  // The compound operators trace (1, 2) to (4, 6), then (3, 5), then (6, 10), then (1.5, 2.5).
  FV accumulated(1, 2);
  accumulated += FV(3, 4);
  accumulated -= FV(1, 1);
  accumulated *= 2.f;
  accumulated /= 4.f;
  // Every expected value is exact in binary float, so the exact EXPECT_EQ holds. The translation
  // row treats the vector as a row times the matrix: (2, 3) moved by (10, 20) gives (12, 23).
  struct Case {
    FV got;
    FV expected;
  } cases[] = {
      {FV(1, 2) + FV(3, 4), {4, 6}},
      {FV(1, 2) - FV(3, 5), {-2, -3}},
      {-FV(1, -2), {-1, 2}},
      {FV(1.5f, 2) + IV(1, 1), {2.5f, 3}},
      {FV(1.5f, 2) - IV(1, 3), {0.5f, -1}},
      {FV(1, 2) * 2.f, {2, 4}},
      {2.f * FV(1, 2), {2, 4}},
      {FV(3, 6) / 2.f, {1.5f, 3}},
      {FV(3, 6) / 2, {1.5f, 3}},
      {FV(3, 6) / 4u, {0.75f, 1.5f}},
      {accumulated, {1.5f, 2.5f}},
      {FV(IV(-3, 7)), {-3, 7}},
      {FV(2, 3) * vq::misc::MatrixTranslation(10, 20), {12, 23}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.got, c.expected);
  }
}

TEST(Vector, IntOperatorsTruncateTowardZeroAndNeverTrap) {
  // The accumulator traces (1, 1) to (3, 4), then (2, 3).
  IV accumulated(1, 1);
  accumulated += IV(2, 3);
  accumulated -= IV(1, 1);
  // In the translation row, (1, 2) moved by (0.5, 1.7) gives 1.5 and 3.7, which become 1 and 3. In
  // the saturation rows, 2.5 becomes 2 and the float range ends clamp to the int limits.
  struct Case {
    IV got;
    IV expected;
  } cases[] = {
      {IV(1, 1) + FV(0.5f, 0.5f), {1, 1}},  // 1.5 truncated
      {IV(1, 1) - FV(0.5f, 0.5f), {1, 1}},  // 0.5 truncated to 0 first
      {IV(0, 0) - FV(1.5f, -1.5f), {-1, 1}},
      {IV(2, 3) + IV(4, 5), {6, 8}},
      {IV(2, 3) - IV(4, 5), {-2, -2}},
      {-IV(2, -3), {-2, 3}},
      {IV(2, -3) * 3, {6, -9}},
      {IV(7, -7) / 2, {3, -3}},
      {accumulated, {2, 3}},
      {IV(FV(2.9f, -2.9f)), {2, -2}},
      {IV(1, 2) * vq::misc::MatrixTranslation(0.5f, 1.7f), {1, 3}},
      // Integer faults of the processor become defined results.
      {IV(5, -5) / 0, {0, 0}},
      {IV(kIntMin, 4) / -1, {kIntMin, -4}},
      {IV(kIntMax, 0) + IV(1, 0), {kIntMin, 0}},
      {-IV(kIntMin, 0), {kIntMin, 0}},
      // NaN and out-of-range floats saturate instead of being undefined.
      {IV(kNaN, 1e20f), {0, kIntMax}},
      {IV(-1e20f, 2.5), {kIntMin, 2}},
  };
  for (const Case& c : cases) {
    // The message prints the coordinates, so a failing row shows its numbers.
    EXPECT_EQ(c.got, c.expected) << "got (" << c.got.x << ", " << c.got.y << ")";
  }
}

TEST(Vector, DotAndSquaredLength) {
  EXPECT_EQ(FV(3, 4).ModSqr(), 25.f);
  EXPECT_EQ(FV(1, 2).Dot(FV(3, 4)), 11.f);
  // Mixed dot product: 0.5 * 3 + 1 * 4 = 5.5, computed in float.
  EXPECT_EQ(FV(0.5f, 1).Dot(IV(3, 4)), 5.5f);
  EXPECT_EQ(IV(3, 4).ModSqr(), 25);
  EXPECT_EQ(IV(1, 2).Dot(IV(3, 4)), 11);
  EXPECT_EQ(IV(3, 4).Dot(FV(0.5f, 0.5f)), 3);  // 3.5 truncated
  // -1.5 - 2 = -3.5 becomes -3, not -4: int results round toward zero, not down.
  EXPECT_EQ(IV(-3, -4).Dot(FV(0.5f, 0.5f)), -3);
}

TEST(Vector, EqualityIsExact) {
  EXPECT_TRUE(FV(0.1f, 0.2f) == FV(0.1f, 0.2f));
  // nextafter moves 0.2f by one representable step, and equality already fails at that difference.
  EXPECT_FALSE(FV(0.1f, 0.2f) == FV(0.1f, std::nextafter(0.2f, 1.f)));
  EXPECT_TRUE(FV(0.1f, 0.2f) != FV(0.1f, std::nextafter(0.2f, 1.f)));
  EXPECT_TRUE(FV(1, 2) == IV(1, 2));
  EXPECT_TRUE(IV(1, 2) == FV(1, 2));
  EXPECT_FALSE(IV(1, 2) == FV(1.5f, 2));
  // A NaN coordinate makes a vector unequal even to itself.
  EXPECT_FALSE(FV(kNaN, 0) == FV(kNaN, 0));
}

TEST(Rect, PointContainmentExcludesRightAndBottomEdges) {
  // Point containment is half-open, from X up to X + Width: 0 and 9 are inside a width of 10, and
  // 10 is not.
  const Rect<int> r(0, 0, 10, 10);
  struct Case {
    int x, y;
    bool inside;
  } cases[] = {{0, 0, true}, {9, 9, true}, {10, 5, false}, {5, 10, false}, {-1, 5, false}, {5, -1, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(r.IsContains(c.x, c.y), c.inside) << c.x << ", " << c.y;
  }
  EXPECT_TRUE(Rect<float>(0, 0, 1, 1).IsContains(0.999f, 0.f));
  EXPECT_FALSE(Rect<float>(0, 0, 1, 1).IsContains(1.f, 0.f));
  // Edge sums do not overflow near the limits.
  EXPECT_TRUE(Rect<int>(kIntMax - 5, 0, 10, 10).IsContains(kIntMax - 1, 5));
  // 32760 + 10 is 32770, past the short maximum of 32767, yet the last short value still counts as
  // inside.
  EXPECT_TRUE(Rect<short>(32760, 0, 10, 1).IsContains(short(32767), short(0)));
}

TEST(Rect, RectContainmentIncludesEdges) {
  // Rectangle containment is closed: {5, 5, 5, 5} ends exactly at 10 and is inside, while {5, 5,
  // 6, 5} ends at 11 and is not. An empty rectangle outside the bounds is not contained.
  const Rect<int> r(0, 0, 10, 10);
  struct Case {
    Rect<int> inner;
    bool inside;
  } cases[] = {
      {{0, 0, 10, 10}, true}, {{2, 2, 3, 3}, true},   {{5, 5, 5, 5}, true},
      {{5, 5, 6, 5}, false},  {{-1, 0, 5, 5}, false}, {{20, 20, 0, 0}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(r.IsContains(c.inner), c.inside) << c.inner.X << ", " << c.inner.Y;
  }
}

TEST(Rect, IntersectionAndUnion) {
  struct Case {
    Rect<float> a, b;
    bool intersects;
    Rect<float> intersection, unionRect;
  } cases[] = {
      // Touching along an edge: no overlap, a zero-width strip, the joined rectangle.
      {{0, 0, 10, 10}, {10, 0, 5, 5}, false, {10, 0, 0, 5}, {0, 0, 15, 10}},
      {{0, 0, 10, 10}, {20, 20, 5, 5}, false, {0, 0, 0, 0}, {0, 0, 25, 25}},
      {{0, 0, 10, 10}, {5, 5, 10, 10}, true, {5, 5, 5, 5}, {0, 0, 15, 15}},
      {{0, 0, 10, 10}, {2, 3, 4, 5}, true, {2, 3, 4, 5}, {0, 0, 10, 10}},
      // An empty rectangle takes part in the union like any other.
      {{0, 0, 0, 0}, {5, 5, 1, 1}, false, {0, 0, 0, 0}, {0, 0, 6, 6}},
  };
  for (const Case& c : cases) {
    // Each pair is checked in both orders, so the tests need intersection to be symmetric.
    EXPECT_EQ(c.a.IsIntersects(c.b), c.intersects);
    EXPECT_EQ(c.b.IsIntersects(c.a), c.intersects);
    // A touching pair yields the zero-width strip at x = 10, while a fully separate pair yields
    // the all-zero rectangle.
    const Rect<float> i = c.a.GetIntersection(c.b);
    EXPECT_TRUE(RectIs(i, c.intersection.X, c.intersection.Y, c.intersection.Width, c.intersection.Height));
    const Rect<float> u = c.a.GetUnion(c.b);
    EXPECT_TRUE(RectIs(u, c.unionRect.X, c.unionRect.Y, c.unionRect.Width, c.unionRect.Height));
  }
  // The overlap in x runs from max(0, 4) = 4 to min(10, 14) = 10, a width of 6. In y it runs from
  // 6 to 10, a height of 4.
  EXPECT_TRUE(RectIs(Rect<short>(0, 0, 10, 10).GetIntersection(Rect<short>(4, 6, 10, 10)), 4, 6, 6, 4));
  // The union in x spans -4 to max(10, -2) = 10, a width of 14. In y it spans 0 to max(10, 16) =
  // 16, a height of 16.
  EXPECT_TRUE(RectIs(Rect<int>(0, 0, 10, 10).GetUnion(Rect<int>(-4, 6, 2, 10)), -4, 0, 14, 16));
}

TEST(Rect, ConstructionAndConversion) {
  EXPECT_TRUE(RectIs(Rect<float>(), 0, 0, 0, 0));
  // Two corner points in any order give min x 2 and min y 1, with a size of |5 - 2| by |4 - 1|,
  // which is 3 by 3.
  EXPECT_TRUE(RectIs(Rect<float>(FV(5, 1), FV(2, 4)), 2, 1, 3, 3));
  EXPECT_TRUE(RectIs(Rect<int>(IV(5, 1), IV(2, 4)), 2, 1, 3, 3));
  EXPECT_TRUE(RectIs(Rect<float>(1, 2, 3, 4), 1, 2, 3, 4));
  EXPECT_TRUE(RectIs(Rect<float>(1.5f, 2.5f, 3, 4), 1.5, 2.5, 3, 4));
  EXPECT_TRUE(RectIs(Rect<float>(1, 2, 3.5f, 4.5f), 1, 2, 3.5, 4.5));
  // Float to int truncates toward zero: 1.9 becomes 1, -1.9 becomes -1, 2.5 becomes 2 and 3.99
  // becomes 3.
  EXPECT_TRUE(RectIs(Rect<int>(Rect<float>(1.9f, -1.9f, 2.5f, 3.99f)), 1, -1, 2, 3));
  EXPECT_TRUE(RectIs(Rect<float>(Rect<int>(1, -2, 3, 4)), 1, -2, 3, 4));
  // 70000 - 65536 = 4464.
  EXPECT_TRUE(RectIs(Rect<short>(70000, 0, 1, 1), 4464, 0, 1, 1));  // the low 16 bits
  EXPECT_TRUE(RectIs(Rect<short>(Rect<int>(-1, 0, 1, 1)), -1, 0, 1, 1));
  // 65537 keeps its low 16 bits, which is 1. The float row below truncates 70000.5 to 70000 and
  // then wraps it the same way.
  EXPECT_TRUE(RectIs(Rect<short>(Rect<int>(65537, 2, 3, 4)), 1, 2, 3, 4));
  EXPECT_TRUE(RectIs(Rect<short>(Rect<float>(70000.5f, 2, 3, 4)), 4464, 2, 3, 4));
  EXPECT_TRUE(Rect<int>(1, 2, 3, 4) == Rect<int>(1, 2, 3, 4));
  EXPECT_TRUE(Rect<int>(1, 2, 3, 4) != Rect<int>(1, 2, 3, 5));
  // Which rectangles stand in for which: a short rectangle converts to nothing.
  static_assert(std::is_convertible_v<Rect<int>, Rect<float>>);
  static_assert(std::is_convertible_v<Rect<float>, Rect<int>>);
  static_assert(std::is_convertible_v<Rect<int>, Rect<short>>);
  static_assert(std::is_convertible_v<Rect<float>, Rect<short>>);
  static_assert(!std::is_convertible_v<Rect<short>, Rect<int>>);
  static_assert(!std::is_convertible_v<Rect<short>, Rect<float>>);
}

TEST(FloatMatrix, ElementsAndElementWiseOperators) {
  // Arguments are taken row by row: Elem(0, 2) is the end of the first row (3), and Elem(2, 0)
  // starts the last row (7).
  const FloatMatrix m(1, 2, 3, 4, 5, 6, 7, 8, 9);
  EXPECT_EQ(m.Elem(0, 2), 3.f);
  EXPECT_EQ(m.Elem(2, 0), 7.f);
  EXPECT_TRUE(MatrixNear(FloatMatrix(), FloatMatrix(0, 0, 0, 0, 0, 0, 0, 0, 0)));
  const FloatMatrix ones(1, 1, 1, 1, 1, 1, 1, 1, 1);
  FloatMatrix compound = m;
  compound += ones;
  compound -= m;
  compound *= 4.f;
  compound /= 2.f;
  // compound traces m + ones - m = ones, then times 4, then divided by 2, giving all 2. m * ones
  // is the true matrix product, so each element is its row's sum: 6, 15 and 24.
  struct Case {
    FloatMatrix got, expected;
  } cases[] = {
      {m + ones, {2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {m - ones, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
      {-m, {-1, -2, -3, -4, -5, -6, -7, -8, -9}},
      {m * 2.f, {2, 4, 6, 8, 10, 12, 14, 16, 18}},
      {m / 2.f, {0.5f, 1, 1.5f, 2, 2.5f, 3, 3.5f, 4, 4.5f}},
      {compound, {2, 2, 2, 2, 2, 2, 2, 2, 2}},
      {m * ones, {6, 6, 6, 15, 15, 15, 24, 24, 24}},
      {m * vq::misc::MatrixIdentity(), m},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(MatrixNear(c.got, c.expected));
  }
  FloatMatrix product = m;
  product *= ones;
  EXPECT_TRUE(MatrixNear(product, m * ones));
  // Float division by zero gives infinity, with no trap.
  const FloatMatrix byZero = m / 0.f;
  EXPECT_TRUE(std::isinf(byZero.m[0][0]));
}

TEST(FloatMatrix, ProductAppliesLeftMatrixFirst) {
  const FloatMatrix moveX(1, 0, 0, 0, 1, 0, 10, 0, 1);
  const FloatMatrix scale2(2, 0, 0, 0, 2, 0, 0, 0, 1);
  const Poly<4> q({1, 1}, {1, 1}, {1, 1}, {1, 1});
  // For (1, 1), moveX * scale2 moves first, giving (11, 1), and then scales to (22, 2). scale2 *
  // moveX scales to (2, 2) and then moves to (12, 2).
  EXPECT_EQ((q * (moveX * scale2)).Point(0), FV(22, 2));
  EXPECT_EQ((q * (scale2 * moveX)).Point(0), FV(12, 2));
}

TEST(FloatMatrix, ElementOutsideTheMatrixIsReportedAndStaysInside) {
  k47test::AssertionRecorder asserts;
  FloatMatrix m(1, 2, 3, 4, 5, 6, 7, 8, 9);
  // The cast selects the const overload of Elem. The test expects column 7 to read column 2 (value
  // 3) and (5, 5) to write m[2][2], with the bound assertion recorded.
  EXPECT_EQ(static_cast<const FloatMatrix&>(m).Elem(0, 7), 3.f);
  m.Elem(5, 5) = 42.f;
  EXPECT_EQ(m.m[2][2], 42.f);
  EXPECT_TRUE(asserts.Saw("_row<3 && _col<3"));
}

TEST(Poly, PointContainmentIsStrictInEitherDirection) {
  // The same square in both windings must agree. Points on an edge or a corner and NaN coordinates
  // are all outside.
  const Poly<4> clockwise = Square10();
  const Poly<4> counter({0, 10}, {10, 10}, {10, 0}, {0, 0});
  struct Case {
    float x, y;
    bool inside;
  } cases[] = {{5, 5, true},  {0.5f, 9.5f, true}, {10, 5, false},  {5, 0, false},
               {0, 0, false}, {11, 5, false},     {-1, -1, false}, {kNaN, 5, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(clockwise.IsContains(c.x, c.y), c.inside) << c.x << ", " << c.y;
    EXPECT_EQ(counter.IsContains(c.x, c.y), c.inside) << c.x << ", " << c.y;
  }
  // A degenerate quad holds no point.
  EXPECT_FALSE(Poly<4>().IsContains(0, 0));
  // All four corners lie on one line, so the quad has no area, and even a point on that line is
  // outside.
  EXPECT_FALSE(Poly<4>({0, 0}, {10, 0}, {20, 0}, {30, 0}).IsContains(5, 0));
}

TEST(Poly, EqualityAllowsATolerancePerCorner) {
  // A shift of 0.0005 still compares equal and 0.002 does not. Corners are compared pairwise in
  // order, so the same square listed from another corner is unequal.
  const Poly<4> q = Square10();
  struct Case {
    Poly<4> other;
    bool equal;
  } cases[] = {
      {q + FV(0.0005f, 0), true},
      {q + FV(0, -0.0005f), true},
      {q + FV(0.002f, 0), false},
      {Poly<4>({10, 0}, {10, 10}, {0, 10}, {0, 0}), false},  // same quad, another start
  };
  for (const Case& c : cases) {
    EXPECT_EQ(q == c.other, c.equal);
    EXPECT_EQ(q != c.other, !c.equal);
  }
}

TEST(Poly, IntersectionOfQuads) {
  const Poly<4> q = Square10();
  struct Case {
    Poly<4> other;
    bool intersects;
  } cases[] = {
      {Poly<4>({10, 10}, {20, 10}, {20, 20}, {10, 20}), false},  // touches at a corner
      {Poly<4>({2, 2}, {4, 2}, {4, 4}, {2, 4}), true},           // inside
      {Poly<4>({-5, -5}, {15, -5}, {15, 15}, {-5, 15}), true},   // around
      {Poly<4>({5, -5}, {15, -5}, {15, 5}, {5, 5}), true},       // overlapping corner
      {Poly<4>({-5, 4}, {15, 4}, {15, 6}, {-5, 6}), true},       // a band across, no corner inside
      {Poly<4>({20, 0}, {30, 0}, {30, 10}, {20, 10}), false},
  };
  for (const Case& c : cases) {
    // Checked from both sides. The band row has no corner of either quad inside the other, so the
    // test needs edge crossings to be detected, while shared corners alone do not count as
    // intersecting.
    EXPECT_EQ(q.IsIntersects(c.other), c.intersects);
    EXPECT_EQ(c.other.IsIntersects(q), c.intersects);
  }
}

TEST(Poly, CornerOperations) {
  // The rect {1, 2, 3, 4} becomes corners (1, 2), (4, 2), (4, 6) and (1, 6), in that order.
  const Poly<4> q = vq::misc::Poly4FromRect(Rect<float>(1, 2, 3, 4));
  EXPECT_EQ(q, vq::misc::Poly4FromPoints({1, 2}, {4, 2}, {4, 6}, {1, 6}));
  EXPECT_EQ(q.Point(2), FV(4, 6));
  EXPECT_EQ(q.Point(5), q.Point(1));  // an index from outside never leaves the quad
  // moved traces: +(1, 1) gives (2, 3) to (5, 7), -(0, 2) gives (2, 1) to (5, 5), and scaling x by
  // 2 gives (4, 1) to (10, 5).
  Poly<4> moved = q;
  moved += FV(1, 1);
  moved -= FV(0, 2);
  moved *= vq::misc::MatrixScale(2, 1);
  struct Case {
    Poly<4> got, expected;
  } cases[] = {
      {q + FV(1, 1), {{2, 3}, {5, 3}, {5, 7}, {2, 7}}},
      {q + IV(1, 1), {{2, 3}, {5, 3}, {5, 7}, {2, 7}}},
      {q - FV(1, 2), {{0, 0}, {3, 0}, {3, 4}, {0, 4}}},
      {q * 2.f, {{2, 4}, {8, 4}, {8, 12}, {2, 12}}},
      {q * vq::misc::MatrixTranslation(-1, -2), {{0, 0}, {3, 0}, {3, 4}, {0, 4}}},
      {moved, {{4, 1}, {10, 1}, {10, 5}, {4, 5}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.got, c.expected);
  }
  Poly<4> scaled = q;
  // Scale multiplies each corner by (2, -1): (1, 2) becomes (2, -2).
  scaled.Scale(2, -1);
  EXPECT_EQ(scaled, Poly<4>({2, -2}, {8, -2}, {8, -6}, {2, -6}));
  // Point returns a writable corner, so the assignment changes the quad itself.
  scaled.Point(0).x = 7;
  EXPECT_EQ(scaled.Point(0), FV(7, -2));
}

TEST(Poly, BoundingRect) {
  EXPECT_TRUE(RectIs(Poly<4>().GetBoundingRect(), 0, 0, 0, 0));
  EXPECT_TRUE(RectIs(Poly<4>({5, 0}, {10, 5}, {5, 10}, {0, 5}).GetBoundingRect(), 0, 0, 10, 10));
  // x spans -3 to 2, a width of 5; y spans -4 to 7, a height of 11.
  EXPECT_TRUE(RectIs(Poly<4>({-3, 2}, {1, -4}, {2, 2}, {0, 7}).GetBoundingRect(), -3, -4, 5, 11));
}

TEST(Location, FromQuadTakesTheDiagonalsIntersection) {
  // The diagonals (0, 0)-(10, 10) and (10, 0)-(0, 10) cross at (5, 5). The contour holds the
  // corners relative to that point, and GetPoly adds the position back.
  const Location square(Square10());
  EXPECT_EQ(square.position, FV(5, 5));
  EXPECT_EQ(square.contour, Poly<4>({-5, -5}, {5, -5}, {5, 5}, {-5, 5}));
  EXPECT_EQ(square.angle, 0.f);
  EXPECT_EQ(square.GetPoly(), Square10());

  // Parallel diagonals (all corners on one line): the position stays at the origin.
  const Poly<4> flat({0, 0}, {1, 0}, {2, 0}, {3, 0});
  // With no crossing point, the position stays at zero and the contour keeps the corners as given.
  const Location line(flat);
  EXPECT_EQ(line.position, FV(0, 0));
  EXPECT_EQ(line.contour, flat);
}

TEST(Location, PlacedQuadTurnsAboutThePosition) {
  Location loc(Square10());
  loc.angle = kPi / 2;
  // Turned a quarter turn about (5, 5), corner 1 at relative (5, -5) goes to (5, 5), which is
  // absolute (10, 10).
  EXPECT_TRUE(VectorNear(loc.GetPoly().Point(1), FV(10, 10)));
  EXPECT_TRUE(loc.IsContains(FV(5, 5)));
  // The turned square still covers 0 to 10, so x = 10.5 lies outside.
  EXPECT_FALSE(loc.IsContains(FV(10.5f, 5)));

  Location tilted(FV(100, 50), Poly<4>({-20, -10}, {20, -10}, {20, 10}, {-20, 10}), 0.5f);
  // GetAbsPos maps a fractional place in the quad to absolute coordinates, and GetPolyPos maps it
  // back. The centre (0.5, 0.5) lands on the position.
  const FV point = tilted.GetAbsPos(FV(0.25f, 0.75f));
  EXPECT_TRUE(VectorNear(tilted.GetPolyPos(point), FV(0.25f, 0.75f), 1e-3f));
  EXPECT_TRUE(VectorNear(tilted.GetAbsPos(FV(0.5f, 0.5f)), FV(100, 50), 1e-3f));

  // Scale multiplies only the contour, so (-20, -10) becomes (-40, -30); the position and angle
  // stay as they were.
  tilted.Scale(2, 3);
  EXPECT_EQ(tilted.contour, Poly<4>({-40, -30}, {40, -30}, {40, 30}, {-40, 30}));
  EXPECT_EQ(tilted.position, FV(100, 50));
  EXPECT_EQ(tilted.angle, 0.5f);
}

// Bezier paths: segments sampled and measured, positions by coefficient, the nearest
// coefficient to a point, opening and closing, fitting the location and drawing.
#include <gtest/gtest.h>

#include <cmath>

#include "support/RecordingRenderer.h"
#include "support/TestSupport.h"
#include "vq/misc/GeometryFunctions.h"
#include "vq/misc/animation/Path.h"

namespace {

using namespace vq;
using misc::Location;
using misc::Poly4FromRect;
using misc::Rect;
using misc::anim::CPath;
using Vec = misc::Vector<float>;

// Takes the position first and the handles after, but builds the KeyPoint with the handles first
// and the position last, in the order the aggregate declares them.
CPath::KeyPoint Point(Vec _pos, Vec _control1, Vec _control2) { return CPath::KeyPoint{_control1, _control2, _pos}; }

// A path located on the square (0, 0)-(100, 100).
CPath SquarePath(bool _closed) {
  // Key points are given in unit-square coordinates and this location maps them onto the 100 by
  // 100 square, so (1, 0) lands on (100, 0).
  CPath path;
  path.SetClosed(_closed);
  path.SetLocation(Location(Vec(0, 0), Poly4FromRect(Rect<float>(0, 0, 100, 100)), 0.f));
  return path;
}

// From (0, 0) to (100, 0) with the handles on the line at one and two thirds: the curve
// runs along the line at even speed.
CPath StraightPath() {
  // The first point's control1 and the second point's control2 lie on the line at 1/3 and 2/3, so
  // the coefficient maps to x linearly: coefficient 0.25 is x = 25.
  CPath path = SquarePath(false);
  path.AddKeyPoint(Point(Vec(0, 0), Vec(1.f / 3, 0), Vec(0, 0)));
  path.AddKeyPoint(Point(Vec(1, 0), Vec(1, 0), Vec(2.f / 3, 0)));
  return path;
}

// Allows 0.01 on each axis for float error.
void ExpectNear(const Vec& _actual, const Vec& _expected, const char* _what) {
  EXPECT_NEAR(_actual.x, _expected.x, 0.01f) << _what;
  EXPECT_NEAR(_actual.y, _expected.y, 0.01f) << _what;
}

TEST(Path, AStraightPathMeasuresItsLengthAndGivesPositionsByLength) {
  const CPath path = StraightPath();
  ASSERT_EQ(path.GetSegmentsCount(), 1);
  EXPECT_NEAR(path.GetLength(), 100.f, 0.001f);
  // Coefficients outside 0 to 1 clamp: -1 gives the start and 2 the end.
  const struct {
    float coef;
    Vec pos;
  } cases[] = {{0.5f, {50, 0}}, {0.f, {0, 0}}, {1.f, {100, 0}}, {0.03f, {3, 0}}, {-1.f, {0, 0}}, {2.f, {100, 0}}};
  for (const auto& c : cases) ExpectNear(path.GetPosByCoef(c.coef), c.pos, std::to_string(c.coef).c_str());
}

TEST(Path, ArcLengthIsTabulatedFromSixteenSamplesPerSegment) {
  // A quarter circle's Bezier approximation of radius 100: samples along it, not the chord.
  CPath path = SquarePath(false);
  // 0.5523 is the usual handle length for a cubic Bezier quarter circle. Points (0, 100) and (100,
  // 0) lie 100 from (100, 100), so the arc is π × 100 / 2 ≈ 157.08 long and its middle sits at 100
  // - 100/√2 ≈ 29.29 on each axis.
  const float k = 0.5523f;
  path.AddKeyPoint(Point(Vec(0, 1), Vec(0, 1 - k), Vec(0, 1)));
  path.AddKeyPoint(Point(Vec(1, 0), Vec(1, 0), Vec(1 - k, 0)));
  const CPath::Segment& segment = *path.GetSegment(0);
  EXPECT_NEAR(path.GetLength(), 157.08f, 0.2f) << "a quarter of the circle's 628.3";
  // lengths holds the running length at each sample, so index 7, the eighth of sixteen, reaches
  // half the total on a symmetric curve.
  EXPECT_NEAR(segment.lengths[7], path.GetLength() / 2, 0.1f) << "sample 8 of 16 halves a symmetric curve";
  const Vec middle = path.GetPosByCoef(0.5f);
  EXPECT_NEAR(std::hypot(middle.x - 100.f, middle.y - 100.f), 100.f, 0.1f) << "on the circle";
  EXPECT_NEAR(middle.x, 29.29f, 0.1f);
}

// offset is overwritten with the step from the point to the nearest curve point: from (60, 7) to
// (60, 0) is (0, -7); a point before the start clamps to coefficient 0, and the step from (-10, 0)
// to (0, 0) is (10, 0).
TEST(Path, TheNearestCoefficientOfACurvePointIsItsOwn) {
  const CPath path = StraightPath();
  Vec offset(9, 9);
  EXPECT_NEAR(path.GetNearestCoef(Vec(25, 0), &offset), 0.25f, 0.0001f);
  ExpectNear(offset, Vec(0, 0), "on the curve");
  EXPECT_NEAR(path.GetNearestCoef(Vec(60, 7), &offset), 0.6f, 0.0001f);
  ExpectNear(offset, Vec(0, -7), "beside the curve");
  EXPECT_EQ(path.GetNearestCoef(Vec(-10, 0), &offset), 0.f);
  ExpectNear(offset, Vec(10, 0), "before the start");
}

// Closed, two points make a segment out and one back along the diagonal, each 100√2 ≈ 141.42 long;
// coefficient 0.75 is halfway along the way back, (50, 50). Opening drops the closing segment and
// recentres the location on the remaining curve, at (50, 50) with corner 0 at (-50, -50), without
// moving the curve.
TEST(Path, AClosedPathOfTwoPointsHasTwoSegmentsAndOpeningItRecentresTheLocation) {
  CPath path = SquarePath(true);
  path.AddKeyPoint(Point(Vec(0, 0), Vec(0, 0), Vec(0, 0)));
  path.AddKeyPoint(Point(Vec(1, 1), Vec(1, 1), Vec(1, 1)));
  ASSERT_EQ(path.GetSegmentsCount(), 2);
  EXPECT_NEAR(path.GetLength(), 2 * std::sqrt(2.f) * 100.f, 0.01f);
  EXPECT_EQ(path.GetSegment(1)->to, path.GetKeyPoint(0)) << "the closing segment ends at the first point";
  ExpectNear(path.GetPosByCoef(0.75f), Vec(50, 50), "on the way back");

  path.SetClosed(false);
  ASSERT_EQ(path.GetSegmentsCount(), 1);
  EXPECT_NEAR(path.GetLength(), std::sqrt(2.f) * 100.f, 0.01f);
  ExpectNear(path.GetLocation().position, Vec(50, 50), "centre of the remaining curve");
  ExpectNear(path.GetLocation().contour.Point(0), Vec(-50, -50), "corner 0 about the centre");
  ExpectNear(path.GetPosByCoef(1.f), Vec(100, 100), "the curve stays where it was");
  path.SetClosed(true);
  EXPECT_EQ(path.GetSegmentsCount(), 2);
}

// A new path starts closed. A point outside the unit square is refused; one point makes no
// segment, so the length is 0, GetPosByCoef raises the m_Length>0.f assertion and returns (-1,
// -1), and the nearest-coefficient and segment lookups return 0 and null.
TEST(Path, ANewPathIsClosedAndOnePointMakesNoSegment) {
  CPath path;
  EXPECT_TRUE(path.IsClosed());
  path.AddKeyPoint(Point(Vec(1.5f, 0.5f), Vec(), Vec()));
  EXPECT_EQ(path.GetKeyPointsCount(), 0) << "outside the unit square";
  path.AddKeyPoint(Point(Vec(0.5f, 0.5f), Vec(), Vec()));
  EXPECT_EQ(path.GetKeyPointsCount(), 1);
  EXPECT_EQ(path.GetSegmentsCount(), 0);
  EXPECT_EQ(path.GetLength(), 0.f);
  k47test::AssertionRecorder asserts;
  EXPECT_EQ(path.GetPosByCoef(0.5f), Vec(-1, -1));
  EXPECT_TRUE(asserts.Saw("m_Length>0.f"));
  EXPECT_EQ(path.GetNearestCoef(Vec(3, 3), nullptr), 0.f);
  EXPECT_EQ(path.GetSegmentByCoef(0.5f), nullptr);
}

// Two points at the square's centre make one segment of length 0; positions then come from the
// point, (0.5, 0.5) on the square or (50, 50), and the nearest coefficient is 0 with the step
// (-10, 0) from (60, 50).
TEST(Path, APathOfNoLengthGivesItsPointInsteadOfNaN) {
  CPath path = SquarePath(false);
  path.AddKeyPoint(Point(Vec(0.5f, 0.5f), Vec(0.5f, 0.5f), Vec(0.5f, 0.5f)));
  path.AddKeyPoint(Point(Vec(0.5f, 0.5f), Vec(0.5f, 0.5f), Vec(0.5f, 0.5f)));
  k47test::AssertionRecorder asserts;
  ASSERT_EQ(path.GetSegmentsCount(), 1);
  EXPECT_EQ(path.GetLength(), 0.f);
  EXPECT_EQ(path.GetPosByCoef(0.3f), Vec(50, 50));
  Vec offset;
  const float coef = path.GetNearestCoef(Vec(60, 50), &offset);
  EXPECT_EQ(coef, 0.f);
  EXPECT_EQ(offset, Vec(-10, 0));
}

// The end point sits at (100, 0) from the position; a quarter turn takes it to (0, 100), and the
// new position (10, 20) gives (10, 120), with the length not measured again. Stretching the square
// to 200 wide then puts the end at (200, 0).
TEST(Path, TheLocationMovesTurnsAndStretchesTheCurve) {
  CPath path = StraightPath();
  const float length = path.GetLength();
  path.SetLocation(Location(Vec(10, 20), Poly4FromRect(Rect<float>(0, 0, 100, 100)), float(M_PI / 2)));
  ExpectNear(path.GetPosByCoef(1.f), Vec(10, 120), "turned a quarter about the position");
  EXPECT_EQ(path.GetLength(), length) << "lengths are not measured again";
  path.SetLocation(Location(Vec(0, 0), Poly4FromRect(Rect<float>(0, 0, 200, 100)), 0.f));
  ExpectNear(path.GetPosByCoef(1.f), Vec(200, 0), "stretched");
}

// The three-vector AddKeyPoint takes scene coordinates: the location is fitted to the points'
// bounds, (10, 10) to (110, 60), centred at (60, 35), and the far point is stored as (1, 1) in
// quad coordinates.
TEST(Path, PointsInSceneCoordinatesFitTheLocationAndCopiesAreIndependent) {
  CPath path;
  path.SetClosed(false);
  path.AddKeyPoint(Vec(10, 10), Vec(10, 10), Vec(10, 10));
  path.AddKeyPoint(Vec(110, 60), Vec(110, 60), Vec(110, 60));
  EXPECT_EQ(path.GetBoundingRect().X, 10.f);
  EXPECT_EQ(path.GetBoundingRect().Width, 100.f);
  ExpectNear(path.GetLocation().position, Vec(60, 35), "centre of the bounds");
  ExpectNear(path.GetKeyPoint(1)->pos, Vec(1, 1), "quad coordinates of the far corner");
  ExpectNear(path.GetPosByCoef(0.5f), Vec(60, 35), "straight between the points");

  // After the copy, a third point 100 below the second adds a 100-unit segment to the original
  // only; the copy keeps its two points and its length of √(100² + 50²) ≈ 111.8.
  const CPath copy(path);
  path.AddKeyPoint(Vec(110, 160), Vec(110, 160), Vec(110, 160));
  EXPECT_EQ(copy.GetKeyPointsCount(), 2);
  EXPECT_EQ(copy.GetSegmentsCount(), 1);
  EXPECT_NEAR(copy.GetLength(), std::hypot(100.f, 50.f), 0.01f);
  ExpectNear(copy.GetPosByCoef(1.f), Vec(110, 60), "the copy keeps its own points");
  EXPECT_NEAR(path.GetLength(), std::hypot(100.f, 50.f) + 100.f, 0.01f);
}

// Inserting at coefficient 0.25 splits the only segment at x = 25: the new point takes index 1,
// ends segment 0 and starts segment 1, and the curve keeps its length and place.
TEST(Path, InsertingAndRemovingPointsKeepsTheSegmentsConsistent) {
  CPath path = StraightPath();
  CPath::KeyPoint* inserted = path.InsertKeyPoint(0.25f);
  ASSERT_NE(inserted, nullptr);
  EXPECT_EQ(path.IndexOfKeyPoint(inserted), 1);
  ASSERT_EQ(path.GetSegmentsCount(), 2);
  EXPECT_EQ(path.GetSegment(0)->to, inserted);
  EXPECT_EQ(path.GetSegment(1)->from, inserted);
  EXPECT_NEAR(path.GetLength(), 100.f, 0.01f);
  ExpectNear(path.GetPosByCoef(0.25f), Vec(25, 0), "the curve keeps its place");
  path.RemoveKeyPoint(inserted);
  EXPECT_EQ(path.GetKeyPointsCount(), 2);
  EXPECT_EQ(path.GetSegmentsCount(), 1);
  path.Clear();
  EXPECT_EQ(path.GetKeyPointsCount(), 0);
  EXPECT_EQ(path.GetSegmentsCount(), 0);
  EXPECT_EQ(path.GetLength(), 0.f);
}

// 16 chords along the curve and 4 lines around each of the 2 points make 24 lines of 2 vertices,
// 48 in all; vertex 31 ends the sixteenth chord at x = 100 and vertex 32 begins the first point's
// square 2 units to its left. Every vertex takes the colour passed to Draw.
TEST(Path, DrawsItsChordsAndASquareAtEachPoint) {
  k47test::CRecordingRenderer frame;
  const CPath path = StraightPath();
  path.Draw(&frame.Renderer(), graphics::Color(0xFFFFFF00u));
  const auto vertices = frame.Vertices();
  ASSERT_EQ(vertices.size(), (16u + 2 * 4) * 2) << "16 chords, then four lines around each point";
  for (const auto& v : vertices) EXPECT_EQ(v.diffuse, 0xFFFFFF00u);
  EXPECT_NEAR(vertices[0].x + 0.5f, 0.f, 0.01f);
  EXPECT_NEAR(vertices[31].x + 0.5f, 100.f, 0.01f);
  EXPECT_NEAR(vertices[32].x + 0.5f, -2.f, 0.01f) << "the first point's square starts 2 units to its left";
}

}  // namespace

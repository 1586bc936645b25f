// FloatMatrix, Poly4, Location and BoolFloatPair as scripts use them.
#include "MiscBindFixture.h"

namespace k47test {
namespace {

class GeometryBindTest : public BoundLuaTest {
 protected:
  void SetUp() override {
    BoundLuaTest::SetUp();
    // s formats a point as X,Y, quad writes four corners into a fresh Poly4, and elems lists a
    // matrix row by row; back is the square sq with its corners in the opposite order.
    Run("V = vq.misc.FloatVector I = vq.misc.IntVector M = vq.misc.FloatMatrix P = vq.misc.Poly4 "
        "L = vq.misc.Location "
        "function s(v) return v.X .. ',' .. v.Y end "
        "function quad(a, b, c, d) local q = P() q.Point(0).X = a[1] q.Point(0).Y = a[2] "
        "  q.Point(1).X = b[1] q.Point(1).Y = b[2] q.Point(2).X = c[1] q.Point(2).Y = c[2] "
        "  q.Point(3).X = d[1] q.Point(3).Y = d[2] return q end "
        "function corners(q) return s(q.Point(0)) .. ' ' .. s(q.Point(1)) .. ' ' .. s(q.Point(2)) .. ' ' .. "
        "  s(q.Point(3)) end "
        "function elems(m) local t = {} for r = 0, 2 do for c = 0, 2 do t[#t + 1] = m.Elem(r, c) end end "
        "  return table.concat(t, ',') end "
        "sq = quad({0, 0}, {10, 0}, {10, 10}, {0, 10}) back = quad({0, 10}, {10, 10}, {10, 0}, {0, 0})");
  }
};

TEST_F(GeometryBindTest, QuadsTestPointsStrictlyInEitherDirection) {
  // Points on an edge, such as (10, 5), are outside for both corner orders, and an empty quad
  // contains nothing; Point(5) of sq reads 10,0, the same as Point(1).
  ExpectResults({
      {"sq.IsContains(5, 5)", "true"},
      {"sq.IsContains(10, 5)", "false"},
      {"sq.IsContains(11, 5)", "false"},
      {"back.IsContains(5, 5)", "true"},
      {"back.IsContains(10, 5)", "false"},
      {"P().IsContains(0, 0)", "false"},
      {"vq.misc.FloatRect(0, 0, 0, 0) == P().GetBoundingRect()", "true"},
      {"vq.misc.FloatRect(0, 0, 10, 10) == back.GetBoundingRect()", "true"},
      {"corners(sq + V(1, 2))", "1,2 11,2 11,12 1,12"},
      {"corners(sq - I(1, 2))", "-1,-2 9,-2 9,8 -1,8"},
      {"corners(sq * 0.5)", "0,0 5,0 5,5 0,5"},
      {"s(sq.Point(5))", "10,0"},
  });
  EXPECT_TRUE(Errors().empty()) << LastError();
}

TEST_F(GeometryBindTest, QuadsCompareWithATolerancePerCorner) {
  // A corner off by 0.0005 still compares equal, one off by 0.002 does not, and the same corners
  // in a rotated order differ; squares that only touch at (10, 10) do not intersect.
  ExpectResults({
      {"sq == quad({0.0005, 0}, {10, 0.0005}, {10, 10}, {0, 10})", "true"},
      {"sq == quad({0.002, 0}, {10, 0}, {10, 10}, {0, 10})", "false"},
      {"sq == quad({10, 0}, {10, 10}, {0, 10}, {0, 0})", "false"},
      {"sq.IsIntersects(quad({10, 10}, {20, 10}, {20, 20}, {10, 20}))", "false"},
      {"sq.IsIntersects(quad({2, 2}, {4, 2}, {4, 4}, {2, 4}))", "true"},
      {"quad({2, 2}, {4, 2}, {4, 4}, {2, 4}).IsIntersects(sq)", "true"},
      {"sq.IsIntersects(quad({5, -5}, {6, -5}, {6, 15}, {5, 15}))", "true"},
  });
}

TEST_F(GeometryBindTest, MatrixProductsApplyTheLeftMatrixFirst) {
  // A adds 10 to X through its third row and B doubles; a corner (1, 1) through A then B becomes
  // (11, 1) and then (22, 2), and through B then A becomes (2, 2) and then (12, 2).
  Run("A = M(1, 0, 0, 0, 1, 0, 10, 0, 1) B = M(2, 0, 0, 0, 2, 0, 0, 0, 1) one = quad({1, 1}, {1, 1}, {1, 1}, {1, 1})");
  // MatrixScale(2, 2, 10, 10) scales about (10, 10): (10, 10) stays and (11, 10) becomes (12, 10).
  ExpectResults({
      {"M(1, 2, 3, 4, 5, 6, 7, 8, 9).Elem(0, 2)", "3"},
      {"M(1, 2, 3, 4, 5, 6, 7, 8, 9).Elem(2, 0)", "7"},
      {"elems(M())", "0,0,0,0,0,0,0,0,0"},
      {"s((one * (A * B)).Point(0))", "22,2"},
      {"s((one * (B * A)).Point(0))", "12,2"},
      {"elems(M(1, 2, 3, 4, 5, 6, 7, 8, 9) * 2)", "2,4,6,8,10,12,14,16,18"},
      {"elems(-M(1, 2, 3, 4, 5, 6, 7, 8, 9) + M(1, 1, 1, 1, 1, 1, 1, 1, 1))", "0,-1,-2,-3,-4,-5,-6,-7,-8"},
      {"elems(M(2, 2, 2, 2, 2, 2, 2, 2, 2) - M(1, 2, 3, 4, 5, 6, 7, 8, 9))", "1,0,-1,-2,-3,-4,-5,-6,-7"},
      {"elems(M(2, 4, 6, 8, 10, 12, 14, 16, 18) / 2)", "1,2,3,4,5,6,7,8,9"},
      {"s(V(10, 10) * vq.misc.MatrixScale(2, 2, 10, 10))", "10,10"},
      {"s(V(11, 10) * vq.misc.MatrixScale(2, 2, 10, 10))", "12,10"},
      {"s(V(3, 0) * vq.misc.MatrixRotation(0, 1, 1))", "3,0"},
  });
  EXPECT_TRUE(Errors().empty()) << LastError();
  // A number on the left, a matrix times a quad, two arguments to the constructor and
  // concatenation each give one report.
  for (const char* chunk : {"return 2 * M()", "return M() * sq", "return M(1, 2)", "return M() .. M()"}) {
    Errors().clear();
    Host().Run(chunk);
    ASSERT_EQ(Errors().size(), 1u) << chunk;
  }
}

TEST_F(GeometryBindTest, ElemPastTheMatrixIsRefused) {
  ExpectResults({{"M(1, 2, 3, 4, 5, 6, 7, 8, 9).Elem(2, 0)", "7"}, {"M(1, 2, 3, 4, 5, 6, 7, 8, 9).Elem(2, 2)", "9"}});
  // -1 is converted to the unsigned 4294967295 before the bounds check, which the report shows.
  ExpectReports({
      {"M().Elem(3, 0)", "vq.misc.FloatMatrix.Elem: element (3, 0) is outside 3 x 3\n"},
      {"M().Elem(-1, 5)", "vq.misc.FloatMatrix.Elem: element (4294967295, 5) is outside 3 x 3\n"},
  });
  Errors().clear();
}

TEST_F(GeometryBindTest, LocationsPlaceTheirContour) {
  // L(sq) puts its position at the square's centre (5, 5) with the contour around it from -5 to 5;
  // a corner on the edge is outside; a quad that is a line, such as (0,0) to (3,3), keeps its
  // points and gets position 0,0.
  Run("loc = L(sq)");
  ExpectResults({
      {"s(loc.Pos)", "5,5"},
      {"corners(loc.Contour)", "-5,-5 5,-5 5,5 -5,5"},
      {"loc.Angle", "0"},
      {"loc.GetPoly() == sq", "true"},
      {"loc.IsContains(V(9, 9))", "true"},
      {"loc.IsContains(sq.Point(2))", "false"},
      {"s(loc.GetPolyPos(V(10, 10)))", "1,1"},
      {"s(loc.GetAbsPos(V(0.5, 0.5)))", "5,5"},
      {"s(L(quad({0, 0}, {1, 1}, {2, 2}, {3, 3})).Pos)", "0,0"},
      {"corners(L(quad({0, 0}, {1, 1}, {2, 2}, {3, 3})).Contour)", "0,0 1,1 2,2 3,3"},
      {"corners(L(V(1, 2), sq, 0).GetPoly())", "1,2 11,2 11,12 1,12"},
      {"s(L(L(sq)).Pos)", "5,5"},
  });
  // Turning by a right angle moves contour corner (5, -5) to (5, 5), and with the position (5, 5)
  // added Point(1) reads (10, 10) within rounding.
  Run("loc.Angle = math.pi / 2 turned = loc.GetPoly().Point(1)");
  EXPECT_NEAR(Number("turned.X"), 10, 1e-5);
  EXPECT_NEAR(Number("turned.Y"), 10, 1e-5);
  EXPECT_TRUE(Errors().empty()) << LastError();
}

TEST_F(GeometryBindTest, LocationFieldsWriteThroughAndRefuseOtherTypes) {
  // pos and loc.Pos are one value, so both read 3,5; loc2.Pos takes a copy of v, so v.X = 100
  // leaves loc2 at 7,8; Scale(2, 3) turns corner (-6, -5) into (-12, -15).
  Run("loc = L(sq) pos = loc.Pos loc.Pos.X = 3 v = V(7, 8) loc2 = L() loc2.Pos = v v.X = 100 "
      "loc.Contour.Point(0).X = -6 loc.Scale(2, 3)");
  ExpectResults({{"s(loc.Pos)", "3,5"}, {"s(pos)", "3,5"}, {"s(loc2.Pos)", "7,8"}, {"s(loc.Contour.Point(0))", "-12,-15"}});
  // An assignment of the wrong type is reported and the location's field stays as it was.
  ExpectReports({
      {"loc.Pos = 5", "MemberClass::PerformNewIndexOperator: can't convert a variable to assign.\n"},
      {"loc.Contour = V(1, 1)", "MemberClass::PerformNewIndexOperator: can't convert a variable to assign.\n"},
  });
  EXPECT_EQ(Eval("s(loc.Pos)"), "3,5");
  EXPECT_EQ(Eval("s(L(L(V(0, 0), sq, 0)).GetPoly().Point(2))"), "10,10");
}

TEST_F(GeometryBindTest, ReferencesKeepTheirOwnerAlive) {
  // Each reference outlives the temporary that owned it through two collections: contour point 1
  // of sq starts at (10, 0), so setting X gives 11,0.
  Run("pos = L(sq).Pos corner = quad({1, 2}, {0, 0}, {0, 0}, {0, 0}).Point(0) "
      "contour = L(V(0, 0), sq, 0).Contour collectgarbage() collectgarbage() "
      "pos.X = 4 corner.Y = 7 contour.Point(1).X = 11");
  ExpectResults({{"s(pos)", "4,5"}, {"s(corner)", "1,7"}, {"s(contour.Point(1))", "11,0"}});
  // A location used often gets its closure cache, which serves the member read after it.
  Run("loc = L(sq) for i = 1, 5 do local f, c = loc.GetPoly, loc.Contour end cached = loc.Contour loc = nil "
      "collectgarbage() collectgarbage()");
  ExpectResults({{"corners(cached)", "-5,-5 5,-5 5,5 -5,5"}, {"cached.GetBoundingRect().Width", "10"}});
  EXPECT_TRUE(Errors().empty()) << LastError();
}

TEST_F(GeometryBindTest, PairsAndAngles) {
  // Assigning 0 to first gives false and 1 gives true, so the field takes numbers by value rather
  // than by Lua truth, where 0 would be true.
  Run("p = vq.misc.BoolFloatPair() q = vq.misc.BoolFloatPair() q.first = 1 q.second = 2.5 "
      "z = vq.misc.BoolFloatPair() z.first = true z.first = 0");
  // GetAngle answers false and 0 when one arm is only 0.0005 long, and true with about π/2 for the
  // unit arms along X and Y.
  ExpectResults({
      {"p.first", "false"},
      {"p.second", "0"},
      {"q.first", "true"},
      {"q.second", "2.5"},
      {"z.first", "false"},
      {"vq.misc.GetAngle(V(0, 0), V(0.0005, 0), V(0, 1)).first", "false"},
      {"vq.misc.GetAngle(V(0, 0), V(0.0005, 0), V(0, 1)).second", "0"},
      {"vq.misc.GetAngle(V(0, 0), V(1, 0), V(0, 1)).first", "true"},
  });
  EXPECT_NEAR(std::abs(Number("vq.misc.GetAngle(V(0, 0), V(1, 0), V(0, 1)).second")), 1.5707963, 1e-5);
}

}  // namespace
}  // namespace k47test

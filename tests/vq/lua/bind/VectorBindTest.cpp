// FloatVector, IntVector and the rectangles as scripts use them.
#include "MiscBindFixture.h"

namespace k47test {
namespace {

// Short global names for the vector, rectangle and matrix classes, plus s and r, which join the
// coordinates with commas so that each expectation compares a single string.
class VectorBindTest : public BoundLuaTest {
 protected:
  void SetUp() override {
    BoundLuaTest::SetUp();
    Run("V = vq.misc.FloatVector I = vq.misc.IntVector FR = vq.misc.FloatRect IR = vq.misc.IntRect "
        "SR = vq.misc.ShortRect M = vq.misc.FloatMatrix "
        "function s(v) return v.X .. ',' .. v.Y end "
        "function r(x) return x.X .. ',' .. x.Y .. ',' .. x.Width .. ',' .. x.Height end");
  }
};

// The left operand's class decides the result. I(1, 1) + V(0.5, 0.5) truncates 1.5 to 1, and I(0,
// 0) - V(1.5, -1.5) gives -1,1, so truncation goes toward zero. I(3, 5) * 2.9 gives 6,10 rather
// than 8,14, so the factor becomes 2 first. Between the two classes, == gives false, while either
// metatable's __eq called directly gives true.
TEST_F(VectorBindTest, VectorArithmeticFollowsEachClassesRules) {
  ExpectResults({
      {"V(3, 4).ModSqr()", "25"},
      {"I(3, 4).Dot(V(0.5, 0.5))", "3"},
      {"V(3, 4).Dot(I(1, 2))", "11"},
      {"I(3, 4).ModSqr()", "25"},
      {"s(I(1, 1) + V(0.5, 0.5))", "1,1"},
      {"s(I(1, 1) - V(0.5, 0.5))", "1,1"},
      {"s(I(0, 0) - V(1.5, -1.5))", "-1,1"},
      {"s(V(1, 1) + I(1, 2))", "2,3"},
      {"s(V(1, 2) - V(0.5, 0.5))", "0.5,1.5"},
      {"s(-V(1, -2))", "-1,2"},
      {"s(-I(1, -2))", "-1,2"},
      {"s(V(1, 2) * 1.5)", "1.5,3"},
      {"s(I(3, 5) * 2.9)", "6,10"},
      {"s(I(7, -7) / 2)", "3,-3"},
      {"s(V(1, 1) / 4)", "0.25,0.25"},
      {"s(V(1, 1) * M(1, 0, 0, 0, 1, 0, 10, 20, 1))", "11,21"},
      {"s(I(1, 1) * M(0.5, 0, 0, 0, 0.5, 0, 0, 0, 1))", "0,0"},
      {"V(0.1, 0.2) == V(0.1, 0.2)", "true"},
      {"V(0.1, 0.2) == V(0.1, 0.2000001)", "false"},
      {"V(1, 2) == I(1, 2)", "false"},
      {"getmetatable(V(1, 2)).__eq(V(1, 2), I(1, 2))", "true"},
      {"getmetatable(I(1, 2)).__eq(I(1, 2), V(1, 2))", "true"},
      {"I(1, 2) == I(1, 2)", "true"},
  });
  EXPECT_TRUE(Errors().empty()) << LastError();
}

// V divides in floating point, so 1 / 0 and -1 / 0 give inf and -inf. For I, -2147483648 / -1
// stays -2147483648 while 4 / -1 gives -4.
TEST_F(VectorBindTest, IntegerDivisionNeverStopsTheProgram) {
  // The engine's safe division: a zero divisor gives zero, the one overflowing quotient wraps.
  ExpectResults({
      {"s(I(5, -5) / 0)", "0,0"},
      {"s(I(-2147483648, 4) / -1)", "-2147483648,-4"},
      {"s(V(1, -1) / 0)", "inf,-inf"},
  });
}

TEST_F(VectorBindTest, PropertiesConvertWhatTheyAreGiven) {
  // The int X of 2.9 truncates to 2, Y = true becomes 1, and the short X of 70000 keeps its low 16
  // bits: 70000 - 65536 = 4464.
  Run("v = I(0, 0) v.X = 2.9 v.Y = true f = V(0, 0) f.X = -2.5 sr = SR(0, 0, 0, 0) sr.X = 70000");
  ExpectResults({{"s(v)", "2,1"}, {"f.X", "-2.5"}, {"sr.X", "4464"}});
  ExpectReports({
      {"v.X = 'a'", "MemberClass::PerformNewIndexOperator: can't convert a variable to assign.\n"},
      {"v.X = {}", "MemberClass::PerformNewIndexOperator: can't convert a variable to assign.\n"},
      {"return v.Z", "MetaOperatorIndex: error - unknown symbol Z.\n"},
  });
  // The refused assignments left v as it was.
  EXPECT_EQ(Eval("s(v)"), "2,1");
}

TEST_F(VectorBindTest, ConstructorsConvertBetweenTheClasses) {
  ExpectResults({
      {"s(V(I(2, 3)))", "2,3"},
      {"s(I(V(2.9, -2.9)))", "2,-2"},
      {"V(1, 2).Dot(I(1, 1))", "3"},
      {"vq.misc.CalculateFloatVectorModule(I(3, 4))", "5"},
      {"r(FR(V(5, 1), V(2, 4)))", "2,1,3,3"},
      {"r(IR(I(5, 1), I(2, 4)))", "2,1,3,3"},
      {"r(SR(70000, 0, 1, 1))", "4464,0,1,1"},
      {"r(SR(IR(-1, 0, 1, 1)))", "-1,0,1,1"},
      {"r(SR(FR(1.9, -1.9, 2, 2)))", "1,-1,2,2"},
      {"r(IR(FR(1.9, -1.9, 2.5, 2)))", "1,-1,2,2"},
      {"FR(0, 0, 10, 10).IsIntersects(IR(5, 5, 10, 10))", "true"},
      {"IR(0, 0, 10, 10).IsContains(FR(1, 1, 2, 2))", "true"},
      {"SR(0, 0, 10, 10).IsContains(IR(1, 1, 2, 2))", "true"},
  });
  EXPECT_TRUE(Errors().empty()) << LastError();
  // A short rectangle converts into nothing, and the copy constructors convert nothing.
  for (const char* chunk : {"FR(0, 0, 1, 1).IsContains(SR(0, 0, 1, 1))", "IR(SR(0, 0, 1, 1))",
                            "V(1, 2, 3)", "SR(V(1, 1), V(2, 2))", "V('a', 1)", "I(io.stdout, 1)"}) {
    // Each chunk must give exactly one report containing "Can't match".
    Errors().clear();
    Host().Run(chunk);
    ASSERT_EQ(Errors().size(), 1u) << chunk;
    EXPECT_NE(Errors()[0].find("Can't match"), std::string::npos) << chunk << ": " << Errors()[0];
  }
}

// Right and bottom edges lie outside. Rectangles touching at x 10 do not intersect, their
// intersection is the empty strip 10,0,0,5, and IsContains(10, 5) is false while (0, 0) is true. A
// short rectangle reaching past 32767 still contains 32767.
TEST_F(VectorBindTest, RectanglesFollowTheEdgeRules) {
  ExpectResults({
      {"FR(0, 0, 10, 10).IsIntersects(FR(10, 0, 5, 5))", "false"},
      {"r(FR(0, 0, 10, 10).GetIntersection(FR(10, 0, 5, 5)))", "10,0,0,5"},
      {"r(FR(0, 0, 10, 10).GetUnion(FR(10, 0, 5, 5)))", "0,0,15,10"},
      {"r(FR(0, 0, 10, 10).GetIntersection(FR(20, 20, 5, 5)))", "0,0,0,0"},
      {"IR(0, 0, 10, 10).IsContains(10, 5)", "false"},
      {"IR(0, 0, 10, 10).IsContains(0, 0)", "true"},
      {"IR(0, 0, 10, 10).IsContains(IR(0, 0, 10, 10))", "true"},
      {"IR(0, 0, 10, 10).IsContains(IR(0, 0, 11, 10))", "false"},
      {"r(SR(30000, 0, 10, 10).GetUnion(SR(32000, 0, 700, 10)))", "30000,0,2700,10"},
      {"SR(32000, 0, 1000, 1).IsContains(32767, 0)", "true"},
      {"FR(1, 2, 3, 4) == FR(1, 2, 3, 4)", "true"},
      {"IR(1, 2, 3, 4) == IR(1, 2, 3, 5)", "false"},
      {"SR(1, 2, 3, 4) == SR(1, 2, 3, 4)", "true"},
      {"FR(1, 2, 3, 4) == IR(1, 2, 3, 4)", "false"},
  });
  EXPECT_TRUE(Errors().empty()) << LastError();
}

}  // namespace
}  // namespace k47test

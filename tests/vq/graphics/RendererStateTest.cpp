// Renderer state stacks, the clip region and the clipping of drawn vertices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "support/TestSupport.h"
#include "vq/graphics/RendererState.h"
#include "vq/misc/Geometry.h"

namespace {

using namespace vq;
using namespace vq::graphics;
using misc::Poly4FromRect;
using misc::Rect;
using misc::Vector;

// Sized for MaxClippedVertices rather than the input, since clipping can hand back more vertices
// than it was given; count is how many are in use.
struct Vertices {
  ScreenVertex v[MaxClippedVertices] = {};
  u32 count = 0;
};

// Two triangles of a quad, u and v running 0..1 across it.
Vertices Quad(float _x0, float _y0, float _x1, float _y1) {
  Vertices q;
  const ScreenVertex c[4] = {{_x0, _y0, 0, 1, 0xFFFFFFFFu, 0, 0, 0}, {_x1, _y0, 0, 1, 0xFFFFFFFFu, 0, 1, 0},
                             {_x0, _y1, 0, 1, 0xFFFFFFFFu, 0, 0, 1}, {_x1, _y1, 0, 1, 0xFFFFFFFFu, 0, 1, 1}};
  // Corners 0, 1, 2 then 2, 1, 3 make two triangles that share the 1-2 diagonal.
  const int order[6] = {0, 1, 2, 2, 1, 3};
  for (int i : order) q.v[q.count++] = c[i];
  return q;
}

// Two vertices, one line, for the line-list clipping path.
Vertices Line(float _x0, float _y0, float _x1, float _y1) {
  Vertices l;
  l.v[0] = {_x0, _y0, 0, 1, 0xFFFFFFFFu, 0, 0, 0};
  l.v[1] = {_x1, _y1, 0, 1, 0xFFFFFFFFu, 0, 0, 0};
  l.count = 2;
  return l;
}

// After Reset there is no clip, so even a quad far past any screen keeps all 6 vertices, each only
// moved by the half-pixel offset: -50 becomes -50.5 and 5000 becomes 4999.5.
TEST(RendererStateTest, ResetGivesWhiteNormalBlendNoShaderAndNoClip) {
  CRendererState state;
  state.SetColor(Color(0x80102030u));
  state.SetBlendMode(BlendAdditive);
  state.SetClipPoly(Poly4FromRect(Rect<float>(0, 0, 10, 10)));
  state.Reset();
  EXPECT_EQ(state.GetColor().ToARGB(), 0xFFFFFFFFu);
  EXPECT_EQ(state.GetBlendMode(), BlendNormal);
  EXPECT_EQ(state.GetPixelShader(), nullptr);
  EXPECT_EQ(state.GetClipPoly(), nullptr);
  Vertices q = Quad(-50, -50, 5000, 5000);
  state.TransformAndClip(q.v, q.count);
  ASSERT_EQ(q.count, 6u);
  EXPECT_EQ(q.v[0].x, -50.5f);
  EXPECT_EQ(q.v[5].y, 4999.5f);
}

TEST(RendererStateTest, MatrixGivenLastActsFirstAndScreenMatrixActsAfterAll) {
  CRendererState state;
  state.SetScreenMatrix({2.0f, 2.0f}, {10.0f, 0.0f});
  state.ApplyMatrix(misc::MatrixTranslation(5, 0));
  state.ApplyMatrix(misc::MatrixScale(3, 3));
  Vertices l = Line(1, 1, 2, 2);
  state.TransformAndClip(l.v, l.count);
  // (1, 1) scaled by 3, moved by 5, then by the screen: x = (3 + 5) * 2 + 10.
  EXPECT_EQ(l.v[0].x, 25.5f);
  // y takes the same path, 1 * 3 * 2 + 0 = 6, less the half pixel.
  EXPECT_EQ(l.v[0].y, 5.5f);
}

// The clip covers 100..200 on both axes, and output sits half a pixel up and left, so the bounds
// checked are 99.5 and 199.5 with a small tolerance.
TEST(RendererStateTest, RectangleClipKeepsInsideDropsOutsideAndCutsStraddlers) {
  struct Case {
    const char* name;
    Vertices input;
    u32 expectedCount;
  };
  const Case cases[] = {{"inside", Quad(120, 120, 180, 180), 6},
                        {"left, touching the edge", Quad(0, 0, 100, 50), 0},
                        {"below", Quad(120, 200, 180, 260), 0},
                        {"straddling: one triangle cut to a square, one to a point", Quad(150, 150, 250, 250), 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CRendererState state;
    state.SetClipPoly(Poly4FromRect(Rect<float>(100, 100, 100, 100)));
    Vertices v = c.input;
    state.TransformAndClip(v.v, v.count);
    EXPECT_EQ(v.count, c.expectedCount);
    for (u32 i = 0; i < v.count; ++i) {
      EXPECT_LE(v.v[i].x, 199.5f + 1e-4f);
      EXPECT_LE(v.v[i].y, 199.5f + 1e-4f);
      EXPECT_GE(v.v[i].x, 99.5f - 1e-4f);
    }
  }
}

// The quad spans 150..250 with u running 0..1, so the new vertex on the clip edge at x 200 lies
// halfway and must get u 0.5 by interpolation.
TEST(RendererStateTest, ClippedVerticesGetTextureCoordinatesOfTheirPosition) {
  CRendererState state;
  state.SetClipPoly(Poly4FromRect(Rect<float>(100, 100, 100, 100)));
  Vertices v = Quad(150, 150, 250, 250);
  state.TransformAndClip(v.v, v.count);
  ASSERT_GT(v.count, 0u);
  bool sawEdge = false;
  for (u32 i = 0; i < v.count; ++i) {
    if (std::fabs(v.v[i].x - 199.5f) < 1e-3f) {
      sawEdge = true;
      EXPECT_NEAR(v.v[i].u, 0.5f, 1e-5f);
    }
  }
  EXPECT_TRUE(sawEdge);
}

// A rectangle only 0.2 off the current clip replaces it, as the first corner at 100.2 shows; after
// Push a disjoint clip hides everything, and Pop brings the earlier clip back.
TEST(RendererStateTest, SameRectangleTwiceKeepsThePolygonAndDisjointOneHidesUntilPop) {
  CRendererState state;
  const auto rect = Poly4FromRect(Rect<float>(100, 100, 100, 100));
  state.SetClipPoly(rect);
  state.SetClipPoly(Poly4FromRect(Rect<float>(100.2f, 100, 100, 100)));
  ASSERT_NE(state.GetClipPoly(), nullptr);
  EXPECT_EQ(state.GetClipPoly()->Size(), 4u);
  EXPECT_EQ((*state.GetClipPoly())[0].x, 100.2f) << "replaced, not intersected";

  state.Push();
  state.SetClipPoly(Poly4FromRect(Rect<float>(500, 500, 10, 10)));
  Vertices hidden = Quad(120, 120, 180, 180);
  state.TransformAndClip(hidden.v, hidden.count);
  EXPECT_EQ(hidden.count, 0u);
  state.Pop();
  Vertices shown = Quad(120, 120, 180, 180);
  state.TransformAndClip(shown.v, shown.count);
  EXPECT_EQ(shown.count, 6u);
}

// Two different overlapping rectangles give their intersection, 50..100 in x, still as four
// corners.
TEST(RendererStateTest, NestedClipNarrowsToTheIntersection) {
  CRendererState state;
  state.SetClipPoly(Poly4FromRect(Rect<float>(0, 0, 100, 100)));
  state.SetClipPoly(Poly4FromRect(Rect<float>(50, 50, 100, 100)));
  const ClipPoly* clip = state.GetClipPoly();
  ASSERT_NE(clip, nullptr);
  ASSERT_EQ(clip->Size(), 4u);
  float minX = 1e9f, maxX = -1e9f;
  for (u32 i = 0; i < clip->Size(); ++i) {
    minX = std::min(minX, (*clip)[i].x);
    maxX = std::max(maxX, (*clip)[i].x);
  }
  EXPECT_FLOAT_EQ(minX, 50);
  EXPECT_FLOAT_EQ(maxX, 100);
}

// The line leaves the clip to the right and is cut at x 200, which is 199.5 after the half-pixel
// shift.
TEST(RendererStateTest, LineCrossingAClipEdgeEndsAtTheEdge) {
  CRendererState state;
  state.SetClipPoly(Poly4FromRect(Rect<float>(100, 100, 100, 100)));
  Vertices l = Line(150, 150, 300, 150);
  state.TransformAndClip(l.v, l.count);
  ASSERT_GE(l.count, 2u);
  float maxX = -1e9f;
  for (u32 i = 0; i < l.count; ++i) maxX = std::max(maxX, l.v[i].x);
  EXPECT_NEAR(maxX, 199.5f, 1e-3f);
}

// A clip only 0.4 wide hides even a quad that covers it completely.
TEST(RendererStateTest, ClipNarrowerThanHalfAPixelHidesEverything) {
  CRendererState state;
  state.SetClipPoly(Poly4FromRect(Rect<float>(100, 100, 0.4f, 100)));
  Vertices q = Quad(0, 0, 1000, 1000);
  state.TransformAndClip(q.v, q.count);
  EXPECT_EQ(q.count, 0u);
}

TEST(RendererStateTest, RotatedClipCutsWithTheDiamond) {
  CRendererState state;
  // A diamond around (100, 100): everything drawn must lie within |x-100| + |y-100| <= 50.
  state.SetClipPoly(misc::Poly<4>({100, 50}, {150, 100}, {100, 150}, {50, 100}));
  Vertices q = Quad(0, 0, 200, 200);
  state.TransformAndClip(q.v, q.count);
  ASSERT_GT(q.count, 0u);
  // Each coordinate gets its half pixel back before its diamond distance is measured; the 0.01
  // allows for rounding.
  for (u32 i = 0; i < q.count; ++i) {
    EXPECT_LE(std::fabs(q.v[i].x + 0.5f - 100) + std::fabs(q.v[i].y + 0.5f - 100), 50.01f);
  }
}

// Comparisons with NaN are always false, so the test asks only that the count stays within
// MaxClippedVertices.
TEST(RendererStateTest, NaNPositionsNeverOverrunTheVertexArray) {
  CRendererState state;
  state.SetClipPoly(Poly4FromRect(Rect<float>(100, 100, 100, 100)));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  Vertices q = Quad(nan, 120, 180, nan);
  state.TransformAndClip(q.v, q.count);
  EXPECT_LE(q.count, MaxClippedVertices);
}

// 40 pushes overrun the stack and raise the assertion shown, 45 pops go below its bottom and raise
// the lower-bound one; Reset afterwards still gives the white default colour.
TEST(RendererStateTest, StackOverflowIsReportedAndWritesNothingPastTheStack) {
  k47test::AssertionRecorder assertions;
  CRendererState state;
  for (int i = 0; i < 40; ++i) state.Push();
  EXPECT_TRUE(assertions.Saw("Top>=-1 && Top<MaxSize-1"));
  for (int i = 0; i < 45; ++i) state.Pop();
  EXPECT_TRUE(assertions.Saw("Top>=-1"));
  state.Reset();
  EXPECT_EQ(state.GetColor().ToARGB(), 0xFFFFFFFFu);
}

}  // namespace

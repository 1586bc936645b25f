// The renderer's texture operations on textures and surfaces of the texture manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "support/RecordingRenderer.h"
#include "support/TestSupport.h"
#include "vq/core/TextureManager.h"
#include "vq/graphics/Renderer.h"
#include "vq/graphics/Surface.h"
#include "vq/graphics/Texture.h"
#include "vq/misc/Geometry.h"

namespace {

using namespace k47test;
using misc::Rect;
using vq::core::CTextureManager;

class RendererTextureTest : public ::testing::Test {
 protected:
  // Destroys the CTexture wrappers before releasing the surfaces they point to, then has the
  // manager free the released surfaces, so the singleton pool holds none of this test's surfaces
  // afterwards.
  void TearDown() override {
    m_Textures.clear();
    for (CSurface* s : m_Surfaces) s->ReleaseSurface();
    CTextureManager::Instance()->ReleaseUnusedSurfaces();
  }
  // Creates a flagless surface of the given size in the singleton pool and wraps it in a CTexture
  // the fixture owns. The surface is kept for TearDown, and the returned pointer stays valid until
  // then.
  CTexture* Texture(u16 _w, u16 _h) {
    CSurface* surface = CTextureManager::Instance()->GetPool().CreateSurface(_w, _h, 0);
    m_Surfaces.push_back(surface);
    m_Textures.push_back(std::make_unique<CTexture>(surface));
    return m_Textures.back().get();
  }
  std::vector<ScreenVertex> Drawn() { return m_Frame.Vertices(); }

  CRecordingRenderer m_Frame;
  // Declared after m_Frame, so member initialisation order guarantees the recording renderer
  // exists when its renderer's address is taken.
  CRenderer* const m_Renderer = &m_Frame.Renderer();
  std::vector<CSurface*> m_Surfaces;
  std::vector<std::unique_ptr<CTexture>> m_Textures;
};

// A 64x32 texture at (10, 20) is two triangles, six vertices, offset by half a pixel. The first
// corner is 10 - 0.5 = 9.5, 20 - 0.5 = 19.5, and the last is 10 + 64 - 0.5 = 73.5, 20 + 32 - 0.5 =
// 51.5.
TEST_F(RendererTextureTest, TextureAtAPointCoversItsSizeWithItsSurface) {
  CTexture* texture = Texture(64, 32);
  m_Renderer->RenderTexture(texture, 10.0f, 20.0f, 0u, Color());
  auto v = Drawn();
  ASSERT_EQ(v.size(), 6u);
  EXPECT_EQ(v[0].x, 9.5f);
  EXPECT_EQ(v[0].y, 19.5f);
  EXPECT_EQ(v[5].x, 73.5f);
  EXPECT_EQ(v[5].y, 51.5f);
  EXPECT_EQ(m_Frame.Device().Draws[0].Texture, texture->GetSurface()->GetDeviceTexture());
}

TEST_F(RendererTextureTest, SourceRectanglesBecomeTextureCoordinates) {
  struct Case {
    const char* name;
    Rect<short> source;
    bool atPoint;
    float u1, v1, u2, v2, width;
  };
  // On a 64x32 texture the source (16, 8, 32, 16) gives u 16/64 = 0.25 to 48/64 = 0.75 and v 8/32
  // = 0.25 to 24/32 = 0.75. Drawn at a point it keeps its own width of 32, and stretched it fills
  // 100. A zero-wide source falls back to the whole texture, 0 to 1.
  const Case cases[] = {{"piece", Rect<short>(16, 8, 32, 16), false, 0.25f, 0.25f, 0.75f, 0.75f, 100},
                        {"piece at a point", Rect<short>(16, 8, 32, 16), true, 0.25f, 0.25f, 0.75f, 0.75f, 32},
                        {"empty: whole texture stretched", Rect<short>(5, 5, 0, 10), false, 0, 0, 1, 1, 100},
                        {"empty at a point: zero wide", Rect<short>(5, 5, 0, 10), true, 0, 0, 1, 1, 0}};
  CTexture* texture = Texture(64, 32);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the device's log between cases so Drawn reports only this case's vertices.
    m_Frame.Device().ClearLog();
    if (c.atPoint) {
      m_Renderer->RenderTexture(texture, 0.0f, 0.0f, c.source, Color());
    } else {
      m_Renderer->RenderTexture(texture, Rect<float>(0, 0, 100, 50), c.source, Color());
    }
    auto v = Drawn();
    if (c.width == 0) {
      // A zero-wide destination is a degenerate triangle pair: drawn, covering nothing.
      ASSERT_EQ(v.size(), 6u);
      EXPECT_EQ(v[0].x, v[5].x);
      continue;
    }
    ASSERT_EQ(v.size(), 6u);
    EXPECT_FLOAT_EQ(v[0].u, c.u1);
    EXPECT_FLOAT_EQ(v[0].v, c.v1);
    EXPECT_FLOAT_EQ(v[5].u, c.u2);
    EXPECT_FLOAT_EQ(v[5].v, c.v2);
    EXPECT_FLOAT_EQ(v[5].x - v[0].x, c.width);
  }
}

// The clip area at (500, 500) never overlaps the 16x16 quad at the origin, so nothing is drawn and
// the surface is never turned into a device texture.
TEST_F(RendererTextureTest, DrawClippedAwayNeverUploadsTheSurface) {
  CTexture* texture = Texture(16, 16);
  m_Renderer->SetClipPoly(misc::Poly4FromRect(Rect<float>(500, 500, 10, 10)));
  m_Renderer->RenderTexture(texture, Rect<float>(0, 0, 16, 16), 0u, Color());
  EXPECT_FALSE(texture->GetSurface()->IsValid());
  EXPECT_TRUE(Drawn().empty());
}

TEST_F(RendererTextureTest, BoxOfAFrameTilesByTheTexturePixels) {
  CTexture* texture = Texture(48, 48);
  // A 48-pixel texture has 16-pixel cells, so 100 wide needs 7 columns, the last only 4 pixels
  // wide, and 48 high needs 3 rows. That makes 21 quads of 6 vertices.
  m_Renderer->RenderTextureBox(texture, Rect<float>(0, 0, 100, 48), 0u, Color());
  auto v = Drawn();
  ASSERT_EQ(v.size(), 21u * 6);
  float right = 0;
  // Adding back the half-pixel offset gives the true right edge. It must be exactly 100, so the
  // last cell is cut at the box instead of overhanging it.
  for (const auto& vertex : v) right = std::max(right, vertex.x + 0.5f);
  EXPECT_FLOAT_EQ(right, 100);
}

TEST_F(RendererTextureTest, OnlyRenderTargetSurfacesBecomeTheTarget) {
  AssertionRecorder assertions;
  auto& pool = CTextureManager::Instance()->GetPool();
  CSurface* plain = pool.CreateSurface(8, 8, 0);
  CSurface* target = pool.CreateSurface(16, 16, CSurface::FlagRenderTarget);
  m_Surfaces.push_back(plain);
  m_Surfaces.push_back(target);
  const auto quad = misc::Poly4FromRect(Rect<float>(0, 0, 4, 4));
  // A surface without FlagRenderTarget trips the is_render_target assertion and never reaches the
  // device, yet the fill after it is still drawn.
  m_Renderer->SetRenderTarget(plain);
  EXPECT_TRUE(assertions.Saw("is_render_target"));
  m_Renderer->RenderFilledPoly4(quad, Color());
  m_Renderer->SetRenderTarget(target);
  m_Renderer->RenderFilledPoly4(quad, Color());
  m_Renderer->SetRenderTarget(nullptr);
  m_Renderer->RenderFilledPoly4(quad, Color());
  // Flushes the batched fills so all three reach the device before its calls are counted.
  m_Renderer->Flush();
  std::vector<std::string> targets;
  for (const auto& call : m_Frame.Device().Calls) {
    // rfind at position 0 is a prefix test.
    if (call.rfind("SetRenderTarget", 0) == 0) targets.push_back(call);
  }
  EXPECT_EQ(targets, (std::vector<std::string>{"SetRenderTarget 16x16", "SetRenderTarget null"}));
  EXPECT_EQ(m_Frame.Device().Draws.size(), 3u);
}

// A huge box: too many pieces along a side, or too many cells in all (a 48-pixel piece has
// 16-pixel cells: 1025 x 1025 of them pass the million), such as the script fuzzer's image
// widget within the limit on each side, whose billions of cells held a frame for minutes.
TEST_F(RendererTextureTest, NullTexturesAndHugeBoxesDrawNothing) {
  CTexture* texture = Texture(48, 48);
  // The cast selects the CTexture* overload, which nullptr alone would not pick.
  m_Renderer->RenderTexture(static_cast<CTexture*>(nullptr), 0.0f, 0.0f, 0u, Color());
  m_Renderer->RenderTextureBox(static_cast<CTexture*>(nullptr), Rect<float>(0, 0, 10, 10), 0u, Color());
  ASSERT_TRUE(Drawn().empty());
  // Vertices are never cleared here, so one box that drew anything would also fail every check
  // after it.
  for (const Rect<float>& box : {Rect<float>(0, 0, 3e30f, 48), Rect<float>(0, 0, 16 * 1025, 16 * 1025),
                                 Rect<float>(0, 0, 48 * 65536.0f, 48 * 65536.0f)}) {
    m_Renderer->RenderTextureBox(texture, box, 0u, Color());
    ASSERT_TRUE(Drawn().empty()) << box.Width << " x " << box.Height;
  }
}

}  // namespace

// What an image hands the renderer: its flags, source rectangle and the order in which the
// colours, the clipping and the surface upload are considered.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/RecordingRenderer.h"
#include "vq/core/TextureManager.h"
#include "vq/core/TimeManager.h"
#include "vq/graphics/Image.h"
#include "vq/misc/Poly.h"

using namespace vq;
using namespace vq::graphics;
using misc::Rect;
using vq::core::CTextureManager;

namespace {

class ImageDrawTest : public ::testing::Test {
 protected:
  void TearDown() override {
    m_Textures.clear();
    for (CSurface* s : m_Surfaces) s->ReleaseSurface();
    CTextureManager::Instance()->ReleaseUnusedSurfaces();
  }
  // A texture of the pool's surface; a texture smaller than its surface shows the surface at
  // that size, as the manager makes it for a "_2!" file.
  CTexture* Texture(u16 _surfaceWidth, u16 _surfaceHeight, u16 _width = 0, u16 _height = 0) {
    CSurface* surface = CTextureManager::Instance()->GetPool().CreateSurface(_surfaceWidth, _surfaceHeight, 0);
    m_Surfaces.push_back(surface);
    m_Textures.push_back(std::make_unique<CTexture>(surface));
    if (_width) m_Textures.back()->AdoptData(MakeWholeSurfaceDesc("t", _width, _height));
    return m_Textures.back().get();
  }
  std::vector<ScreenVertex> Drawn() { return m_Frame.Vertices(); }

  k47test::CRecordingRenderer m_Frame;
  CRenderer& m_Renderer = m_Frame.Renderer();
  std::vector<CSurface*> m_Surfaces;
  std::vector<std::unique_ptr<CTexture>> m_Textures;
};

}  // namespace

TEST_F(ImageDrawTest, ImageThatDrawsNothingNeitherLoadsNorTouchesItsSurface) {
  enum What { Transparent, StateTransparent, OffScreen };
  const struct {
    const char* name;
    What what;
  } cases[] = {{"transparent image colour", Transparent},
               {"transparent state colour", StateTransparent},
               {"clipped away", OffScreen}};
  m_Renderer.SetClipPoly(misc::Poly4FromRect(Rect<float>(0, 0, 100, 100)));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CTexture* texture = Texture(16, 16);
    CImage image(texture);
    if (c.what == Transparent) image.SetColor(Color(0x00FFFFFFu));
    m_Renderer.PushColor();
    if (c.what == StateTransparent) m_Renderer.SetColor(Color(0x00FFFFFFu));
    image.Draw(m_Renderer, c.what == OffScreen ? Rect<float>(200, 200, 16, 16) : Rect<float>(0, 0, 16, 16));
    m_Renderer.PopColor();
    EXPECT_TRUE(Drawn().empty());
    EXPECT_FALSE(texture->GetSurface()->IsValid());
  }

  // A surface already loaded keeps its place in the use list.
  CTexture* old = Texture(16, 16);
  CTexture* recent = Texture(16, 16);
  ASSERT_NE(old->GetSurface()->GetDeviceTexture(), nullptr);
  ASSERT_NE(recent->GetSurface()->GetDeviceTexture(), nullptr);
  const s32 time = core::g_CurrentTime;
  core::g_CurrentTime = time + 1000;  // a later frame, when a use would move it
  CImage image(old);
  image.Draw(m_Renderer, Rect<float>(200, 200, 16, 16));
  EXPECT_EQ(CSurface::GetMostRecentlyUsed(), recent->GetSurface());
  image.Draw(m_Renderer, Rect<float>(0, 0, 16, 16));
  EXPECT_EQ(CSurface::GetMostRecentlyUsed(), old->GetSurface());
  core::g_CurrentTime = time;
}

TEST_F(ImageDrawTest, ZeroWideSourceRectangleDrawsTheWholeTexture) {
  CImage image(Texture(64, 32));
  image.SetSourceRect(Rect<int>(5, 5, 0, 10));
  image.Draw(m_Renderer, Rect<float>(0, 0, 100, 50));
  const std::vector<ScreenVertex> v = Drawn();
  ASSERT_EQ(v.size(), 6u);
  EXPECT_FLOAT_EQ(v[0].u, 0);
  EXPECT_FLOAT_EQ(v[0].v, 0);
  EXPECT_FLOAT_EQ(v[5].u, 1);
  EXPECT_FLOAT_EQ(v[5].v, 1);
  EXPECT_FLOAT_EQ(v[5].x - v[0].x, 100);
}

TEST_F(ImageDrawTest, BoxImageTilesCellsOfTheTexturesOwnPixels) {
  const struct {
    const char* name;
    u16 surface, texture;
    bool source;
    u32 flags;
    Rect<float> rect;
    std::size_t cells;
  } cases[] = {
      // 48-pixel piece, 16-pixel cells: 7 columns (4 whole middles and a 4-pixel one) by
      // 3 rows (one middle row, no partial one).
      {"box", 48, 48, false, CImage::FlagBoxImage, Rect<float>(0, 0, 100, 48), 21},
      {"box of a source rectangle", 48, 48, true, CImage::FlagBoxImage, Rect<float>(0, 0, 100, 48), 21},
      // The whole 96-pixel surface of a half-size texture is a 48-pixel piece: 7 x 7 cells.
      {"box on a half-size texture", 96, 48, true, CImage::FlagBoxImage, Rect<float>(0, 0, 100, 100), 49},
      {"no box: stretched", 48, 48, false, 0, Rect<float>(0, 0, 100, 48), 1},
      {"box into its own size: stretched", 48, 48, false, CImage::FlagBoxImage, Rect<float>(0, 0, 48, 48), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_Frame.ClearDraws();
    CImage image(Texture(c.surface, c.surface, c.texture, c.texture));
    if (c.source) image.SetSourceRect(Rect<int>(0, 0, c.surface, c.surface));
    image.SetFlags(c.flags);
    image.Draw(m_Renderer, c.rect);
    const std::vector<ScreenVertex> v = Drawn();
    ASSERT_EQ(v.size(), c.cells * 6);
    EXPECT_FLOAT_EQ(v.back().x, c.rect.X + c.rect.Width - 0.5f);  // the far corner ends at the edge
    EXPECT_FLOAT_EQ(v.back().y, c.rect.Y + c.rect.Height - 0.5f);
  }
}

TEST_F(ImageDrawTest, WholePixelDestinationTruncatesTheRectangle) {
  const struct {
    u32 flags;
    float x0, y0, x1, y1;
  } cases[] = {{0, 10.2f, 19.7f, 41.1f, 35.2f}, {CImage::FlagIntDest, 9.5f, 19.5f, 39.5f, 34.5f}};
  for (const auto& c : cases) {
    m_Frame.ClearDraws();
    CImage image(Texture(16, 16));
    image.SetFlags(c.flags);
    image.Draw(m_Renderer, Rect<float>(10.7f, 20.2f, 30.9f, 15.5f));
    const std::vector<ScreenVertex> v = Drawn();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_FLOAT_EQ(v[0].x, c.x0) << c.flags;
    EXPECT_FLOAT_EQ(v[0].y, c.y0) << c.flags;
    EXPECT_FLOAT_EQ(v[5].x, c.x1) << c.flags;
    EXPECT_FLOAT_EQ(v[5].y, c.y1) << c.flags;
  }
}

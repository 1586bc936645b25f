// Where a hit test reads a texture's pixels: the frame's pixel window and the count of changes
// that tells a kept window from a stale one.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>

#include "vq/graphics/PixelSources.h"
#include "vq/graphics/Texture.h"

namespace k47test {
namespace {

using vq::s32;
using vq::s64;
using vq::u32;
using vq::graphics::CFramePixels;
using vq::graphics::CPixelSources;
using vq::graphics::CTexture;

// A window of 3 x 2 pixels starting at (2, 1) of a buffer 8 pixels wide.
TEST(FramePixels, APixelIsFoundOnlyInsideTheWindow) {
  u32 buffer[8 * 4] = {};
  const CFramePixels window(buffer, 0, 8, 2, 5, 1, 3);
  const struct {
    s32 x, y;
    bool inside;
  } cases[] = {{2, 1, true},  {4, 2, true},   {1, 1, false}, {5, 1, false}, {2, 0, false}, {2, 3, false},
               {-1, 1, false}, {2, -1, false}, {std::numeric_limits<s32>::min(), 1, false},
               {std::numeric_limits<s32>::max(), 1, false}};
  for (const auto& c : cases) {
    u32* pixel = window.At(c.x, c.y);
    EXPECT_EQ(pixel != nullptr, c.inside) << c.x << ", " << c.y;
    if (pixel) {
      EXPECT_EQ(pixel, buffer + c.y * 8 + c.x);
    }
  }
}

TEST(FramePixels, AnEmptyOrInvertedWindowHoldsNoPixel) {
  u32 buffer[16] = {};
  const s64 far = s64(1) << 40;
  const CFramePixels windows[] = {CFramePixels(), CFramePixels(buffer, 0, 4, 2, 2, 0, 4),
                                  CFramePixels(buffer, 0, 4, 3, 1, 0, 4), CFramePixels(buffer, 0, 4, far, 4, 0, 4)};
  for (const CFramePixels& window : windows)
    for (s32 x = -2; x < 6; ++x)
      for (s32 y = -2; y < 6; ++y) EXPECT_EQ(window.At(x, y), nullptr) << x << ", " << y;
}

// The start a caller may read from itself: only a window that starts at the frame's pixel
// (0, 0) and holds a pixel has one.
TEST(FramePixels, AWindowFromTheFramesFirstPixelGivesItsStartStrideAndSize) {
  u32 buffer[8 * 4] = {};
  const struct {
    const char* name;
    CFramePixels window;
    const u32* origin;
  } cases[] = {
      {"the whole buffer", CFramePixels(buffer, 0, 8, 0, 8, 0, 4), buffer},
      {"a frame further on", CFramePixels(buffer, 10, 8, 0, 3, 0, 2), buffer + 10},
      {"a frame reaching past the left", CFramePixels(buffer, -1, 8, 1, 4, 0, 2), nullptr},
      {"a frame reaching past the top", CFramePixels(buffer, -8, 8, 0, 4, 1, 2), nullptr},
      {"no column", CFramePixels(buffer, 0, 8, 0, 0, 0, 4), nullptr},
      {"no row", CFramePixels(buffer, 0, 8, 0, 8, 0, 0), nullptr},
      {"no copy", CFramePixels(), nullptr},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.window.OriginPixel(), c.origin) << c.name;
    if (!c.origin) continue;
    EXPECT_EQ(c.window.Stride(), 8u) << c.name;
    EXPECT_EQ(c.origin + c.window.Stride() * (c.window.Height() - 1) + c.window.Width() - 1,
              c.window.At(s32(c.window.Width()) - 1, s32(c.window.Height()) - 1))
        << c.name;
  }
}

bool Counts(const std::function<void()>& _change) {
  const u32 before = CPixelSources::Generation();
  _change();
  return CPixelSources::Generation() != before && CPixelSources::Generation() != 0;
}

// A kept pixel window stays valid only while nothing it was made from changed.
TEST(PixelSources, ChangingATexturesDataOrDroppingTheTextureCounts) {
  auto texture = std::make_unique<CTexture>();
  EXPECT_TRUE(Counts([&] { texture->AdoptData(vq::graphics::MakeWholeSurfaceDesc("a", 4, 4)); }));
  const CTexture::TextureDesc* declared = texture->GetData();
  CTexture other;
  EXPECT_TRUE(Counts([&] { other.SetDeclaredData(declared); }));
  EXPECT_TRUE(Counts([&] { other = *texture; }));
  EXPECT_TRUE(Counts([&] { texture.reset(); }));
  EXPECT_FALSE(Counts([] {}));
}

}  // namespace
}  // namespace k47test

// Every kind of surface file drawn through images on OpenGL and read back: a red pixel in
// the file is red on screen, whatever the container and pixel format.
#include <gtest/gtest.h>

#include <cstring>

#include "HiddenWindow.h"
#include "PngImage.h"
#include "support/TestSupport.h"
#include "vq/core/TextureManager.h"
#include "vq/graphics/D3D9.h"
#include "vq/graphics/Image.h"
#include "vq/graphics/ImageFixtures.h"
#include "vq/graphics/PVRFixtures.h"
#include "vq/graphics/Renderer.h"
#include "vq/graphics/gl/GlDeviceFactory.h"
#include "vq/misc/imagelib/ImageLib.h"

namespace {

using namespace vq;
using namespace vq::graphics;
using misc::Rect;

// Surface files of several containers are written to a temporary directory and loaded into pool
// surfaces of the texture manager. Those surfaces are then drawn through CImage on the OpenGL
// renderer opened by the hidden-window suite, and the back buffer is read back. The first test
// checks each colour quarter on screen within 6 per channel. The second locks each uploaded device
// texture and compares its bytes with the decoded pixels. The third checks image scaling. Every
// test releases its own surfaces, and the suite releases any left in the manager before the window
// goes.
constexpr u32 WindowWidth = 128;
constexpr u32 WindowHeight = 96;
// Quarters of each fixture: red, green / blue, white.
const u32 kQuarters[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};

// Quarter index in kQuarters order: 0 and 1 for the top half, 2 and 3 for the bottom, with odd
// indices on the right; for size 8, pixel (5, 2) gives 0 + 1 = 1, green.
int Quarter(int _x, int _y, int _size) { return (_y < _size / 2 ? 0 : 2) + (_x < _size / 2 ? 0 : 1); }

// A PVR of the pixel type whose pixels are given per quarter in its own layout.
std::string QuarterPvr(u32 _type, int _size, const std::vector<std::string>& _pixelOfQuarter) {
  // Pixels are appended row by row, so the byte length of each quarter string sets the bytes per
  // pixel of the payload.
  std::string payload;
  for (int y = 0; y < _size; ++y)
    for (int x = 0; x < _size; ++x) payload += _pixelOfQuarter[Quarter(x, y, _size)];
  return k47test::MakePvr(_type, _size, _size, payload);
}

// Little-endian bytes, low first: U16(0xF800) is the pair 0x00, 0xF8, and U32 writes its low half
// before its high half.
std::string U16(u16 _v) { return std::string{char(_v & 0xFF), char(_v >> 8)}; }
std::string U32(u32 _v) { return U16(u16(_v & 0xFFFF)) + U16(u16(_v >> 16)); }

// 8x8 DXT1: four blocks, each of one colour (all indices pick colour 0).
std::string QuarterDxt1() {
  std::string payload;
  // Each 8-byte block holds colour 0, a zero colour 1 and four zero index bytes, so all 16 texels
  // take colour 0; the four blocks of the 8x8 image, in row order, are the four quarters.
  for (u16 c : {0xF800, 0x07E0, 0x001F, 0xFFFF}) payload += U16(c) + U16(0) + std::string(4, '\0');
  return k47test::MakePvr(32, 8, 8, payload);
}

class GlImageTest : public k47test::HiddenWindowSuite<WindowWidth, WindowHeight> {
 protected:
  // Surfaces made by the tests live in the manager's pool, so they are released before the base
  // suite tears down the device and window.
  static void TearDownTestSuite() {
    core::CTextureManager::Instance()->ReleaseAllSurfaces();
    HiddenWindowSuite::TearDownTestSuite();
  }
  void SetUp() override {
    // ASSERT_NO_FATAL_FAILURE stops the test when an assertion inside OpenRenderer fails.
    ASSERT_NO_FATAL_FAILURE(OpenRenderer(m_Renderer));
  }

  CRenderer m_Renderer;
};

}  // namespace

TEST_F(GlImageTest, EveryKindOfSurfaceFileShowsItsTrueColours) {
  k47test::TempDir dir;
  k47test::PngLayout png;
  png.width = png.height = 8;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const u32 c = kQuarters[Quarter(x, y, 8)];
      // The PNG rows are one flat RGBA byte run taken from the 0xAARRGGBB words, with alpha always
      // 255.
      png.rows.insert(png.rows.end(), {static_cast<unsigned char>(c >> 16), static_cast<unsigned char>(c >> 8),
                                       static_cast<unsigned char>(c), 255});
    }
  std::vector<unsigned char> rgb;
  // The JPEG is 16x16, so each quarter is 8x8 and lines up with JPEG's 8x8 blocks; its loss is
  // what the tolerance of 6 below allows for.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const u32 c = kQuarters[Quarter(x, y, 16)];
      rgb.insert(rgb.end(), {static_cast<unsigned char>(c >> 16), static_cast<unsigned char>(c >> 8),
                             static_cast<unsigned char>(c)});
    }
  // The size is the surface's width and height, and the format is the internal format the surface
  // is given; the 16-bit words are red, green, blue, white in each layout (0xFC00 is alpha 1 with
  // red 31).
  const struct {
    const char* file;
    std::string bytes;
    int size;
    u8 format;
  } kinds[] = {
      {"q.png", k47test::EncodePng(png), 8, InternalFormatARGB8888},
      {"q.jpg", k47test::EncodeJpeg(rgb, 16, 16, 100), 16, InternalFormatARGB8888},
      {"argb8888.pvr", QuarterPvr(5, 8, {U32(0xFFFF0000), U32(0xFF00FF00), U32(0xFF0000FF), U32(0xFFFFFFFF)}), 8,
       InternalFormatARGB8888},
      {"rgb565.pvr", QuarterPvr(2, 8, {U16(0xF800), U16(0x07E0), U16(0x001F), U16(0xFFFF)}), 8, InternalFormatRGB565},
      {"argb4444.pvr", QuarterPvr(0, 8, {U16(0xFF00), U16(0xF0F0), U16(0xF00F), U16(0xFFFF)}), 8,
       InternalFormatARGB4444},
      {"argb1555.pvrlzo",
       k47test::MakePvrLzo(QuarterPvr(1, 8, {U16(0xFC00), U16(0x83E0), U16(0x801F), U16(0xFFFF)})), 8,
       InternalFormatARGB1555},
      {"dxt1.pvr", QuarterDxt1(), 8, InternalFormatDXT1},
  };
  // The vector is sized before the loop, so no element moves after its address is handed to
  // SetFileName; reserve likewise keeps emplace_back from reallocating the textures.
  std::vector<vq::String<char, 120>> names(std::size(kinds));
  std::vector<CTexture> textures;
  textures.reserve(std::size(kinds));
  for (std::size_t i = 0; i < std::size(kinds); ++i) {
    k47test::WriteFile(dir.File(kinds[i].file), kinds[i].bytes);
    names[i] = dir.File(kinds[i].file).c_str();
    // The surface gets only a size, flags, a format and a file name here; its pixels come from the
    // file written just above.
    CSurface* surface = core::CTextureManager::Instance()->GetPool().CreateSurface(
        u16(kinds[i].size), u16(kinds[i].size), CSurface::FlagLoadOnDemand | CSurface::FlagUnloaded);
    surface->SetInternalFormat(kinds[i].format);
    surface->SetFileName(&names[i]);
    textures.emplace_back(surface);
  }
  // Each drawn 16x16 in a grid of 32-pixel cells.
  for (std::size_t i = 0; i < textures.size(); ++i) {
    CImage image(&textures[i]);
    // Every image is drawn 16x16 whatever its file size, so each quarter covers 8x8 screen pixels;
    // the seven kinds fill four cells of row 0 and three of row 1.
    image.Draw(m_Renderer, Rect<float>(float(i % 4 * 32), float(i / 4 * 32), 16, 16));
  }
  m_Renderer.Flush();
  u32* pixels = nullptr;
  u32 w = 0, h = 0;
  // An empty rectangle captures the whole back buffer; the caller owns the returned array and
  // frees it with delete[].
  ASSERT_TRUE(m_Renderer.CaptureBackBuffer(pixels, w, h, Rect<int>()));
  ASSERT_EQ(w, WindowWidth);
  for (std::size_t i = 0; i < std::size(kinds); ++i)
    for (int q = 0; q < 4; ++q) {
      // The probe is the centre of a quarter: cell origin plus 8 for the right or lower half plus
      // 4; for i = 5 and q = 3 that is (44, 44).
      const int x = int(i % 4 * 32) + (q % 2) * 8 + 4, y = int(i / 4 * 32) + (q / 2) * 8 + 4;
      const u32 got = pixels[y * int(w) + x];
      // Blue, green and red are compared, each within 6, and alpha is left out.
      for (int shift = 0; shift < 24; shift += 8)
        EXPECT_NEAR(int((got >> shift) & 0xFF), int((kQuarters[q] >> shift) & 0xFF), 6)
            << kinds[i].file << " quarter " << q << std::hex << " got 0x" << got;
    }
  delete[] pixels;
  for (CTexture& t : textures) t.GetSurface()->ReleaseSurface();
}

// A surface file goes up in one upload straight from the decoded pixels: the texture must
// hold exactly those bytes, row by row, also for 16-bit rows of an odd width.
TEST_F(GlImageTest, UploadedSurfaceFilesHoldExactlyTheirPixels) {
  k47test::TempDir dir;
  k47test::PngLayout png;
  png.width = 7;
  png.height = 5;
  // Every pixel differs from its neighbours and the width is odd, so a wrong row stride or byte
  // order changes the bytes read back.
  for (int i = 0; i < 7 * 5; ++i)
    png.rows.insert(png.rows.end(), {static_cast<unsigned char>(i * 7), static_cast<unsigned char>(255 - i),
                                     static_cast<unsigned char>(i * 3 + 1), static_cast<unsigned char>(40 + i * 6)});
  std::vector<unsigned char> rgb;
  for (int i = 0; i < 24 * 9; ++i)
    rgb.insert(rgb.end(), {static_cast<unsigned char>(i), static_cast<unsigned char>(i * 5), static_cast<unsigned char>(200)});
  std::string rgb565;
  // The 565 rows of 7 pixels are 14 bytes, not a multiple of 4, and this payload is itself the
  // expected texture content.
  for (int i = 0; i < 7 * 3; ++i) rgb565 += U16(u16(0x0841 * i + 3));
  const struct {
    const char* file;
    std::string bytes;
    u16 width, height;
    u8 format;
  } kinds[] = {
      {"p.png", k47test::EncodePng(png), 7, 5, InternalFormatARGB8888},
      {"j.jpg", k47test::EncodeJpeg(rgb, 24, 9, 90), 24, 9, InternalFormatARGB8888},
      {"r.pvr", k47test::MakePvr(2, 7, 3, rgb565), 7, 3, InternalFormatRGB565},
  };
  for (const auto& kind : kinds) {
    k47test::WriteFile(dir.File(kind.file), kind.bytes);
    const vq::String<char, 120> name(dir.File(kind.file).c_str());
    // For PNG and JPEG the expected bytes are the image library's decoding of the same file, at 4
    // bytes per pixel.
    std::string expected = kind.format == InternalFormatRGB565 ? rgb565 : std::string();
    if (expected.empty()) {
      misc::imagelib::ImageData decoded;
      ASSERT_TRUE(misc::imagelib::DecodeImage(name.c_str(), decoded)) << kind.file;
      expected.assign(reinterpret_cast<const char*>(decoded.Pixels), std::size_t(decoded.Width) * decoded.Height * 4);
    }
    CSurface* surface = core::CTextureManager::Instance()->GetPool().CreateSurface(
        kind.width, kind.height, CSurface::FlagLoadOnDemand | CSurface::FlagUnloaded);
    surface->SetInternalFormat(kind.format);
    surface->SetFileName(&name);
    CDeviceTexture* texture = surface->GetDeviceTexture();
    ASSERT_NE(texture, nullptr) << kind.file;
    LockedRect locked;
    ASSERT_FALSE(Failed(texture->LockRect(locked, 0)));
    // The locked bits are read as one run, so the match also needs the locked pitch to equal the
    // packed row width.
    const std::string got(static_cast<const char*>(locked.Bits), expected.size());
    texture->UnlockRect();
    EXPECT_EQ(got, expected) << kind.file;
    surface->ReleaseSurface();
  }
}

TEST_F(GlImageTest, ScaledImagesDrawScaledAndScaleZeroDrawsNothing) {
  CSurface* surface = core::CTextureManager::Instance()->GetPool().CreateSurface(2, 2, 0);
  const u32 red[4] = {0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000};
  // A surface built directly from pixels, with no file, flags 0.
  ASSERT_TRUE(surface->SetBits(red));
  {
    CTexture texture(surface);
    CImage image(&texture);
    // At scale 0 the 16x16 draw at the origin must leave pixel (8, 8) black.
    image.SetScale(0);
    image.Draw(m_Renderer, Rect<float>(0, 0, 16, 16));
    image.SetScale(2);
    image.Draw(m_Renderer, Rect<float>(40, 40, 8, 8));
    m_Renderer.Flush();
    u32* pixels = nullptr;
    u32 w = 0, h = 0;
    ASSERT_TRUE(m_Renderer.CaptureBackBuffer(pixels, w, h, Rect<int>()));
    // Only red, green and blue are checked, so any alpha the clear leaves does not matter.
    EXPECT_EQ(pixels[8 * w + 8] & 0xFFFFFF, 0u);
    EXPECT_EQ(pixels[54 * w + 54], 0xFFFF0000u);  // 8x8 at scale 2 reaches 40..55
    // Pixel 58 lies past the 40..55 reach of the scaled image.
    EXPECT_EQ(pixels[58 * w + 58] & 0xFFFFFF, 0u);
    delete[] pixels;
  }
  // The texture and image are gone at the end of the block above, before their surface is
  // released.
  surface->ReleaseSurface();
}

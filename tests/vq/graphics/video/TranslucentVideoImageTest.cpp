// A translucent video frame drawn over a coloured background on OpenGL (Mesa's software
// rasteriser in the tests) and compared with the expected image.
#include <gtest/gtest.h>

#include "VideoTestSupport.h"
#include "vq/core/TextureManager.h"
#include "vq/graphics/HiddenWindow.h"
#include "vq/graphics/PngImage.h"
#include "vq/graphics/Renderer.h"
#include "vq/graphics/TranslucentVideo.h"

namespace {

using namespace vq;
using namespace vq::graphics;
using k47test::Yuv;

constexpr u32 WindowWidth = 128;
constexpr u32 WindowHeight = 96;

class TranslucentVideoImageTest : public k47test::HiddenWindowSuite<WindowWidth, WindowHeight> {
 protected:
  static void TearDownTestSuite() {
    core::CTextureManager::Instance()->ReleaseAllSurfaces();
    HiddenWindowSuite::TearDownTestSuite();
  }
};

TEST_F(TranslucentVideoImageTest, FrameBlendsOverTheBackgroundByItsAlphaTrack) {
  k47test::LogCapture log;
  k47test::VideoFolder folder;
  // Colour: red above, green below. Alpha: opaque, half and clear from left to right.
  k47test::TheoraClipSpec colour = k47test::FlatClip(96, 64, 2, Yuv{});
  colour.pixel = [](int, int, int _y) { return _y < 32 ? Yuv{81, 90, 240} : Yuv{145, 54, 34}; };
  k47test::TheoraClipSpec alpha = colour;
  alpha.pixel = [](int, int _x, int) { return Yuv{static_cast<unsigned char>(_x < 32 ? 235 : _x < 64 ? 126 : 16), 128, 128}; };
  folder.Clip("colour.ogv", colour);
  folder.Clip("alpha.ogv", alpha);

  CRenderer renderer;
  OpenRenderer(renderer);
  renderer.Clear(Color(0xFF2040C0u));
  renderer.RenderFilledPoly4(misc::Poly4FromRect(misc::Rect<float>(0, 48, 128, 48)), Color(0xFFFFE040u));
  {
    CTranslucentVideo video;
    ASSERT_TRUE(video.LoadFromFile("colour.ogv", "alpha.ogv"));
    video.Draw(renderer, 16, 16);
    renderer.Flush();
    EXPECT_EQ(k47test::CompareWithExpected(Capture(renderer), k47test::DataPath("graphics/translucent_video.png"), 2),
              "");
  }
  renderer.EndScene();
}

}  // namespace

// Whole frames through the renderer on OpenGL: the logical screen letterboxed into the
// window, drawing operations through the matrix, colour, clip and blend stacks.
#include <gtest/gtest.h>

#include <cstring>

#include "HiddenWindow.h"
#include "PngImage.h"
#include "support/TestSupport.h"
#include "vq/graphics/D3D9.h"
#include "vq/graphics/Renderer.h"
#include "vq/graphics/gl/GlDevice.h"
#include "vq/graphics/gl/GlDeviceFactory.h"
#include "vq/misc/Geometry.h"

namespace {

using namespace k47test;
using namespace vq;
using namespace vq::graphics;
using misc::Rect;

// Renders frames of a 256x64 logical screen into a 128x96 hidden window at scale 0.5, which leaves
// black bars of 32 rows above and below. One scene is compared with an expected image, and a
// capture of a logical area is checked in window pixels. Two further tests cover a full-screen
// request the offscreen display cannot honour and a device loss caused by a desktop mode change.
// SetUp opens the window mode and begins a scene, so each test ends its own scene. The mode-change
// test installs a desktop mode reader that TearDown removes.
constexpr u32 WindowWidth = 128;
constexpr u32 WindowHeight = 96;
constexpr u32 FillColor = 0xFF303060u;

// The desktop's display mode as a test sets it: SDL's offscreen driver never changes its own.
SDL_DisplayMode g_Desktop{};
// Installed through SetDesktopModeReader; it ignores the display index and returns 0, SDL's
// success value, with whatever mode the test last stored.
int TestDesktopMode(int, SDL_DisplayMode* _mode) {
  *_mode = g_Desktop;
  return 0;
}

class GlRendererTest : public k47test::HiddenWindowSuite<WindowWidth, WindowHeight> {
 protected:
  void SetUp() override {
    ASSERT_NE(s_Window, nullptr);
    // Links, source resolution, window and scene are set in that order before any drawing.
    m_Renderer->SetLinks(WindowLinks());
    // Three times as wide as the window's aspect: bars above and below.
    m_Renderer->SetSourceResolution(256, 64);
    ASSERT_TRUE(m_Renderer->InitWindow(false, true, WindowWidth, WindowHeight));
    ASSERT_NE(g_D3D9::Instance().GetDevice(), nullptr);
    ASSERT_TRUE(m_Renderer->BeginScene());
  }
  void TearDown() override {
    for (CDeviceTexture* t : m_Textures) t->Release();
    // Keeps an injected reader from outliving the test that set it.
    gl::CGlDevice::SetDesktopModeReader(nullptr);
  }
  // The logical screen filled, and the frame read back.
  Image FilledFrame() {
    m_Renderer->RenderFilledPoly4(misc::Poly4FromRect(Rect<float>(0, 0, 256, 64)), Color(FillColor));
    return Capture();
  }
  CDeviceTexture* Texture(u32 _w, u32 _h, const u32* _pixels) {
    CDeviceTexture* t = nullptr;
    g_D3D9::Instance().GetDevice()->CreateTexture(_w, _h, FormatA8R8G8B8, false, &t);
    LockedRect locked;
    t->LockRect(locked, LockDiscard);
    // The source is packed at _w * 4 bytes per row, while the destination advances by the locked
    // pitch.
    for (u32 y = 0; y < _h; ++y) std::memcpy(static_cast<u8*>(locked.Bits) + y * locked.Pitch, _pixels + y * _w, _w * 4);
    t->UnlockRect();
    m_Textures.push_back(t);
    return t;
  }
  Image Capture() {
    Image image;
    u32* pixels = nullptr;
    EXPECT_TRUE(m_Renderer->CaptureBackBuffer(pixels, image.Width, image.Height, Rect<int>()));
    // Width * Height words are copied out before the renderer's array is freed.
    image.Pixels.assign(pixels, pixels + image.Width * image.Height);
    delete[] pixels;
    return image;
  }

  // A fresh renderer is made for every test.
  std::unique_ptr<CRenderer> m_Renderer = std::make_unique<CRenderer>();
  std::vector<CDeviceTexture*> m_Textures;
};

TEST_F(GlRendererTest, LetterboxedFrameMatchesTheExpectedImage) {
  // 128 / 256 gives the scale of 0.5, and (96 - 64 * 0.5) / 2 gives the top of the active
  // rectangle at 32.
  EXPECT_FLOAT_EQ(m_Renderer->GetScale().x, 0.5f);
  EXPECT_FLOAT_EQ(m_Renderer->GetActiveRect().Y, 32.0f);
  m_Renderer->RenderFilledPoly4(misc::Poly4FromRect(Rect<float>(0, 0, 256, 64)), Color(FillColor));

  // A 4x4 checker stretched, then the same through a rotation about its centre.
  u32 checker[16];
  // (row + column) % 2 alternates white and orange texels.
  for (int i = 0; i < 16; ++i) checker[i] = ((i / 4 + i % 4) % 2) ? 0xFFFFFFFFu : 0xFFFF4000u;
  CDeviceTexture* texture = Texture(4, 4, checker);
  m_Renderer->RenderTexture(texture, Rect<float>(8, 8, 48, 48), UVRect{0, 0, 1, 1}, Color());
  {
    CRenderStateGuard guard(*m_Renderer);
    // (96, 32) is the centre of the 72..120 by 8..56 rectangle drawn next, and the guard's scope
    // bounds the rotation and the colour.
    m_Renderer->ApplyMatrix(misc::MatrixRotation(0.5f, 96, 32));
    m_Renderer->SetColor(Color(0xC0FFFFFFu));
    m_Renderer->RenderTexture(texture, Rect<float>(72, 8, 48, 48), UVRect{0, 0, 1, 1}, Color());
  }
  // A nine-part box and additive quads under a diamond clip.
  m_Renderer->RenderTextureBox(texture, 4, 4, Rect<float>(136, 8, 40, 24), UVRect{0, 0, 1, 1}, Color(0xFF80FF80u));
  {
    CRenderStateGuard guard(*m_Renderer);
    // The diamond is centred on (216, 32) with half-diagonals of 28, and the two additive quads
    // overlap only where it lets them through.
    m_Renderer->SetClipPoly(misc::Poly<4>({216, 4}, {244, 32}, {216, 60}, {188, 32}));
    m_Renderer->SetBlendMode(BlendAdditive);
    m_Renderer->RenderFilledPoly4(misc::Poly4FromRect(Rect<float>(180, 0, 70, 50)), Color(0x80FF0000u));
    m_Renderer->RenderFilledPoly4(misc::Poly4FromRect(Rect<float>(180, 30, 70, 60)), Color(0x8000FF00u));
  }
  m_Renderer->RenderRect(Rect<float>(4, 40, 120, 20), Color(0xFFFFFF00u));
  m_Renderer->RenderLine({136, 60}, {250, 36}, Color(0xFF00FFFFu));

  Image frame = Capture();
  ASSERT_EQ(frame.Width, WindowWidth);
  EXPECT_EQ(frame.Pixels[0], 0xFF000000u) << "the bar above the logical screen stays black";
  // Window pixel (100, 62) maps to logical (200, 60), inside the fill.
  EXPECT_EQ(frame.Pixels[62 * WindowWidth + 100], FillColor);
  EXPECT_EQ(CompareWithExpected(frame, DataPath("graphics/renderer_scene.png"), 2), "");
  m_Renderer->EndScene();
}

TEST_F(GlRendererTest, CaptureOfALogicalAreaIsScaledToWindowPixels) {
  m_Renderer->RenderFilledPoly4(misc::Poly4FromRect(Rect<float>(0, 0, 128, 64)), Color(0xFF00FF00u));
  u32* pixels = nullptr;
  u32 width = 0, height = 0;
  ASSERT_TRUE(m_Renderer->CaptureBackBuffer(pixels, width, height, Rect<int>(100, 0, 400, 64)));
  // The area is clipped at the logical width of 256, and 64 logical rows give 32 window rows; its
  // first column is inside the green fill and its last column is outside it.
  EXPECT_EQ(width, 78u) << "logical 100..256 is window 50..128";
  EXPECT_EQ(height, 32u);
  EXPECT_EQ(pixels[0], 0xFF00FF00u);
  EXPECT_EQ(pixels[width - 1], 0xFF000000u);
  delete[] pixels;
  m_Renderer->EndScene();
}

TEST_F(GlRendererTest, FullScreenFillsTheBackBufferTheWindowReallyHas) {
  m_Renderer->EndScene();
  LogCapture log;
  // The offscreen display switches no mode: the window keeps its 128x96.
  ASSERT_TRUE(m_Renderer->InitWindow(true, true, 64, 48));
  EXPECT_EQ(m_Renderer->GetWidth(), WindowWidth);
  EXPECT_EQ(m_Renderer->GetHeight(), WindowHeight);
  EXPECT_TRUE(log.Contains("[renderer][2]: the window's back buffer is 128x96, not the 64x48 asked for")) << log.Text();
  ASSERT_TRUE(m_Renderer->BeginScene());
  const Image frame = FilledFrame();
  ASSERT_EQ(frame.Width, WindowWidth);
  // Bars of 32 rows above and below, the logical screen over the whole width between.
  EXPECT_EQ(frame.Pixels[31 * WindowWidth + 64], 0xFF000000u);
  EXPECT_EQ(frame.Pixels[32 * WindowWidth], FillColor);
  EXPECT_EQ(frame.Pixels[63 * WindowWidth + WindowWidth - 1], FillColor);
  EXPECT_EQ(frame.Pixels[64 * WindowWidth + 64], 0xFF000000u);
  m_Renderer->EndScene();
  // The windowed mode is restored for the tests that follow in the suite.
  ASSERT_TRUE(m_Renderer->InitWindow(false, true, WindowWidth, WindowHeight));
}

TEST_F(GlRendererTest, DisplayModeChangeLosesTheDeviceOnceAndTheResetDrawsAgain) {
  m_Renderer->EndScene();
  CDevice* device = g_D3D9::Instance().GetDevice();
  // g_Desktop starts as the real mode, so the injected reader first reports no change and the
  // cooperative level is still Ok.
  ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &g_Desktop), 0);
  gl::CGlDevice::SetDesktopModeReader(&TestDesktopMode);
  ASSERT_EQ(device->TestCooperativeLevel(), ResultOk);
  LogCapture log;
  // Halving the width makes the mode the reader reports differ from the one it reported before.
  g_Desktop.w /= 2;  // the user picks another desktop resolution
  EXPECT_FALSE(m_Renderer->BeginScene()) << "the frame after the change is skipped";
  EXPECT_TRUE(m_Renderer->BeginScene()) << "the next one resets the device and draws";
  EXPECT_EQ(g_D3D9::Instance().GetDevice(), device) << "a reset keeps the device";
  EXPECT_EQ(FilledFrame().Pixels[62 * WindowWidth + 100], FillColor);
  m_Renderer->EndScene();
  ASSERT_TRUE(m_Renderer->BeginScene());
  m_Renderer->EndScene();
  const std::string text = log.Text();
  const std::string lost = "Test cooperative level failed, result: 88760868";
  EXPECT_NE(text.find(lost), std::string::npos) << text;
  // find and rfind agree only when the message occurs exactly once.
  EXPECT_EQ(text.find(lost), text.rfind(lost)) << "reported lost more than once\n" << text;
}

}  // namespace

// Renderer tests on a window of fixed size: links that report that size, and a hidden
// OpenGL window shared by the tests of one suite.
#pragma once
#include <gtest/gtest.h>

#include "PngImage.h"
#include "vq/graphics/D3D9.h"
#include "vq/graphics/Renderer.h"
#include "vq/misc/Rect.h"
#include "vq/graphics/gl/GlDeviceFactory.h"

namespace k47test {

inline vq::graphics::RendererLinks FixedWindowLinks(void* _window, vq::u32 _width, vq::u32 _height) {
  vq::graphics::RendererLinks links;
  if (_window) links.MainWindow = [_window] { return _window; };
  links.ClientSize = [_width, _height](vq::u32& _w, vq::u32& _h) {
    _w = _width;
    _h = _height;
    return true;
  };
  return links;
}

template <vq::u32 Width, vq::u32 Height>
class HiddenWindowSuite : public ::testing::Test {
 public:
  static void SetUpTestSuite() { s_Window = vq::graphics::gl::CreateHiddenWindow(Width, Height); }
  static void TearDownTestSuite() {
    vq::graphics::g_D3D9::Instance().Release(false);
    vq::graphics::gl::DestroyHiddenWindow(s_Window);
    s_Window = nullptr;
  }

 protected:
  static vq::graphics::RendererLinks WindowLinks() { return FixedWindowLinks(s_Window, Width, Height); }
  // The renderer on the suite's window, its logical screen the window's size, a frame begun.
  static void OpenRenderer(vq::graphics::CRenderer& _renderer) {
    ASSERT_NE(s_Window, nullptr) << "no OpenGL 3.3 context (SDL_VIDEODRIVER=offscreen?)";
    _renderer.SetLinks(WindowLinks());
    _renderer.SetSourceResolution(Width, Height);
    ASSERT_TRUE(_renderer.InitWindow(false, true, Width, Height));
    ASSERT_TRUE(_renderer.BeginScene());
  }
  // What the frame drawn so far shows, the whole window.
  static Image Capture(vq::graphics::CRenderer& _renderer) {
    Image image;
    vq::u32* pixels = nullptr;
    EXPECT_TRUE(_renderer.CaptureBackBuffer(pixels, image.Width, image.Height, vq::misc::Rect<int>()));
    if (pixels) image.Pixels.assign(pixels, pixels + image.Width * image.Height);
    delete[] pixels;
    return image;
  }

  inline static void* s_Window = nullptr;
};

}  // namespace k47test

// A real OpenGL device on a hidden window (Mesa's software rasteriser in the tests), shared
// by the tests of one program, with helpers to build quads and read frames back.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "support/TestSupport.h"
#include "vq/graphics/D3D9.h"
#include "vq/graphics/RenderDevice.h"
#include "PngImage.h"
#include "vq/graphics/gl/GlDeviceFactory.h"

namespace k47test {

using namespace vq;
using namespace vq::graphics;

class GlFrameTest : public ::testing::Test {
 public:
  static constexpr u32 Width = 128;
  static constexpr u32 Height = 96;

  static void SetUpTestSuite() {
    s_Window = gl::CreateHiddenWindow(Width, Height);
    if (s_Window && !g_D3D9::Instance().CreateDevice(s_Window, Width, Height, false)) {
      gl::DestroyHiddenWindow(s_Window);
      s_Window = nullptr;
    }
  }
  static void TearDownTestSuite() {
    g_D3D9::Instance().Release(false);
    gl::DestroyHiddenWindow(s_Window);
    s_Window = nullptr;
  }

 protected:
  void SetUp() override {
    ASSERT_NE(s_Window, nullptr) << "no OpenGL 3.3 context (SDL_VIDEODRIVER=offscreen?)";
    m_Device = std::make_unique<CRenderDevice>();
    ASSERT_TRUE(m_Device->ResetStates());
    ASSERT_TRUE(m_Device->BeginScene());
  }
  void TearDown() override {
    if (m_Device) m_Device->Present();
    for (CDeviceTexture* t : m_Textures) t->Release();
  }

  CDevice& Device() { return *g_D3D9::Instance().GetDevice(); }

  // A texture filled from 0xAARRGGBB words (converted to the format for the 16-bit ones).
  CDeviceTexture* Texture(u32 _w, u32 _h, TextureFormat _format, const void* _bits, bool _rt = false) {
    CDeviceTexture* t = nullptr;
    if (Failed(Device().CreateTexture(_w, _h, _format, _rt, &t)) || !t) return nullptr;
    m_Textures.push_back(t);
    if (_bits) {
      LockedRect locked;
      if (Failed(t->LockRect(locked, LockDiscard))) return nullptr;
      const u32 row = FormatPitch(_format, _w);
      for (u32 y = 0; y < FormatRows(_format, _h); ++y) {
        std::memcpy(static_cast<u8*>(locked.Bits) + y * locked.Pitch,
                    static_cast<const u8*>(_bits) + y * row, row);
      }
      t->UnlockRect();
    }
    return t;
  }

  // Two triangles covering the pixels x.._x+_w-1, y.._y+_h-1 (positions shifted by half a
  // pixel as the renderer's clipping stage hands them over).
  void Quad(float _x, float _y, float _w, float _h, u32 _argb, float _u1 = 0, float _v1 = 0,
            float _u2 = 1, float _v2 = 1) {
    const float x0 = _x - 0.5f, y0 = _y - 0.5f, x1 = _x + _w - 0.5f, y1 = _y + _h - 0.5f;
    ScreenVertex v[6] = {{x0, y0, 0, 1, _argb, 0, _u1, _v1}, {x1, y0, 0, 1, _argb, 0, _u2, _v1},
                         {x0, y1, 0, 1, _argb, 0, _u1, _v2}, {x0, y1, 0, 1, _argb, 0, _u1, _v2},
                         {x1, y0, 0, 1, _argb, 0, _u2, _v1}, {x1, y1, 0, 1, _argb, 0, _u2, _v2}};
    m_Device->PushVertices(PrimitiveTriangleList, v, 6);
  }

  Image ReadFrame() {
    m_Device->Flush();
    Image image;
    EXPECT_FALSE(Failed(Device().ReadRenderTarget(image.Pixels, image.Width, image.Height)));
    return image;
  }

  static u32 At(const Image& _image, u32 _x, u32 _y) {
    return _image.Pixels[static_cast<size_t>(_y) * _image.Width + _x];
  }

  std::unique_ptr<CRenderDevice> m_Device;
  std::vector<CDeviceTexture*> m_Textures;
  static void* s_Window;
};

inline void* GlFrameTest::s_Window = nullptr;

}  // namespace k47test

// A renderer on a hidden OpenGL window whose logical screen is the window's size, for the
// benchmarks that draw real frames (headless: SDL's offscreen driver and Mesa's software
// rasteriser). It lives to the end of the program, like the device it makes.
#pragma once
#include <epoxy/gl.h>

#include <cstdlib>
#include <memory>

#include "vq/graphics/D3D9.h"
#include "vq/graphics/Renderer.h"
#include "vq/graphics/gl/GlDeviceFactory.h"

namespace k47test {

class CHiddenWindowRenderer {
 public:
  CHiddenWindowRenderer(vq::u32 _width, vq::u32 _height) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    m_Window = vq::graphics::gl::CreateHiddenWindow(_width, _height);
    if (!m_Window) return;
    vq::graphics::RendererLinks links;
    links.MainWindow = [window = m_Window] { return window; };
    links.ClientSize = [_width, _height](vq::u32& _w, vq::u32& _h) {
      _w = _width;
      _h = _height;
      return true;
    };
    m_Renderer->SetLinks(links);
    m_Renderer->SetSourceResolution(_width, _height);
    m_Renderer->InitWindow(false, true, _width, _height);
  }
  CHiddenWindowRenderer(const CHiddenWindowRenderer&) = delete;
  CHiddenWindowRenderer& operator=(const CHiddenWindowRenderer&) = delete;

  // False when no OpenGL 3.3 context could be made.
  bool Ready() const { return m_Window && vq::graphics::g_D3D9::Instance().GetDevice(); }
  vq::graphics::CRenderer& Renderer() { return *m_Renderer; }

  // One whole frame of what _draw puts on the renderer, presented and finished by the GL;
  // the frame's draw calls.
  template <class Draw>
  vq::u32 DrawFrame(const Draw& _draw) {
    m_Renderer->BeginScene();
    _draw(*m_Renderer);
    m_Renderer->Flush();
    const vq::u32 drawCalls = m_Renderer->GetRenderDevice().GetDrawCallCount();
    m_Renderer->EndScene();
    glFinish();
    return drawCalls;
  }

 private:
  void* m_Window = nullptr;
  std::unique_ptr<vq::graphics::CRenderer> m_Renderer = std::make_unique<vq::graphics::CRenderer>();
};

}  // namespace k47test

// Renderer links for tests: a window (or none) whose client area has a fixed size.
#pragma once
#include "vq/graphics/Renderer.h"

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

}  // namespace k47test

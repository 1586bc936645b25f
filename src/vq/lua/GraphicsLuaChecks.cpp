#include "vq/lua/GraphicsLuaChecks.h"

#include <stdexcept>

namespace vq::lua {

graphics::CRenderer& RendererToDrawOn(graphics::CRenderer* _renderer) {
  if (!_renderer) throw std::invalid_argument("a renderer is needed, not nil");
  return *_renderer;
}

const char* NameToLoad(const char* _name) {
  if (!_name) throw std::invalid_argument("a name is needed, not nil");
  return _name;
}

}  // namespace vq::lua

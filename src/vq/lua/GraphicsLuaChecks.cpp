#include "vq/lua/GraphicsLuaChecks.h"

#include <stdexcept>

#include "vq/graphics/Texture.h"

namespace vq::lua {

graphics::CRenderer& RendererToDrawOn(graphics::CRenderer* _renderer) {
  if (!_renderer) throw std::invalid_argument("a renderer is needed, not nil");
  return *_renderer;
}

const char* NameToLoad(const char* _name) {
  if (!_name) throw std::invalid_argument("a name is needed, not nil");
  return _name;
}

const graphics::CTexture* ShowableTexture(const graphics::CTexture* _texture) {
  if (_texture && !_texture->GetData()) throw std::invalid_argument("the texture has no texture data to show");
  return _texture;
}

}  // namespace vq::lua

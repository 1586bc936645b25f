/*
 * Each check hands back its argument when it passes and throws std::invalid_argument otherwise.
 * The renderer and name checks reject nil outright. The timer, group and texture checks let nil
 * through and only test an object that is present; for timers and groups they ask the time
 * manager's single instance whether it still holds that object.
 */
#include "vq/lua/GraphicsLuaChecks.h"

#include <stdexcept>

#include "vq/core/TimeManager.h"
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

core::CTimer* HeldTimer(core::CTimer* _timer) {
  if (_timer && !core::CTimeManager::Instance()->HoldsTimer(_timer)) {
    throw std::invalid_argument("the timer no longer exists");
  }
  return _timer;
}

core::CGroupTimer* HeldGroup(core::CGroupTimer* _group) {
  if (_group && !core::CTimeManager::Instance()->HoldsGroup(_group)) {
    throw std::invalid_argument("the group timer no longer exists");
  }
  return _group;
}

const graphics::CTexture* ShowableTexture(const graphics::CTexture* _texture) {
  if (_texture && !_texture->GetData()) throw std::invalid_argument("the texture has no texture data to show");
  return _texture;
}

}  // namespace vq::lua

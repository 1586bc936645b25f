// Checks of what scripts hand to graphics members that assume an object: a failed check
// throws, which the binding layer turns into a Lua error of the call.
#pragma once

namespace vq::core {
class CTimer;
class CGroupTimer;
}  // namespace vq::core
namespace vq::graphics {
class CRenderer;
class CTexture;
}  // namespace vq::graphics

namespace vq::lua {

// The renderer to draw on; nil is an error.
graphics::CRenderer& RendererToDrawOn(graphics::CRenderer* _renderer);
// A file or sound name; nil is an error.
const char* NameToLoad(const char* _name);
// A timer or group as the time manager still holds it (nil passes as nil); one that was
// destroyed is an error.
core::CTimer* HeldTimer(core::CTimer* _timer);
core::CGroupTimer* HeldGroup(core::CGroupTimer* _group);
// A texture for an image to show (nil passes as nil): an image reads its frames from the
// texture data, which a texture made by a script (or a video's before it is loaded) does not
// have, so one without data is an error.
const graphics::CTexture* ShowableTexture(const graphics::CTexture* _texture);

}  // namespace vq::lua

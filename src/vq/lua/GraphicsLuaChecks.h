// Checks of what scripts hand to graphics members that assume an object: a failed check
// throws, which the binding layer turns into a Lua error of the call.
#pragma once

namespace vq::graphics {
class CRenderer;
}

namespace vq::lua {

// The renderer to draw on; nil is an error.
graphics::CRenderer& RendererToDrawOn(graphics::CRenderer* _renderer);
// A file or sound name; nil is an error.
const char* NameToLoad(const char* _name);

}  // namespace vq::lua

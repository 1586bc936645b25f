#include "vq/lua/BindVQ.h"

#include "vq/core/Application.h"
#include "vq/lua/GraphicsLuaBind.h"
#include "vq/lua/GuiLuaBind.h"
#include "vq/lua/Lua.h"
#include "vq/lua/MiscLuaBind.h"

namespace vq::lua {

void BindVQ(CLua& _lua) {
  // The engine's binders run in this order: core, graphics, misc, lua, gui, sound, replay,
  // diag; each joins at its place as it is written.
  graphics::BindGraphics(_lua);
  misc::BindMisc(_lua);
  BindGui(_lua);
  if (core::g_Application) core::g_Application->OnBind(_lua);
}

}  // namespace vq::lua

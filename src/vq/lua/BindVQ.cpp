#include "vq/lua/BindVQ.h"

#include "vq/core/Application.h"
#include "vq/lua/BindCore.h"
#include "vq/lua/Lua.h"
#include "vq/lua/MiscLuaBind.h"

namespace vq::lua {

void BindVQ(CLua& _lua) {
  // The engine's binders run in this order: core, graphics, misc, lua, gui, sound, replay,
  // diag; each joins at its place as it is written.
  core::BindCore(_lua);
  misc::BindMisc(_lua);
  if (core::g_Application) core::g_Application->OnBind(_lua);
}

}  // namespace vq::lua

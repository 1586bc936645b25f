#include "vq/lua/BindVQ.h"

#include "vq/core/Application.h"
#include "vq/lua/BindCore.h"
#include "vq/lua/Lua.h"

namespace vq::lua {

void BindVQ(CLua& _lua) {
  // The engine's own binders (core, graphics, misc, lua, gui, sound, replay, diag) join
  // here, in that order, as each is written.
  core::BindCore(_lua);
  if (core::g_Application) core::g_Application->OnBind(_lua);
}

}  // namespace vq::lua

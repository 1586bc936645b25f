#include "vq/lua/BindVQ.h"

#include "vq/core/Application.h"
#include "vq/lua/DiagLuaBind.h"
#include "vq/lua/GraphicsLuaBind.h"
#include "vq/lua/GuiLuaBind.h"
#include "vq/lua/Lua.h"
#include "vq/lua/LuaHostLuaBind.h"
#include "vq/lua/MiscLuaBind.h"
#include "vq/lua/ReplayLuaBind.h"
#include "vq/lua/SoundLuaBind.h"

namespace vq::lua {

void BindVQ(CLua& _lua) {
  // The engine's binders run in this order: core, graphics, misc, lua, gui, sound, replay,
  // diag; each joins at its place as it is written.
  graphics::BindGraphics(_lua);
  misc::BindMisc(_lua);
  BindLua(_lua);
  BindGui(_lua);
  sound::BindSound(_lua);
  replay::BindReplay(_lua);
  diag::BindDiag(_lua);
  if (core::g_Application) core::g_Application->OnBind(_lua);
}

}  // namespace vq::lua

// vq.lua for scripts: further Lua states, their look-up by name, and BindVQ.
#pragma once

namespace vexbind {
class CHost;
}

namespace vq::lua {

void BindLua(vexbind::CHost& _host);

}  // namespace vq::lua

// Installs every engine binding into a Lua host, then lets the application add its own.
#pragma once

namespace vq::lua {

class CLua;

// The engine's binders run in their fixed order; the application's OnBind comes last.
void BindVQ(CLua& _lua);

}  // namespace vq::lua

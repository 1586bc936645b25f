// The scripts' print: Lua's own writes to standard output through its buffer, which holds the
// lines while the output is a file or a pipe (an editor's console, `tee`) until it fills or the
// game ends. This one writes each call's line whole and flushes it, so a scripter sees it at once.
#pragma once
#include "vq/lua/LuaApi.h"

namespace vq::lua {

// As Lua's print: the arguments through the global tostring, tab-separated, then a new line.
int PrintFlushed(lua_State* _state);

}  // namespace vq::lua

// The libraries every Lua state of the engine opens: Lua's own and LuaFileSystem, with the
// engine's print, os.execute and io.popen in place of Lua's (ScriptPrint.h, ScriptPrograms.h).
#pragma once
#include "vq/lua/LuaApi.h"

namespace vq::lua {

// Opens them in _state; for lua_cpcall, which turns a full arena into an error.
int OpenScriptLibraries(lua_State* _state);

}  // namespace vq::lua

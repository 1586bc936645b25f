/*
 * Opens Lua's libraries and LuaFileSystem, then replaces print, os.execute and io.popen with the
 * engine's.
 */
#include "vq/lua/ScriptLibraries.h"

#include <lfs.h>

#include "vq/lua/ScriptPrint.h"
#include "vq/lua/ScriptPrograms.h"

namespace vq::lua {

int OpenScriptLibraries(lua_State* _state) {
  luaL_openlibs(_state);
  luaopen_lfs(_state);
  lua_register(_state, "print", &PrintFlushed);
  ReplaceProgramFunctions(_state);
  return 0;
}

}  // namespace vq::lua

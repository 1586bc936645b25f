// The scripts' os.execute and io.popen: Lua 5.1's results and file handles, with the programs
// started and waited for as vq/misc/sys/ShellCommand.h says, so that neither swallows a quit
// signal that waits for the message loop nor hands its blocked signals on.
#pragma once
#include "vq/lua/LuaApi.h"

namespace vq::lua {

// Puts them in place of Lua's own in the os and io tables of _state, where the io library is
// open.
void ReplaceProgramFunctions(lua_State* _state);

}  // namespace vq::lua

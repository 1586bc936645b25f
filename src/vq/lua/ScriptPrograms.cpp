#include "vq/lua/ScriptPrograms.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "vq/misc/sys/ShellCommand.h"

namespace vq::lua {

namespace {

// A handle io.popen makes. Lua's file methods read the FILE* first in it, as in a handle of
// their own; being one word longer tells it from a file io.open made.
struct CPipeHandle {
  std::FILE* File;
  bool Pipe;
};

// As Lua's io library answers: true, or nil, the reason (after "_name: " when given) and errno.
int PushResult(lua_State* _lua, bool _success, const char* _name) {
  const int error = errno;
  if (_success) {
    lua_pushboolean(_lua, 1);
    return 1;
  }
  lua_pushnil(_lua);
  if (_name)
    lua_pushfstring(_lua, "%s: %s", _name, std::strerror(error));
  else
    lua_pushstring(_lua, std::strerror(error));
  lua_pushinteger(_lua, error);
  return 3;
}

// Cut at a zero byte, the text would run another command than the script wrote.
const char* CommandArgument(lua_State* _lua, int _index) {
  std::size_t length = 0;
  const char* command = luaL_checklstring(_lua, _index, &length);
  if (std::strlen(command) != length) luaL_argerror(_lua, _index, "a command holds no zero byte");
  return command;
}

// popen()'s modes: "r" or "w", with 'e' (close on exec, which the stream always is) anywhere.
bool ReadMode(const char* _mode, bool& _write) {
  bool read = false;
  _write = false;
  for (const char* at = _mode; *at; ++at) {
    if (*at == 'r') {
      read = true;
    } else if (*at == 'w') {
      _write = true;
    } else if (*at != 'e') {
      return false;
    }
  }
  return read != _write;
}

// os.execute([command]): without a command, nonzero when a shell can run one; else the
// command's wait status, as system() returns it.
int Execute(lua_State* _lua) {
  if (lua_isnoneornil(_lua, 1)) {
    lua_pushinteger(_lua, misc::sys::IsShellAvailable() ? 1 : 0);
    return 1;
  }
  lua_pushinteger(_lua, misc::sys::RunShellCommand(CommandArgument(_lua, 1)));
  return 1;
}

// The __close of a pipe's handle, which Lua's file:close, io.close and the collector call.
int ClosePipe(lua_State* _lua) {
  auto* handle = static_cast<CPipeHandle*>(luaL_checkudata(_lua, 1, LUA_FILEHANDLE));
  if (lua_objlen(_lua, 1) != sizeof(CPipeHandle) || !handle->Pipe)
    return luaL_argerror(_lua, 1, "not a handle io.popen made");
  if (!handle->File) return luaL_error(_lua, "attempt to use a closed file");
  const bool closed = std::fclose(handle->File) == 0;
  handle->File = nullptr;
  return PushResult(_lua, closed, nullptr);
}

// io.popen(command [, mode]): a file handle that reads the command's output ("r", the default)
// or writes its input ("w"); or nil, "<command>: <reason>" and errno. Upvalue 1 is the
// handles' environment, whose __close closes them.
int OpenPipe(lua_State* _lua) {
  const char* command = CommandArgument(_lua, 1);
  const char* mode = luaL_optstring(_lua, 2, "r");
  // Made closed first, as Lua makes its handles: a Lua error while it is made leaves no pipe.
  auto* handle = static_cast<CPipeHandle*>(lua_newuserdata(_lua, sizeof(CPipeHandle)));
  *handle = {nullptr, true};
  luaL_getmetatable(_lua, LUA_FILEHANDLE);
  lua_setmetatable(_lua, -2);
  lua_pushvalue(_lua, lua_upvalueindex(1));
  lua_setfenv(_lua, -2);
  bool write = false;
  int error = EINVAL;
  if (ReadMode(mode, write)) handle->File = misc::sys::OpenShellPipe(command, write, error);
  if (handle->File) return 1;
  errno = error;
  return PushResult(_lua, false, command);
}

}  // namespace

void ReplaceProgramFunctions(lua_State* _state) {
  lua_getglobal(_state, LUA_OSLIBNAME);
  lua_pushcfunction(_state, &Execute);
  lua_setfield(_state, -2, "execute");
  lua_pop(_state, 1);
  lua_getglobal(_state, LUA_IOLIBNAME);
  lua_createtable(_state, 0, 1);
  lua_pushcfunction(_state, &ClosePipe);
  lua_setfield(_state, -2, "__close");
  lua_pushcclosure(_state, &OpenPipe, 1);
  lua_setfield(_state, -2, "popen");
  lua_pop(_state, 1);
}

}  // namespace vq::lua

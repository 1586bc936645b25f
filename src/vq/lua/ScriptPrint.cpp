#include "vq/lua/ScriptPrint.h"

#include <cstdio>
#include <string>

namespace vq::lua {

int PrintFlushed(lua_State* _state) {
  const int count = lua_gettop(_state);
  lua_getglobal(_state, "tostring");
  // The line is made whole first: a tostring that raises leaves no half line behind.
  std::string line;
  for (int i = 1; i <= count; ++i) {
    lua_pushvalue(_state, -1);
    lua_pushvalue(_state, i);
    lua_call(_state, 1, 1);
    std::size_t length = 0;
    const char* text = lua_tolstring(_state, -1, &length);
    if (!text) return luaL_error(_state, "'tostring' must return a string to 'print'");
    if (i > 1) line += '\t';
    line.append(text, length);
    lua_pop(_state, 1);
  }
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
  return 0;
}

}  // namespace vq::lua

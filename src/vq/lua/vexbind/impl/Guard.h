// The one place where native exceptions meet Lua: every entry point that Lua calls runs
// inside it. A std::exception becomes a report of the active host and the call returns no
// values; Lua's own errors (thrown by the C++-compiled Lua) pass through unchanged.
#pragma once
#include <exception>

#include "vq/lua/LuaApi.h"

namespace vexbind::i {

void ReportNativeException(lua_State* _state, const char* _what);

template <lua_CFunction F>
int Guarded(lua_State* _state) {
  try {
    return F(_state);
  } catch (const std::exception& _exception) {
    ReportNativeException(_state, _exception.what());
  }
  return 0;
}

}  // namespace vexbind::i

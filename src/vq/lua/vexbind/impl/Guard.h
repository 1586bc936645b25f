// The one place where native exceptions meet Lua: every entry point that Lua calls runs
// inside it. Any native exception becomes a report of the active host and the call returns
// no values; Lua's own errors (thrown by the C++-compiled Lua) pass through unchanged.
#pragma once
#include <exception>
#include <string>

#include "vq/lua/LuaApi.h"

namespace vexbind::i {

void ReportNativeException(lua_State* _state, const char* _what);
// True inside a handler of the error that Lua itself raised (lua_error and its kin).
bool IsLuaError();

template <lua_CFunction F>
int Guarded(lua_State* _state) {
  try {
    return F(_state);
  } catch (const std::exception& _exception) {
    ReportNativeException(_state, _exception.what());
  } catch (const std::string& _text) {
    ReportNativeException(_state, _text.c_str());
  } catch (const char* _text) {
    ReportNativeException(_state, _text);
  } catch (...) {
    if (IsLuaError()) throw;
    ReportNativeException(_state, "unknown C++ exception");
  }
  return 0;
}

}  // namespace vexbind::i

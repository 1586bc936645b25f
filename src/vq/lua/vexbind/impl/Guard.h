// The one place where native exceptions meet Lua: every entry point that Lua calls runs
// inside it, and the dispatchers run each bound call inside it with the call's name. Any
// native exception becomes a report of the active host ("<name>: <what>") and the call
// returns no values, except a ScriptError, which becomes a Lua error of the call; Lua's own
// errors (thrown by the C++-compiled Lua) pass through unchanged.
#pragma once
#include <exception>
#include <stdexcept>
#include <string>

#include "vq/lua/LuaApi.h"

namespace vexbind {

// Thrown by bound code for a call that cannot go on: the calling script fails at that call
// with "<name>: <what>" as Lua's own errors do (stopped, or caught by its pcall), where any
// other exception is only reported and the script goes on.
class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace vexbind

namespace vexbind::i {

// Raises "<name>: <what>" as a Lua error on _state; does not return.
[[noreturn]] void RaiseScriptError(lua_State* _state, const char* _name, const char* _what);
void ReportNativeException(lua_State* _state, const char* _name, const char* _what);
// True inside a handler of the error that Lua itself raised (lua_error and its kin).
bool IsLuaError();
// Called inside a handler of any exception: Lua's own error goes on unchanged; any other is
// sorted by kind and reported under _name (see above). Returns the count of values (none).
int ReportCurrentException(lua_State* _state, const char* _name);

// Runs _call; an exception it throws is reported under the name that _name() gives (made only
// then), and the call gives no values. The handler is one call out of line, so the guard costs
// the common call nothing and can be inlined into it.
template <class Call, class Name>
int ReportingExceptions(lua_State* _state, Call&& _call, Name&& _name) {
  try {
    return _call();
  } catch (...) {
    if (IsLuaError()) throw;
    return ReportCurrentException(_state, std::string(_name()).c_str());
  }
}

template <lua_CFunction F>
int Guarded(lua_State* _state) {
  try {
    return F(_state);
  } catch (...) {
    return ReportCurrentException(_state, "native exception");
  }
}

}  // namespace vexbind::i

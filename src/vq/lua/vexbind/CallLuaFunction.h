// Calls of script functions by dotted name: the engine drives the scripts through these.
#pragma once
#include <string>
#include <type_traits>
#include <utility>

#include "vq/lua/vexbind/impl/ParamAdapters.h"

namespace vexbind {

namespace i {

const int MAX_CALL_ARGUMENTS = 10;

// Pushes one argument of a call by name; 0 when it could not be pushed.
template <class A>
int PushArgument(lua_State* _state, CHost* _host, A&& _argument) {
  using D = std::decay_t<A>;
  if constexpr (std::is_pointer<D>::value && std::is_class<std::remove_pointer_t<D>>::value) {
    static_assert(PointeeOutlivesScripts<std::remove_pointer_t<D>>(),
                  "a script function is handed a pointer only to a counted, "
                  "watched or process-wide class; "
                  "pass other objects by value");
    return PushByPtr<std::remove_pointer_t<D>>(_state, _host, _argument);
  } else if constexpr (std::is_class<D>::value) {
    return PushByVal<D>(_state, _host, std::forward<A>(_argument), false);
  } else {
    return PM<D>::PushResult(_state, _host, _argument, false);
  }
}

// Converts the value on top of the stack to the result type.
template <class R>
struct CallResult {
  static bool Convert(lua_State* _state, R& _result) {
    const int top = lua_gettop(_state);
    if (PM<R>::MatchParam(_state, top, true) >= NO_MATCH) return false;
    auto held = PM<R>::ExtractParam(_state, top);
    if (!PM<R>::Valid(held)) return false;
    _result = PM<R>::Pass(held);
    return true;
  }
};

// A bound string object, or a value its constructors accept.
inline bool ConvertStringObject(lua_State* _state, std::string& _result) {
  const int top = lua_gettop(_state);
  if (PM<std::string>::MatchParam(_state, top, true) >= NO_MATCH) return false;
  std::string* held = PM<std::string>::ExtractParam(_state, top);
  if (!held) return false;
  _result = *held;
  return true;
}

// A Lua string is taken as it is (zero bytes included); anything else through the string
// class when it is bound.
template <>
struct CallResult<std::string> {
  static bool Convert(lua_State* _state, std::string& _result) {
    const int top = lua_gettop(_state);
    if (lua_type(_state, top) == LUA_TSTRING) {
      std::size_t length = 0;
      const char* text = lua_tolstring(_state, top, &length);
      _result.assign(text, length);
      return true;
    }
    CHost* host = CHost::GetCurrent(_state);
    if (!host || !ClassOf<std::string>(host)) return false;
    return ConvertStringObject(_state, _result);
  }
};

}  // namespace i

// Calls the function at a dotted path with up to ten arguments and converts its result to R
// (void, bool, int, a bound value type such as vq::misc::Vector<float>, or std::string).
// Every failure is reported through the host and gives R's default value; the Lua stack
// has the same height afterwards. Looking up, pushing, calling and converting all run
// protected, since each may run the collector and with it a finaliser that raises.
template <class R = void, class... A>
R CallLuaFunction(CHost& _host, const char* _path, A&&... _arguments) {
  static_assert(sizeof...(A) <= i::MAX_CALL_ARGUMENTS, "at most ten arguments");
  if (!_path) return R();
  // The host stays active through the result's conversion, which may build temporaries. A
  // handler that calls back into the engine nests calls: past the limit the call is the
  // handler's error, reported before anything is pushed, and the calls around it go on. A
  // host without a state calls nothing.
  CHost::EnterScope entry(&_host);
  if (!entry.Entered()) {
    if (entry.GetOutcome() == CHost::EnterScope::Outcome::NestedTooDeeply) {
      _host.Error("CallLuaFunction: error - can't call %s: %s.", _path, entry.Refusal());
    }
    return R();
  }
  lua_State* state = _host.GetState();
  const int top = lua_gettop(state);
  CHost::TemporaryScope temporaries(&_host);
  enum { NOT_FOUND, NOT_PUSHED, NOT_CONVERTED, DONE } outcome = NOT_FOUND;
  std::conditional_t<std::is_void<R>::value, int, R> result{};
  auto call = [&](lua_State* _state) {
    if (!_host.PushGlobalByPathInRun(_state, _path)) return;
    outcome = NOT_PUSHED;
    bool pushed = true;
    ((pushed = pushed && i::PushArgument(_state, &_host, std::forward<A>(_arguments)) == 1), ...);
    if (!pushed) return;
    lua_call(_state, int(sizeof...(A)), std::is_void<R>::value ? 0 : 1);
    outcome = NOT_CONVERTED;
    if constexpr (!std::is_void<R>::value) {
      if (!i::CallResult<R>::Convert(_state, result)) return;
    }
    outcome = DONE;
  };
  if (RunProtected(state, call) != 0) {
    _host.ReportTopError(state);
    lua_settop(state, top);
    return R();
  }
  lua_settop(state, top);
  if (outcome == NOT_FOUND) _host.Error("CallLuaFunction: error - can't find function %s.", _path);
  if (outcome == NOT_CONVERTED) _host.Error("CallLuaFunction: return value can't be converted to desired type.");
  if constexpr (!std::is_void<R>::value) {
    if (outcome == DONE) return result;
  }
  return R();
}

template <class R = void, class... A>
R CallLuaFunction(CHost& _host, const std::string& _path, A&&... _arguments) {
  return CallLuaFunction<R>(_host, _path.c_str(), std::forward<A>(_arguments)...);
}

}  // namespace vexbind

// What keeps code that a fuzz run executes as Lua inside the run's folder, whatever road it
// took (a text handed to vq.lua.CLua.Run, a script file a call loads, a level's script, a
// callback, a coroutine): the guard on values (PlaceGuard.h) sees only what the fuzzer passes,
// not what that code passes on. A guarded state runs a call hook of the fuzzer's in each of its
// threads (a coroutine inherits it), which looks at every call of a C function before it runs:
// - the engine's functions and any other that is not Lua's own (a module loaded later too) get
//   only texts that name a place inside the folder (CPlaceGuard::Passes; a string object handed
//   to its own metamethods, a member read or an operator, is not a path), and a state such a
//   call reaches (a vq.lua.CLua among its arguments or behind its method) is guarded first;
// - Lua's own functions that name files (io.open, os.remove, os.rename, loadfile, lfs.mkdir and
//   the like) get only such texts too;
// - what runs a program (os.execute, io.popen: Lua's own and the engine's in their place), makes
//   a file outside (os.tmpname, io.tmpfile), would take the hook away (debug.sethook) or would
//   let a script's function run as a finaliser, where Lua runs no hook (newproxy with a
//   metatable, the metatable of a userdata, the registry), is refused whatever it is given.
// A refused call raises a Lua error naming the function and why, and the call log says it. The
// engine is left as it is: only the fuzzer's states carry the hook.
#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "CallLog.h"
#include "PlaceGuard.h"
#include "vq/lua/LuaApi.h"

namespace k47fuzz {

class CStateGuard {
 public:
  // One guard in a process at a time: the hook finds it. _places and _log outlive it.
  CStateGuard(const CPlaceGuard& _places, CCallLog& _log);
  ~CStateGuard();
  CStateGuard(const CStateGuard&) = delete;
  CStateGuard& operator=(const CStateGuard&) = delete;

  // Guards _state (a state's main thread) and every thread made in it from now on; nothing
  // when it carries the hook already. Call it before any script runs there.
  static void Guard(lua_State* _state);

  // Lets _function through as Lua's own are: one of the fuzzer's own that reads its arguments
  // (an object whose text names a place outside among them) and touches no file.
  void Trust(lua_CFunction _function) { m_Trusted.insert(_function); }

  // The calls refused, by "<function>: <why>".
  const std::map<std::string, std::uint64_t>& Refused() const { return m_Refused; }
  std::uint64_t RefusedCount() const;

 private:
  static void Hook(lua_State* _lua, lua_Debug* _debug);
  // Raises the Lua error of a refused call, counts it and writes the call log's line; _shown is
  // the text it refused, if any.
  [[noreturn]] void Refuse(lua_State* _lua, const std::string& _function, const std::string& _shown,
                           const std::string& _why);

  const CPlaceGuard& m_Places;
  CCallLog& m_Log;
  std::map<std::string, std::uint64_t> m_Refused;
  std::set<lua_CFunction> m_Trusted;
  static inline CStateGuard* s_Active = nullptr;
};

}  // namespace k47fuzz

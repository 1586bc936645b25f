// The engine side of the scripts' coroutines: which Lua state holds them, the clock the
// scripts read, the once-a-frame pump ("ManageThreads") and the report of script errors.
// The coroutines themselves are created, kept and resumed by the game's scripts.
#pragma once
#include <string>

#include "vq/lua/LuaWeakRef.h"

namespace vq::core {
class CGroupTimer;
}
namespace vq::lua {
class CLua;
}

namespace qe {

class CLuaThreadManager {
 public:
  static constexpr const char* ManageThreadsFunction = "ManageThreads";
  static constexpr const char* ErrorCaption = "Lua Error!";

  // Created on first use, never destroyed.
  static CLuaThreadManager& Instance();

  // Forgets the current state, then uses this one. The state is not kept alive: once the
  // scripts drop it the manager is idle.
  void SetLua(vq::lua::CLua& _lua);
  // The state while it lives, else null.
  vq::lua::CLua* GetLua() const { return m_Lua.Get(); }
  void SetTimer(const vq::core::CGroupTimer* _timer) { m_Timer = _timer; }
  const vq::core::CGroupTimer* GetTimer() const { return m_Timer; }
  // The timer's time in ms; 0 without a timer (or with one its manager no longer holds).
  float GetElapsedTime() const;
  // Once a frame: "ManageThreads" in the state, when there is one.
  void Update();
  // Forgets the state; the timer stays.
  void Clear() { m_Lua.Reset(); }
  // The text and a line break on standard error, then the "Lua Error!" box.
  void Error(const std::string& _text);

 private:
  vq::lua::CLuaWeakRef m_Lua;
  const vq::core::CGroupTimer* m_Timer = nullptr;
};

using g_LuaThreadManager = CLuaThreadManager;

}  // namespace qe

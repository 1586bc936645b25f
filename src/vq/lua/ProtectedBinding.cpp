#include "vq/lua/ProtectedBinding.h"

#include <stdexcept>
#include <string>

#include "vq/lua/Lua.h"
#include "vq/lua/vexbind/VexBind.h"

namespace vq::lua {

void BindProtected(CLua& _lua, const char* _what, void (*_bind)(CLua&)) {
  // The protected call enters the state, where its hook runs at once and its finalisers as the
  // bindings allocate: its host is active from the start (binding pushes it again if there is
  // room for a second entry).
  vexbind::CHost::EnterScope entry(&_lua);
  switch (entry.GetOutcome()) {
    case vexbind::CHost::EnterScope::Outcome::NoState:
      throw std::invalid_argument(entry.Refusal());
    case vexbind::CHost::EnterScope::Outcome::NestedTooDeeply:
      throw std::runtime_error(entry.Refusal());
    case vexbind::CHost::EnterScope::Outcome::Entered:
      break;
  }
  lua_State* state = _lua.GetState();
  auto bind = [&_lua, _bind](lua_State*) { _bind(_lua); };
  const int status = vexbind::RunProtected(state, bind);
  // A native exception inside is reported there and ends the run early, with the binding
  // still open.
  const bool open = vexbind::CHost::GetCurrentBindingHost() == &_lua;
  if (status == 0 && !open) return;
  std::string problem;
  if (status != 0) {
    // Only a text is read: turning a number into text would allocate, outside any protection.
    if (lua_type(state, -1) == LUA_TSTRING) problem = lua_tostring(state, -1);
    lua_pop(state, 1);
  }
  // The binding's own entry, when it had room, lies above this call's: ending it takes that off.
  if (open) _lua.EndBinding();
  if (status == LUA_ERRMEM) throw std::runtime_error(std::string("not enough memory to bind ") + _what + " into the state");
  throw std::runtime_error(std::string("binding ") + _what + " into the state failed" +
                           (problem.empty() ? std::string() : ": " + problem));
}

}  // namespace vq::lua

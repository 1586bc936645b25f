/*
 * Holds a weak reference to the script state, the table path with one prebuilt path per handler,
 * and a per-handler presence cache. SetLua and SetTable reset that cache, and Find fills it on
 * demand.
 */
#include "vq/gui/ScriptOverloads.h"

#include "vq/lua/Lua.h"

namespace vq::gui {

const char* const CScriptOverloads::HandlerNames[HandlerCount] = {
    "OnChar",        "OnKeyDown",    "OnKeyUp",       "OnMouseMove", "OnMouseDown", "OnMouseUp",
    "OnDoubleClick", "OnMouseWheel", "OnChildAction", "DoDraw",      "DoUpdate"};

void CScriptOverloads::SetLua(const lua::CLuaWeakRef& _lua) {
  m_Lua = _lua;
  Forget();
}

void CScriptOverloads::SetTable(const std::string& _table) {
  m_Table = _table;
  for (int handler = 0; handler < HandlerCount; ++handler) m_Paths[handler] = _table + "." + HandlerNames[handler];
  Forget();
}

void CScriptOverloads::Forget() {
  for (s8& presence : m_Presence) presence = 0;
}

lua::CLua* CScriptOverloads::Find(Handler _handler) const {
  lua::CLua* lua = m_Lua.Get();
  if (!lua || m_Table.empty() || m_Presence[_handler] < 0) return nullptr;
  // A table lacking "OnChar" is marked -1 at the first Find and answered null from then on, even
  // if the function is defined later, until the state or the table is set again.
  if (m_Presence[_handler] == 0) m_Presence[_handler] = lua->IsLuaObjectExists(m_Paths[_handler]) ? 1 : -1;
  return m_Presence[_handler] > 0 ? lua : nullptr;
}

}  // namespace vq::gui

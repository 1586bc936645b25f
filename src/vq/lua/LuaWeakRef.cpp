/*
 * Pairs a CLua pointer with a watch on its life token, which ends once the host starts being
 * destroyed; Reset drops both.
 */
#include "vq/lua/LuaWeakRef.h"

#include "vq/lua/Lua.h"

namespace vq::lua {

CLuaWeakRef::CLuaWeakRef(CLua* _lua) : m_Lua(_lua) {
  if (m_Lua) m_Life = m_Lua->GetLifeToken().Watch();
}

CLuaWeakRef CLuaWeakRef::ByName(const std::string& _name) { return CLuaWeakRef(CLua::GetLua(_name)); }

void CLuaWeakRef::Reset() {
  m_Lua = nullptr;
  m_Life = vq::misc::CLifeWatch();
}

}  // namespace vq::lua

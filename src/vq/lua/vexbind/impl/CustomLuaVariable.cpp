// Script-object blocks (see CustomLuaVariable.h).
#include "vq/lua/vexbind/impl/CustomLuaVariable.h"

#include "vq/lua/vexbind/impl/GenericClass.h"

namespace vexbind::i {

bool PushObjectTable(lua_State* _state, int _index, CustomLuaVariable* _block, bool _create) {
  if (_index < 0) _index = lua_gettop(_state) + _index + 1;
  if (_block->HasTable()) {
    lua_getfenv(_state, _index);
    return true;
  }
  if (!_create) return false;
  lua_createtable(_state, 1, 2);
  lua_pushvalue(_state, -1);
  lua_setfenv(_state, _index);
  _block->SetHasTable();
  return true;
}

void CustomLuaVariable::SetOwned(bool _owned) {
  CustomLuaVariable* origin = Origin();
  if (_owned && !origin->m_HoldsReference && origin->m_Object && origin->m_Class) {
    origin->m_HoldsReference = origin->m_Class->Retain(origin->m_Object) ? 1 : 0;
  }
  origin->m_Owned = _owned ? 1 : 0;
}

void CustomLuaVariable::RetainObject() { m_HoldsReference = m_Class->Retain(m_Object) ? 1 : 0; }

void CustomLuaVariable::Collect() {
  if (!m_Object || !m_Class) return;
  // Lua's reference to a shared object is given back even when the native side adopted it:
  // the native side then holds references of its own.
  if (m_HoldsReference) {
    m_HoldsReference = 0;
    m_Class->Release(m_Object);
  } else if (m_Owned) {
    m_Class->Delete(m_Object);
  }
  m_Object = nullptr;
}

}  // namespace vexbind::i

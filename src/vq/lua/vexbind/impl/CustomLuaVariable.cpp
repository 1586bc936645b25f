// Script-object blocks (see CustomLuaVariable.h).
#include "vq/lua/vexbind/impl/CustomLuaVariable.h"

#include "vq/lua/vexbind/impl/GenericClass.h"

namespace vexbind::i {

namespace {
// The key (and value) that marks a metatable as one of this layer's.
char g_MetatableTag;
// The key that marks an object table as one of this layer's.
char g_ObjectTableTag;
}  // namespace

bool PushObjectTable(lua_State* _state, int _index, bool _create) {
  if (_index < 0) _index = lua_gettop(_state) + _index + 1;
  lua_getfenv(_state, _index);
  // A new userdata has the global table as its environment: the common case, decided first.
  if (lua_istable(_state, -1) && !lua_rawequal(_state, -1, LUA_GLOBALSINDEX)) {
    lua_pushlightuserdata(_state, &g_ObjectTableTag);
    lua_rawget(_state, -2);
    const bool ours = lua_toboolean(_state, -1) != 0;
    lua_pop(_state, 1);
    if (ours) return true;
  }
  lua_pop(_state, 1);
  if (!_create) return false;
  lua_createtable(_state, 1, 1);
  lua_pushlightuserdata(_state, &g_ObjectTableTag);
  lua_pushboolean(_state, 1);
  lua_rawset(_state, -3);
  lua_pushvalue(_state, -1);
  lua_setfenv(_state, _index);
  return true;
}

void TagMetatable(lua_State* _state) {
  lua_pushlightuserdata(_state, &g_MetatableTag);
  lua_pushlightuserdata(_state, &g_MetatableTag);
  lua_rawset(_state, -3);
}

CustomLuaVariable* ToBlock(lua_State* _state, int _index) {
  if (lua_type(_state, _index) != LUA_TUSERDATA) return nullptr;
  if (lua_objlen(_state, _index) != sizeof(CustomLuaVariable)) return nullptr;
  if (!lua_getmetatable(_state, _index)) return nullptr;
  lua_pushlightuserdata(_state, &g_MetatableTag);
  lua_rawget(_state, -2);
  const bool ours = lua_touserdata(_state, -1) == &g_MetatableTag;
  lua_pop(_state, 2);
  return ours ? static_cast<CustomLuaVariable*>(lua_touserdata(_state, _index)) : nullptr;
}

void CustomLuaVariable::SetOwned(bool _owned) {
  CustomLuaVariable* origin = Origin();
  if (_owned && !origin->m_HoldsReference && origin->m_Object && origin->m_Class) {
    origin->m_HoldsReference = origin->m_Class->Retain(origin->m_Object) ? 1 : 0;
  }
  origin->m_Owned = _owned ? 1 : 0;
}

void CustomLuaVariable::TakeObject(void* _object) {
  m_Object = _object;
  if (_object && m_Owned && m_Class) m_HoldsReference = m_Class->Retain(_object) ? 1 : 0;
}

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

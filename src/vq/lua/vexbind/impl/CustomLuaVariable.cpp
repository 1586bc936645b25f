// Script-object blocks (see CustomLuaVariable.h).
#include "vq/lua/vexbind/impl/CustomLuaVariable.h"

#include "vq/lua/vexbind/impl/GenericClass.h"
#include "vq/lua/vexbind/impl/Guard.h"

namespace vexbind::i {

void RaiseGone(lua_State* _state, const GenericClass* _class) {
  RaiseScriptError(_state, _class ? _class->GetFullName().c_str() : "?", "the object is gone");
}

void CustomLuaVariable::Watch(vq::misc::CLifeCell* _cell) {
  if (_cell == m_Watch) return;
  if (_cell) _cell->AddRef();
  if (m_Watch) m_Watch->Release();
  m_Watch = _cell;
  m_OwnCell = 0;
  m_OwnerPending = 0;
}

void CustomLuaVariable::WatchOwner(CustomLuaVariable* _owner) {
  // A value that counts or watches its own object needs nothing of the owner; an element's
  // watch takes the owner's as the one it depends on.
  if (!_owner || m_HoldsReference || (m_Watch && !m_OwnerPending)) return;
  CustomLuaVariable* origin = _owner->Origin();
  if (origin == this) return;
  if (!origin->m_Watch) {
    // An owner whose collection changes nothing (an object that lives as long as the process)
    // needs no cell.
    if (!origin->m_Owned && !origin->m_HoldsReference) return;
    origin->m_Watch = new vq::misc::CLifeCell;
    origin->m_Watch->AddRef();
    origin->m_OwnCell = 1;
  }
  if (m_OwnerPending) {
    m_OwnerPending = 0;
    m_Watch->AdoptParent(origin->m_Watch);
    return;
  }
  Watch(origin->m_Watch);
}

void CustomLuaVariable::WatchElement(vq::misc::CLifeCell* _cell) {
  Watch(_cell);
  m_OwnerPending = 1;
}

bool CustomLuaVariable::WatchOwnerOfPosition(const CustomLuaVariable* _position) {
  const CustomLuaVariable* origin = _position->Origin();
  if (origin->m_OwnCell) return false;
  if (m_OwnerPending) {
    m_OwnerPending = 0;
    if (origin->m_Watch) m_Watch->AdoptParent(origin->m_Watch);
  }
  return true;
}

void PushObjectTable(lua_State* _state, int _index, CustomLuaVariable* _block) {
  if (_index < 0) _index = lua_gettop(_state) + _index + 1;
  if (_block->HasTable()) {
    lua_getfenv(_state, _index);
    return;
  }
  lua_createtable(_state, 1, 2);
  lua_pushvalue(_state, -1);
  lua_setfenv(_state, _index);
  _block->SetHasTable();
}

namespace {
// Where the script object of a call's object sits: the method closure's upvalue, or one of
// the operands of an operator. 0 when it is in neither place.
int FindScriptObject(lua_State* _state, const CustomLuaVariable* _block) {
  if (lua_touserdata(_state, lua_upvalueindex(1)) == _block) return lua_upvalueindex(1);
  const int top = lua_gettop(_state);
  for (int at = 1; at <= 2 && at <= top; ++at) {
    if (lua_touserdata(_state, at) == _block) return at;
  }
  return 0;
}
}  // namespace

void KeepOwnerAlive(lua_State* _state, int _result, CustomLuaVariable* _owner, bool _derived) {
  if (_owner && _owner->IsReachedThroughHolder()) {
    KeepReachedObjectAlive(_state, _result, _owner);
    return;
  }
  CustomLuaVariable* result = ToBlock(_state, _result);
  if (!result || !_owner) return;
  result->WatchOwner(_owner);
  result->GetClass()->UpdateFinaliser(_state, _result, result);
  CustomLuaVariable* origin = _owner->GetOrigin();
  const bool itself = result->GetObject() == _owner->GetObject();
  const bool passOn = _derived || (itself && !origin->IsOwned());
  if (passOn ? !origin->HasTable() : !(origin->IsOwned() || origin->HoldsReference() || origin->HasTable())) return;
  const int owner = FindScriptObject(_state, origin);
  if (owner == 0) return;
  if (passOn) {
    lua_getfenv(_state, owner);
    lua_rawgeti(_state, -1, 1);
    lua_remove(_state, -2);
    if (lua_isnil(_state, -1)) {
      lua_pop(_state, 1);
      return;
    }
  } else {
    lua_pushvalue(_state, owner);
  }
  PushObjectTable(_state, _result, result);
  lua_insert(_state, -2);
  lua_rawseti(_state, -2, 1);
  lua_pop(_state, 1);
}

void KeepCountedOwnerAlive(lua_State* _state, int _result, CustomLuaVariable* _owner) {
  if (_owner && _owner->IsReachedThroughHolder()) {
    KeepReachedObjectAlive(_state, _result, _owner);
    return;
  }
  CustomLuaVariable* result = ToBlock(_state, _result);
  if (!result || !_owner) return;
  const CustomLuaVariable* origin = _owner->GetOrigin();
  GenericClass* cls = _owner->GetClass();
  void* object = _owner->GetObject();
  if (origin->IsOwned() || origin->HoldsReference() || !object || !cls->IsHeldByCounts(object)) {
    KeepOwnerAlive(_state, _result, _owner, false);
    return;
  }
  if (_result < 0) _result = lua_gettop(_state) + _result + 1;
  // A script object of its own holds the count: the owner's script object may be a view into
  // something else (an entry of another list), and its finaliser stays as it is.
  CustomLuaVariable* counted = cls->CreateVariable(_state, object, false, _owner->IsConst());
  counted->HoldReference();
  cls->UpdateFinaliser(_state, -1, counted);
  PushObjectTable(_state, _result, result);
  lua_insert(_state, -2);
  lua_rawseti(_state, -2, 1);
  lua_pop(_state, 1);
}

void KeepPositionOwnerAlive(lua_State* _state, int _result, CustomLuaVariable* _position) {
  // The element's pusher made a block or pushed nil (the position at its end).
  auto* result = static_cast<CustomLuaVariable*>(lua_touserdata(_state, _result));
  if (!result || !_position) return;
  CustomLuaVariable* origin = _position->GetOrigin();
  // What the position keeps alive sits in its object table: a position out of reach keeps the
  // element on the general road, which keeps the position itself.
  const int position = origin->HasTable() ? FindScriptObject(_state, origin) : 0;
  if (_position->IsReachedThroughHolder() || (origin->HasTable() && position == 0) ||
      !result->WatchOwnerOfPosition(_position)) {
    KeepOwnerAlive(_state, _result, _position, false);
    return;
  }
  if (position == 0 || result->HasTable()) return;
  if (_result < 0) _result = lua_gettop(_state) + _result + 1;
  lua_getfenv(_state, position);
  lua_setfenv(_state, _result);
  result->SetHasTable();
}

void KeepReachedObjectAlive(lua_State* _state, int _result, CustomLuaVariable* _owner) {
  if (_result < 0) _result = lua_gettop(_state) + _result + 1;
  CustomLuaVariable* result = ToBlock(_state, _result);
  void* object = _owner->GetObject();
  if (!result || !object || !result->DependsOnOwner()) return;
  GenericClass* cls = _owner->GetClass();
  CustomLuaVariable* reached = cls->CreateVariable(_state, object, false, _owner->IsConst());
  result->WatchOwner(reached);
  result->GetClass()->UpdateFinaliser(_state, _result, result);
  PushObjectTable(_state, _result, result);
  lua_insert(_state, -2);
  lua_rawseti(_state, -2, 1);
  lua_pop(_state, 1);
}

void CustomLuaVariable::SetOwned(bool _owned) {
  CustomLuaVariable* origin = Origin();
  if (_owned && !origin->m_HoldsReference && origin->m_Object && origin->m_Class) {
    origin->m_HoldsReference = origin->m_Class->Retain(origin->m_Object) ? 1 : 0;
  }
  origin->m_Owned = _owned ? 1 : 0;
}

void CustomLuaVariable::HoldReference() {
  CustomLuaVariable* origin = Origin();
  if (!origin->m_HoldsReference && origin->m_Object && origin->m_Class) origin->RetainObject();
}

void CustomLuaVariable::RetainObject() { m_HoldsReference = m_Class->Retain(m_Object) ? 1 : 0; }

void CustomLuaVariable::Collect() {
  if (m_Object && m_Class) {
    // Lua's reference to a shared object is given back even when the native side adopted it:
    // the native side then holds references of its own.
    if (m_HoldsReference) {
      m_HoldsReference = 0;
      m_Class->Release(m_Object);
    } else if (m_Owned) {
      m_Class->Delete(m_Object);
    }
  }
  m_Object = nullptr;
  if (m_Watch) {
    if (m_OwnCell) m_Watch->MarkGone();
    m_Watch->Release();
    m_Watch = nullptr;
    m_OwnCell = 0;
  }
}

}  // namespace vexbind::i

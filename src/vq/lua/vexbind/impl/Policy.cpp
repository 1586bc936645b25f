// Call policies (see Policy.h).
#include "vq/lua/vexbind/impl/Policy.h"

#include <stdexcept>

#include "vq/lua/vexbind/impl/GenericClass.h"

namespace vexbind::i {

void GenericMethodPolicy::CallBefore(CHost* _host, lua_State* _state, CustomLuaVariable* _object, bool _const,
                                     int _first) {
  for (GenericMethodPolicy* policy : m_Policies) policy->BeforeCall(_host, _state, _object, _const, _first);
}

int GenericMethodPolicy::CallAfter(CHost* _host, lua_State* _state, CustomLuaVariable* _object, bool _const,
                                   int _results) {
  for (GenericMethodPolicy* policy : m_Policies) _results = policy->AfterCall(_host, _state, _object, _const, _results);
  return _results;
}

void GenericMethodPolicy::Append(const GenericMethodPolicy* _other) {
  if (_other) m_Policies.insert(m_Policies.end(), _other->m_Policies.begin(), _other->m_Policies.end());
}

void AdoptPolicy::BeforeCall(CHost* _host, lua_State* _state, CustomLuaVariable* _object, bool, int _first) {
  if (m_Index == 0) {
    if (_object) _object->SetOwned(false);
    return;
  }
  const int at = _first + m_Index - 1;
  if (m_Index < 1 || lua_gettop(_state) < at || lua_isnil(_state, at)) return;
  // Any other value would be converted into an object made for this call alone, which the
  // call's end deletes while the callee keeps it.
  CustomLuaVariable* block = ToBlock(_state, at);
  if (!block || !block->GetClass()->CastTo(_host, m_Adopted, block->GetObject())) {
    throw std::invalid_argument("only an object of the class can be handed over, not a value converted to one");
  }
  block->SetOwned(false);
}

int AdoptPolicy::AfterCall(CHost*, lua_State* _state, CustomLuaVariable*, bool, int _results) {
  if (m_Index == -1 && _results == 1) {
    if (CustomLuaVariable* block = ToBlock(_state, -1)) {
      block->SetOwned(true);
      // Lua now has work to do when it collects the object.
      block->GetClass()->SetMetatable(_state, true);
      block->SetHasFinaliser();
    }
  }
  return _results;
}

int HoldResultPolicy::AfterCall(CHost*, lua_State* _state, CustomLuaVariable*, bool, int _results) {
  if (_results != 1) return _results;
  CustomLuaVariable* block = ToBlock(_state, -1);
  if (!block) return _results;
  block->HoldReference();
  // Lua now gives the count back when it collects the object.
  if (block->NeedsFinaliser()) {
    block->GetClass()->SetMetatable(_state, true);
    block->SetHasFinaliser();
  }
  return _results;
}

}  // namespace vexbind::i

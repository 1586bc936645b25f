// Call policies (see Policy.h).
#include "vq/lua/vexbind/impl/Policy.h"

#include "vq/lua/vexbind/impl/CustomLuaVariable.h"

namespace vexbind::i {

void GenericMethodPolicy::CallBefore(CHost* _host, lua_State* _state, CustomLuaVariable* _object, bool _const) {
  for (GenericMethodPolicy* policy : m_Policies) policy->BeforeCall(_host, _state, _object, _const);
}

int GenericMethodPolicy::CallAfter(CHost* _host, lua_State* _state, CustomLuaVariable* _object, bool _const,
                                   int _results) {
  for (GenericMethodPolicy* policy : m_Policies) _results = policy->AfterCall(_host, _state, _object, _const, _results);
  return _results;
}

void AdoptPolicy::BeforeCall(CHost*, lua_State* _state, CustomLuaVariable* _object, bool) {
  if (m_Index == 0) {
    if (_object) _object->SetOwned(false);
    return;
  }
  if (m_Index >= 1 && lua_gettop(_state) >= m_Index) {
    if (CustomLuaVariable* block = ToBlock(_state, m_Index)) block->SetOwned(false);
  }
}

int AdoptPolicy::AfterCall(CHost*, lua_State* _state, CustomLuaVariable*, bool, int _results) {
  if (m_Index == -1 && _results == 1) {
    if (CustomLuaVariable* block = ToBlock(_state, -1)) block->SetOwned(true);
  }
  return _results;
}

}  // namespace vexbind::i

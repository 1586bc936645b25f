// Scoring, calling and describing the callable records (see Records.h).
#include "vq/lua/vexbind/impl/Records.h"

#include "vq/lua/vexbind/impl/CustomLuaVariable.h"
#include "vq/lua/vexbind/impl/GenericClass.h"
#include "vq/lua/vexbind/impl/Host.h"

namespace vexbind::i {

// Scores the values on the stack against this overload for _object, with lower scores fitting
// better. A const object never matches a non-const method. A const method called on a mutable
// object has its score doubled, so a base score of 3 becomes 6, and a non-const overload that
// takes the same arguments wins.
u32 GenericMethod::MatchParams(lua_State* _state, CustomLuaVariable* _object) const {
  if (_object->IsConst() && !m_Const) return NO_MATCH;
  const u32 factor = (!_object->IsConst() && m_Const) ? 2 : 1;
  int first = 1;
  if (m_Self) {
    // For an operator on the object itself, stack slot 1 must be that very script object. Its
    // arguments then start at slot 2.
    if (lua_touserdata(_state, 1) != _object || !ToBlock(_state, 1)) return NO_MATCH;
    first = 2;
  }
  const u32 score = m_Match(_state, first, 0, true);
  if (score >= NO_MATCH) return NO_MATCH;
  // The product is taken in 64 bits, so a doubled score near the u32 limit is capped at NO_MATCH
  // instead of wrapping round to a small, winning score.
  const u64 total = u64(score) * factor;
  return total >= NO_MATCH ? NO_MATCH : u32(total);
}

int GenericMethod::Call(CHost* _host, lua_State* _state, CustomLuaVariable* _object) {
  const int first = m_Self ? 2 : 1;
  if (!m_Policy) return Perform(_host, _state, _object, first);
  // The policy's hooks see the same first argument index that Perform reads. The count that
  // CallAfter returns, not Perform's, is what Lua receives.
  m_Policy->CallBefore(_host, _state, _object, IsConst(), first);
  const int results = Perform(_host, _state, _object, first);
  return m_Policy->CallAfter(_host, _state, _object, IsConst(), results);
}

String GenericMethod::GetSignature(CHost* _host) const {
  // A const method reads, for example, "Get(int) const".
  std::string text = std::string(m_Name.c_str()) + "(" + m_Signature(_host).c_str() + ")";
  if (m_Const) text += " const";
  return String(text);
}

int GenericFunction::Call(CHost* _host, lua_State* _state) {
  if (!m_Policy) return Perform(_host, _state);
  // A free function has no object, and its arguments start at slot 1.
  m_Policy->CallBefore(_host, _state, nullptr, false, 1);
  const int results = Perform(_host, _state);
  return m_Policy->CallAfter(_host, _state, nullptr, false, results);
}

String GenericFunction::GetSignature(CHost* _host) const {
  return GetFullName() + "(" + m_Signature(_host) + ")";
}

void* GenericConstructor::Construct(CHost* _host, lua_State* _state, int _first, bool _implicit) {
  const bool runPolicy = m_Policy && m_ParamCount == 1;
  // The policy names the arguments of this construction, which start at _first: for an
  // implicit conversion that is the converted value, wherever it stands in the outer call.
  if (runPolicy) m_Policy->CallBefore(_host, _state, nullptr, false, _first);
  void* object = m_Construct(m_Factory, _host, _state, _first);
  // An implicit conversion pushes nothing, so the after-hooks are told 0 results, while an
  // explicit construction reports its one result.
  if (runPolicy) m_Policy->CallAfter(_host, _state, nullptr, false, _implicit ? 0 : 1);
  return object;
}

bool GenericConstructor::CanConvertImplicitly(CHost*, lua_State* _state, int _index) const {
  // The count of 1 wants at least one value from _index, and implicit conversions are turned off
  // for that value, so one conversion never calls another.
  return m_ParamCount == 1 && !m_Explicit && m_Match(_state, _index, 1, false) < NO_MATCH;
}

String GenericConstructor::GetSignature(CHost* _host) const {
  // The signature uses the registered class's short name. An unregistered type reports an error
  // and yields an empty text.
  GenericClass* cls = _host->FindGenericClass(m_Type);
  if (!cls) {
    _host->Error("CustomClass::Constructor panic - can't find GenericClass!\n");
    return String();
  }
  return cls->GetShortName() + "(" + m_Signature(_host) + ")";
}

}  // namespace vexbind::i

// Call policies: hooks around a bound call that move object ownership between Lua and the
// native side. A policy holds a list of policies and runs them in order, so one declaration
// may carry several.
#pragma once
#include <typeindex>
#include <vector>

#include "vq/diag/Assert.h"
#include "vq/lua/LuaApi.h"

namespace vexbind {
class CHost;
}

namespace vexbind::i {

class CustomLuaVariable;

class GenericMethodPolicy {
 public:
  GenericMethodPolicy() = default;
  // The bind files' spelling of the empty policy.
  explicit GenericMethodPolicy(int) {}
  virtual ~GenericMethodPolicy() = default;
  // _first is the stack index of the call's argument 1.
  virtual void BeforeCall(CHost*, lua_State*, CustomLuaVariable*, bool, int) {}
  virtual int AfterCall(CHost*, lua_State*, CustomLuaVariable*, bool, int _results) { return _results; }

  void CallBefore(CHost* _host, lua_State* _state, CustomLuaVariable* _object, bool _const, int _first);
  int CallAfter(CHost* _host, lua_State* _state, CustomLuaVariable* _object, bool _const, int _results);
  bool IsEmpty() const { return m_Policies.empty(); }
  // Adds the policies that _other holds after this one's.
  void Append(const GenericMethodPolicy* _other);

 protected:
  std::vector<GenericMethodPolicy*> m_Policies;
};

class AdoptPolicy : public GenericMethodPolicy {
 public:
  // The object called on (0) or the single result (-1).
  explicit AdoptPolicy(int _index) : m_Index(_index) {
    VQ_ASSERT_TEXT(_index <= 0, "an adopted argument names its class (AdoptArgument)");
    m_Policies.push_back(this);
  }
  // Argument _index (1..), which must be an object of _adopted (or of a class derived from it).
  AdoptPolicy(int _index, std::type_index _adopted) : m_Index(_index), m_Adopted(_adopted) {
    m_Policies.push_back(this);
  }
  void BeforeCall(CHost* _host, lua_State* _state, CustomLuaVariable* _object, bool _const, int _first) override;
  int AfterCall(CHost* _host, lua_State* _state, CustomLuaVariable* _object, bool _const, int _results) override;
  int GetIndex() const { return m_Index; }

 private:
  int m_Index;
  std::type_index m_Adopted = typeid(void);
};

// Lua holds a count of the single result (see CustomLuaVariable::HoldReference).
class HoldResultPolicy : public GenericMethodPolicy {
 public:
  HoldResultPolicy() { m_Policies.push_back(this); }
  int AfterCall(CHost* _host, lua_State* _state, CustomLuaVariable* _object, bool _const, int _results) override;
};

// A record keeps a policy only when it holds any.
inline GenericMethodPolicy* KeptPolicy(GenericMethodPolicy* _policy) {
  return _policy && !_policy->IsEmpty() ? _policy : nullptr;
}

}  // namespace vexbind::i

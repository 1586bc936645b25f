// The callable and member records that the dispatchers and the field lookup work with; the
// proxy families implement them for each native signature.
#pragma once
#include <typeindex>
#include <typeinfo>

#include "vq/lua/LuaApi.h"
#include "vq/lua/vexbind/impl/Policy.h"
#include "vq/lua/vexbind/impl/String.h"
#include "vq/lua/vexbind/impl/Types.h"

namespace vexbind {
class CHost;
}

namespace vexbind::i {

class CustomLuaVariable;

// How a result that names an object of a value class in place (a reference or a pointer to
// it) reaches scripts. A view keeps the owner's script value alive, which keeps only storage
// of the owner's own lifetime (a data member of the object itself); what the owner replaces,
// pools or erases while it lives goes out as a copy or as an element view that checks its
// list at each use (see Lifetime.h).
enum class InPlace : u8 { None, View, Copy, Element };
struct ResultPlace {
  InPlace kind = InPlace::None;
  // The value class named; null for None.
  const std::type_info* type = nullptr;
};

// Scores the values from _first on: an argument count of 0 wants exactly the parameters,
// a count n wants at least n values and n not below the parameter count.
using MatchFunction = u32 (*)(lua_State* _state, int _first, int _count, bool _allowImplicit);
// The parameter types joined by ", ".
using SignatureFunction = String (*)(CHost* _host);

class DeclaratedClass {
 public:
  explicit DeclaratedClass(const char* _name = "") : m_ShortName(_name), m_FullName(_name) {}
  virtual ~DeclaratedClass() = default;
  const String& GetShortName() const { return m_ShortName; }
  const String& GetFullName() const { return m_FullName; }
  void SetFullName(const String& _name) { m_FullName = _name; }

 private:
  String m_ShortName;
  String m_FullName;
};

class GenericMethod {
 public:
  GenericMethod(const char* _name, bool _const, MatchFunction _match, SignatureFunction _signature,
                GenericMethodPolicy* _policy, bool _self, bool _makesTemporaries = true)
      : m_Const(_const), m_Self(_self), m_MakesTemporaries(_makesTemporaries), m_Name(_name), m_Match(_match),
        m_Signature(_signature), m_Policy(KeptPolicy(_policy)) {}
  virtual ~GenericMethod() = default;
  // The call's arguments start at _first: past the operand that is the object itself when
  // the method is an operator on it (IsSelf), which stays on the stack.
  virtual int Perform(CHost*, lua_State*, CustomLuaVariable*, int /*_first*/) { return 0; }

  u32 MatchParams(lua_State* _state, CustomLuaVariable* _object) const;
  int Call(CHost* _host, lua_State* _state, CustomLuaVariable* _object);
  String GetSignature(CHost* _host) const;

  bool IsConst() const { return m_Const != 0; }
  bool IsSelf() const { return m_Self != 0; }
  // A call whose arguments may build temporaries runs inside a temporary scope.
  bool MakesTemporaries() const { return m_MakesTemporaries != 0; }
  bool HasPolicy() const { return m_Policy != nullptr; }
  // The Lua function of the closures of a name that has this one overload, or null for the
  // general one (LuaMethodCallProxieFunction).
  virtual lua_CFunction SingleDispatcher() const { return nullptr; }
  // What the result names in place, if anything (see InPlace).
  virtual ResultPlace DescribeResult() const { return {}; }
  const char* GetName() const { return m_Name.c_str(); }
  void SetName(const char* _name) { m_Name = String(_name); }

 private:
  u8 m_Const;
  u8 m_Self;
  u8 m_MakesTemporaries;
  String m_Name;
  MatchFunction m_Match;
  SignatureFunction m_Signature;
  GenericMethodPolicy* m_Policy;
};

class GenericFunction : public DeclaratedClass {
 public:
  GenericFunction(const char* _name, MatchFunction _match, SignatureFunction _signature,
                  GenericMethodPolicy* _policy, bool _makesTemporaries = true)
      : DeclaratedClass(_name), m_Match(_match), m_Signature(_signature), m_Policy(KeptPolicy(_policy)),
        m_MakesTemporaries(_makesTemporaries) {}
  virtual int Perform(CHost* _host, lua_State* _state) = 0;

  u32 MatchParams(lua_State* _state) const { return m_Match(_state, 1, 0, true); }
  int Call(CHost* _host, lua_State* _state);
  String GetSignature(CHost* _host) const;
  bool MakesTemporaries() const { return m_MakesTemporaries; }
  bool HasPolicy() const { return m_Policy != nullptr; }
  // The Lua function of a name that has this one overload (see CHost::BindGlobalFunction),
  // or null to use the general dispatcher.
  virtual lua_CFunction SingleDispatcher() const { return nullptr; }

 private:
  MatchFunction m_Match;
  SignatureFunction m_Signature;
  GenericMethodPolicy* m_Policy;
  bool m_MakesTemporaries;
};

class GenericConstructor {
 public:
  // A function that makes the object for a constructor record, kept by the record as this
  // type and called as its own type by the record's ConstructFunction.
  using AnyFunction = void (*)();
  using ConstructFunction = void* (*)(AnyFunction _factory, CHost* _host, lua_State* _state, int _first);

  GenericConstructor(std::type_index _type, MatchFunction _match, SignatureFunction _signature,
                     ConstructFunction _construct, GenericMethodPolicy* _policy, bool _explicit,
                     int _paramCount, AnyFunction _factory = nullptr)
      : m_Type(_type), m_Match(_match), m_Signature(_signature), m_Construct(_construct), m_Factory(_factory),
        m_Policy(KeptPolicy(_policy)), m_Explicit(_explicit), m_ParamCount(_paramCount) {}

  u32 MatchParams(lua_State* _state) const { return m_Match(_state, 1, 0, true); }
  // Builds the object from the values from _first on. An implicit conversion pushes no
  // result, so its policy's after-hooks see none.
  void* Construct(CHost* _host, lua_State* _state, int _first, bool _implicit = false);
  bool CanConvertImplicitly(CHost* _host, lua_State* _state, int _index) const;
  String GetSignature(CHost* _host) const;

  std::type_index GetType() const { return m_Type; }
  GenericMethodPolicy* GetPolicy() const { return m_Policy; }
  int GetParamCount() const { return m_ParamCount; }

 private:
  std::type_index m_Type;
  MatchFunction m_Match;
  SignatureFunction m_Signature;
  ConstructFunction m_Construct;
  AnyFunction m_Factory;
  GenericMethodPolicy* m_Policy;
  u8 m_Explicit;
  int m_ParamCount;
};

class GenericMember {
 public:
  explicit GenericMember(bool _pointsIntoObject = false) : m_PointsIntoObject(_pointsIntoObject) {}
  virtual ~GenericMember() = default;
  // A read gives a value that points into the object read from (a member view, a reference
  // result), which keeps the object's script value alive.
  bool PointsIntoObject() const { return m_PointsIntoObject; }
  virtual int PerformIndexOperator(lua_State*, CustomLuaVariable*) { return 0; }
  virtual int PerformNewIndexOperator(lua_State*, CustomLuaVariable*, int) { return 0; }
  // What a property's getter result names in place (see InPlace). A data member is always a
  // view of the object's own storage and answers None.
  virtual ResultPlace DescribeResult() const { return {}; }

 private:
  bool m_PointsIntoObject;
};

class GenericConstant : public DeclaratedClass {
 public:
  explicit GenericConstant(const char* _name) : DeclaratedClass(_name) {}
  virtual int PushValue(lua_State* _state) = 0;
};

}  // namespace vexbind::i

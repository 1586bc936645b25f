// The class record of one bound native class: its methods, constructors, members,
// constants, operators and base adapters, the routes of field names, and the metatables of
// its script objects.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "vq/lua/vexbind/Lifetime.h"
#include "vq/lua/vexbind/Operators.h"
#include "vq/lua/vexbind/impl/ConvertAdapters.h"
#include "vq/lua/vexbind/impl/CustomLuaVariable.h"
#include "vq/lua/vexbind/impl/Records.h"

namespace vexbind::i {

const char* MetaMethodName(int _index);

class GenericClass;

// Where a field name of a class leads: a run of method overloads, a member or a constant,
// of the class itself or of a base reached through adapters. Found once per class and name.
struct FieldRoute {
  enum Kind : u8 { Method, Member, Constant };
  struct Step {
    ClassConvertAdapter* adapter;
    GenericClass* from;
  };

  // The object converted along the path to the target class; null when a step gives none
  // (an empty holder), and _emptyAt then names the class of that step.
  void* Resolve(void* _object, GenericClass*& _emptyAt) const;

  GenericClass* owner = nullptr;
  GenericClass* target = nullptr;
  std::vector<Step> path;
  Kind kind = Method;
  int first = 0;
  int count = 0;
  GenericMember* member = nullptr;
  GenericConstant* constant = nullptr;
  const char* name = "";
  // The Lua function of the method's closures.
  lua_CFunction call = nullptr;
  // The one overload, when it is called on the object itself without a policy: the route's
  // closures may call it at once (see BoundMethod::DispatchSingle).
  GenericMethod* direct = nullptr;
  // A step of the path is a holder's up-cast: the target object is not part of the object
  // looked up on, but one its holder reaches (see CustomLuaVariable::IsReachedThroughHolder).
  bool throughHolder = false;
};

class GenericClass : public DeclaratedClass {
 public:
  GenericClass(const char* _name, lua_CFunction _collect, std::type_index _type, Lifetime _lifetime = Lifetime::Value);
  ~GenericClass() override = default;

  bool AddMethod(const char* _name, GenericMethod* _method);
  bool AddConstructor(GenericConstructor* _constructor);
  bool AddMember(const char* _name, GenericMember* _member);
  bool AddConstant(const char* _name, GenericConstant* _constant);
  bool AddOperator(int _index, GenericMethod* _operator);
  bool AddBaseClass(ClassConvertAdapter* _adapter);

  std::type_index GetTypeInfo() const { return m_Type; }
  bool HasBaseClasses() const { return !m_Bases.empty(); }
  bool HasConstructors() const { return !m_Constructors.empty(); }
  // Whether calling the class table reaches the constructor dispatch: with constructors, or
  // when the class answers a call with the constructor mismatch report although it has none.
  bool IsCallable() const { return HasConstructors() || m_RefusesConstruction; }
  void RefuseConstruction() { m_RefusesConstruction = true; }
  // The short name is empty for classes published without a table of their own.
  bool HasTable() const { return !GetShortName().empty(); }
  // How parameters of this class read in the "Can't match" reports: the full Lua name
  // unless the declaration named another text.
  const String& GetTypeText() const { return m_TypeText.empty() ? GetFullName() : m_TypeText; }
  void SetTypeText(const char* _text) { m_TypeText = String(_text); }

  // How script values of the class stay safe once the engine frees an object (see Lifetime).
  Lifetime GetLifetime() const { return m_Lifetime; }
  // What kind of native type stands behind the class: a record that scripts hold copies of is
  // copyable and has no virtual functions; an engine object is neither.
  virtual bool IsCopyable() const { return true; }
  virtual bool IsPolymorphic() const { return false; }
  // The life token's cell of a watched object; null for other classes.
  virtual vq::misc::CLifeCell* LifeCellOf(void*) const { return nullptr; }
  // Lua's one reference to a reference-counted object; other classes hold none.
  virtual bool Retain(void*) const { return false; }
  virtual void Release(void*) const {}
  // Whether counts hold the object now (see GenericClassOps::IsHeldByCounts).
  virtual bool IsHeldByCounts(void*) const { return false; }
  // Deletes an object of this class (owned script objects, implicit temporaries).
  virtual void Delete(void* _object) const = 0;

  // Sets the class's metatable on the userdata on top of the stack. Objects whose collection
  // has nothing to do get the twin without a finaliser, so the collector frees them at once.
  void SetMetatable(lua_State* _state, bool _finaliser = true);
  // The class's metatables: the twins without and with finaliser, and the metatable of the
  // objects' closure caches.
  enum MetatableKind { PLAIN, FINALISED, CACHE, METATABLE_KINDS };
  void PushMetatable(lua_State* _state, int _which);
  // Pushes a new script object of this class that holds _object (null: none yet) with the given
  // flags. A value that Lua does not own still keeps the object safe: it holds a count of a
  // counted object that counts hold, and watches the life token of a watched one.
  CustomLuaVariable* CreateVariable(lua_State* _state, void* _object, bool _owned, bool _const);
  // A view of an element of a list (see CustomLuaVariable::WatchElement), made with its
  // finaliser at once. _element is a new cell: the view keeps it when it neither counts nor
  // watches its object on its own, else the cell is freed here.
  CustomLuaVariable* CreateElementView(lua_State* _state, void* _object, bool _const, vq::misc::CLifeCell* _element);
  // After a value got a watch or a count: gives it the metatable with the finaliser (the value
  // at _index).
  void UpdateFinaliser(lua_State* _state, int _index, CustomLuaVariable* _block);
  void PushConstants(CHost* _host, lua_State* _state, int _depth = 0);
  int FindOperator(int _index) const;
  // First entry of the run of methods named _name, or -1.
  int FindMethod(const char* _name) const;
  // Length of the run of overloads that starts at _first.
  int CountMethods(int _first) const;

  // Where a read (_assign false) or a write of the field _name leads, or null when neither
  // this class nor its bases hold it.
  const FieldRoute* FindRoute(CHost* _host, const char* _name, bool _assign);
  // Routes by the address of a name's text, for texts that Lua keeps alive (keys of the
  // routes tables of this class's metatables): found again without a table look-up.
  const FieldRoute* CachedRoute(const char* _key, bool _assign) const {
    const RouteByKey& entry = m_RouteCache[_assign ? 1 : 0][CacheSlot(_key)];
    return entry.key == _key ? entry.route : nullptr;
  }
  void CacheRoute(const char* _key, const FieldRoute* _route, bool _assign) {
    m_RouteCache[_assign ? 1 : 0][CacheSlot(_key)] = {_key, _route};
  }

  // Dispatchers.
  static int MethodCallDispatcher(CHost* _host, lua_State* _state, CustomLuaVariable* _object,
                                  const char* _name, const std::pair<const char*, GenericMethod*>* _overloads,
                                  int _count);
  static int MethodCallDispatcher(CHost* _host, lua_State* _state, CustomLuaVariable* _object,
                                  const char* _name, const std::pair<int, GenericMethod*>* _overloads, int _count);
  int CallRoute(CHost* _host, lua_State* _state, CustomLuaVariable* _object, const FieldRoute& _route) const;
  int ConstructorCallDispatcher(CHost* _host, lua_State* _state);
  int Constructor(GenericConstructor* _constructor, CHost* _host, lua_State* _state);

  // Conversions.
  void BuildUpCastPaths(CHost* _host);
  bool IsConvertibleTo(std::type_index _type) const;
  void* CastTo(CHost* _host, std::type_index _type, void* _object);
  void* ConvertTo(CHost* _host, std::type_index _type, void* _object);
  bool CanConstructObjectFrom(CHost* _host, lua_State* _state, int _index);
  void* ConstructObjectFrom(CHost* _host, lua_State* _state, int _index);

  const std::vector<std::pair<const char*, GenericMethod*>>& GetMethods() const { return m_Methods; }
  const std::vector<std::pair<int, GenericMethod*>>& Operators() const { return m_Operators; }
  const std::map<std::type_index, ClassConvertAdapter*>& Bases() const { return m_Bases; }
  const std::vector<GenericConstructor*>& Constructors() const { return m_Constructors; }
  const std::vector<std::pair<const char*, GenericMember*>>& Members() const { return m_Members; }

 private:
  struct RouteByKey {
    const char* key = nullptr;
    const FieldRoute* route = nullptr;
  };
  static constexpr std::size_t ROUTE_CACHE_SIZE = 32;
  // Texts are 8-byte aligned; the multiplication spreads the remaining bits over the slots.
  static std::size_t CacheSlot(const char* _key) {
    return std::size_t(((reinterpret_cast<std::uintptr_t>(_key) >> 3) * 0x9E3779B97F4A7C15ull) >> 59);
  }

  ClassConvertAdapter* FindAdapter(std::type_index _type) const;
  void* ConvertToDepth(CHost* _host, std::type_index _type, void* _object, int _depth);
  void MakeMetatables(lua_State* _state);
  bool SearchMethod(CHost* _host, const char* _name, FieldRoute& _route, int _depth);
  bool SearchValue(CHost* _host, const char* _name, bool _assign, FieldRoute& _route, int _depth);

  std::map<std::type_index, ClassConvertAdapter*> m_Bases;
  std::type_index m_Type;
  lua_CFunction m_Collect;
  Lifetime m_Lifetime;
  std::vector<std::pair<const char*, GenericMethod*>> m_Methods;
  std::vector<GenericConstructor*> m_Constructors;
  std::vector<std::pair<const char*, GenericMember*>> m_Members;
  std::vector<std::pair<const char*, GenericConstant*>> m_Constants;
  std::vector<std::pair<int, GenericMethod*>> m_Operators;
  std::map<std::type_index, std::vector<GenericClass*>> m_UpCastPaths;
  String m_TypeText;
  bool m_RefusesConstruction = false;
  // The metatables in the registry, made once.
  int m_MetatableRefs[METATABLE_KINDS] = {LUA_NOREF, LUA_NOREF, LUA_NOREF};
  // Routes of reads and of writes by field name; nodes never move, so Lua keeps pointers.
  std::map<std::string, FieldRoute, std::less<>> m_Routes[2];
  RouteByKey m_RouteCache[2][ROUTE_CACHE_SIZE];
};

// Lua entry points of script objects and of the global script functions.
int MetaOperatorIndex(lua_State* _state);
int MetaCacheIndex(lua_State* _state);
int MetaOperatorNewIndex(lua_State* _state);
int LuaMethodCallProxieFunction(lua_State* _state);
int LuaOperatorCallProxieFunction(lua_State* _state);
int LuaConst(lua_State* _state);
int LuaGetType(lua_State* _state);
int LuaGetTypeEx(lua_State* _state);
int LuaGetRttiType(lua_State* _state);
int LuaCast(lua_State* _state);
int LuaCastUnsafe(lua_State* _state);

// "<class's full name>.<member>": how reports name a member of a class.
std::string MemberName(const GenericClass* _class, const char* _member);

// Texts of the overload-failure messages.
String GetTypeDisplayName(CHost* _host, std::type_index _type, bool _const);
String JoinTypeNames(const String& _first, const String& _second);
String DescribeArguments(lua_State* _state, int _first);
String DescribeLuaValue(lua_State* _state, int _index);

}  // namespace vexbind::i

namespace vexbind {
// The Lua function of every bound free function (upvalue 1: its full name).
int LuaGlobalFunctionDispatcher(lua_State* _state);
}  // namespace vexbind

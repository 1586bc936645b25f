// What a bound Lua state publishes to its scripts, found the way a script finds it: the
// global table and every table below it (namespaces, class tables, their constants), the
// class records behind the class tables and behind the metatables of objects, and the
// parameters each overload's signature names. Nothing here is a list kept by hand, so a
// new binding is fuzzed without anyone adding it.
#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "vq/lua/LuaApi.h"
#include "vq/lua/vexbind/impl/Host.h"

namespace vexbind::i {
class GenericClass;
}

namespace k47fuzz {

// One parameter as the binding layer's signature names it.
struct CParam {
  enum Kind : std::uint8_t { Any, Number, Enum, Boolean, Character, Text, Object };
  Kind kind = Any;
  vexbind::i::GenericClass* cls = nullptr;  // Object: the class it takes
};
using CSignature = std::vector<CParam>;

// Something a script can call: a function, a class's constructors, or a method of a class.
struct CTarget {
  enum Kind : std::uint8_t { Function, Constructor, Method };
  Kind kind = Function;
  // The name reach is counted by: the function's dotted path, the class's full name for its
  // constructors, "<class>.<method>" for a method (of the class that declares it).
  std::string name;
  // Function, Constructor: where it is found from the global table.
  std::string path;
  vexbind::i::GenericClass* cls = nullptr;  // Constructor: the class made; Method: its class
  std::string method;
  std::vector<CSignature> overloads;
  const vexbind::CHost::FunctionSet* set = nullptr;  // a function the layer dispatches
  bool constOverload = false;  // Method: one overload serves read-only objects
};

// A member (a field read and written like a variable) of a class.
struct CMember {
  vexbind::i::GenericClass* cls = nullptr;
  std::string name;
};

class CScriptSurface {
 public:
  // Walks the state of _host from its global table; _luaOwn holds the C functions of Lua's
  // own libraries, which are not the engine's.
  void Walk(vexbind::CHost& _host, const std::set<lua_CFunction>& _luaOwn);
  // A class met through an object (a class without a class table, or one of a base): its
  // methods and members join the surface. False when it was known.
  bool AddClass(vexbind::CHost& _host, vexbind::i::GenericClass* _class);

  const std::vector<CTarget>& Targets() const { return m_Targets; }
  const std::vector<CMember>& Members() const { return m_Members; }
  // Every number published in a namespace or class table (enumerations and limits).
  const std::vector<double>& Constants() const { return m_Constants; }
  // Where the objects published as values are found (the application, the main Lua state).
  const std::vector<std::string>& Objects() const { return m_Objects; }

 private:
  void WalkTable(vexbind::CHost& _host, lua_State* _state, int _table, const std::string& _path, int _depth,
                 const std::set<lua_CFunction>& _luaOwn, std::set<const void*>& _seen);
  void AddFunction(vexbind::CHost& _host, const std::string& _path);
  void AddConstructors(vexbind::CHost& _host, vexbind::i::GenericClass* _class, const std::string& _path);

  std::vector<CTarget> m_Targets;
  std::vector<CMember> m_Members;
  std::vector<double> m_Constants;
  std::vector<std::string> m_Objects;
  std::set<vexbind::i::GenericClass*> m_Classes;
};

// The C functions of Lua's own libraries (base, string, table, math, io, os, debug,
// coroutine, package) and of LuaFileSystem, the methods of their objects included, as a state
// that nobody bound holds them.
std::set<lua_CFunction> LuaOwnFunctions();

// The parameters of a signature text as the layer writes it ("Name(int, const vq.X&) const").
CSignature ParseSignature(vexbind::CHost& _host, const std::string& _text);

}  // namespace k47fuzz

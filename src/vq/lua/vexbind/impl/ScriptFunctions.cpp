// The global script functions that describe objects (__get_type and its relatives),
// __const, and the descriptions of Lua values in failure reports.
#include <string>

#include "vq/lua/vexbind/impl/GenericClass.h"
#include "vq/lua/vexbind/impl/Host.h"
#include "vq/lua/vexbind/impl/TypeName.h"

namespace vexbind::i {

namespace {
// The type text of a value that is not one of our script objects.
const char* PlainTypeName(lua_State* _state, int _index) {
  // Light userdata is named "raw pointer", where lua_typename would give "userdata".
  if (lua_type(_state, _index) == LUA_TLIGHTUSERDATA) return "raw pointer";
  return lua_typename(_state, lua_type(_state, _index));
}
}  // namespace

// Implements __const. With no argument it returns nil. It makes a script object const, or mutable
// again when a false second argument is given, and returns the first argument unchanged for any
// other value.
int LuaConst(lua_State* _state) {
  const int count = lua_gettop(_state);
  if (count == 0) {
    lua_pushnil(_state);
    return 1;
  }
  if (CustomLuaVariable* block = ToBlock(_state, 1)) {
    const bool makeConst = count >= 2 ? lua_toboolean(_state, 2) != 0 : true;
    // An object handed out read-only cannot be made mutable. The error goes through the host when
    // one is found, and the call returns no values.
    if (!makeConst && block->IsReadOnlyOrigin()) {
      if (CHost* host = CHost::GetCurrent(_state)) host->Error("__const: the object was handed out read-only and stays const.\n");
      return 0;
    }
    block->SetConst(makeConst);
  }
  // Drops the flag argument so that the object itself is the only result.
  lua_settop(_state, 1);
  return 1;
}

// Describes the last argument, not the first: __get_type(a, b) names b's type. With no arguments
// it gives "nil".
int LuaGetType(lua_State* _state) {
  const int count = lua_gettop(_state);
  if (count == 0) {
    lua_pushstring(_state, "nil");
  } else if (CustomLuaVariable* block = ToBlock(_state, count)) {
    lua_pushstring(_state, block->GetClass()->GetFullName().c_str());
  } else {
    lua_pushstring(_state, PlainTypeName(_state, count));
  }
  return 1;
}

// Adds the object's flags to its class name, for example "Foo const owned". Values that are not
// script objects fall back to LuaGetType.
int LuaGetTypeEx(lua_State* _state) {
  const int count = lua_gettop(_state);
  CustomLuaVariable* block = count ? ToBlock(_state, count) : nullptr;
  if (!block) return LuaGetType(_state);
  std::string text = block->GetClass()->GetFullName().c_str();
  if (block->IsConst()) text += " const";
  if (block->IsOwned()) text += " owned";
  lua_pushlstring(_state, text.data(), text.size());
  return 1;
}

// Gives the demangled native type name instead of the registered name.
int LuaGetRttiType(lua_State* _state) {
  const int count = lua_gettop(_state);
  CustomLuaVariable* block = count ? ToBlock(_state, count) : nullptr;
  if (!block) return LuaGetType(_state);
  lua_pushstring(_state, TypeName(block->GetClass()->GetTypeInfo()));
  return 1;
}

// A type that is not registered reads "unknown type", after "const " when _const is set.
String GetTypeDisplayName(CHost* _host, std::type_index _type, bool _const) {
  GenericClass* cls = _host ? _host->FindGenericClass(_type) : nullptr;
  std::string text = _const ? "const " : "";
  text += cls ? cls->GetTypeText().c_str() : "unknown type";
  return String(text);
}

// An empty second part returns _first alone, so a joined list never ends in ", ".
String JoinTypeNames(const String& _first, const String& _second) {
  if (_second.empty()) return _first;
  return _first + ", " + _second;
}

// Each description starts with "* ". A const object of class Foo, for example, reads "* custom
// class: const Foo".
String DescribeLuaValue(lua_State* _state, int _index) {
  std::string text = "* ";
  switch (lua_type(_state, _index)) {
    case LUA_TNIL: text += "lua type: nil"; break;
    case LUA_TBOOLEAN: text += "boolean"; break;
    case LUA_TLIGHTUSERDATA: text += "raw pointer"; break;
    case LUA_TNUMBER: text += "number"; break;
    case LUA_TSTRING: text += "string"; break;
    case LUA_TTABLE: text += "table"; break;
    case LUA_TUSERDATA:
      if (CustomLuaVariable* block = ToBlock(_state, _index)) {
        text += "custom class: ";
        if (block->IsConst()) text += "const ";
        text += block->GetClass()->GetFullName().c_str();
      } else {
        // Userdata of other libraries are never read as ours.
        text += "userdata";
      }
      break;
    default: text += "unknown"; break;
  }
  return String(text);
}

// A _first of zero or below counts from the top. With 5 values, -2 becomes 4 and describes slots 4
// and 5, while 0 becomes 6 and yields "None". Each value takes one line.
String DescribeArguments(lua_State* _state, int _first) {
  const int top = lua_gettop(_state);
  if (_first < 1) _first = top + _first + 1;
  if (_first > top) return String("None\n");
  std::string text;
  for (int index = _first; index <= top; ++index) {
    text += DescribeLuaValue(_state, index).c_str();
    text += "\n";
  }
  return String(text);
}

}  // namespace vexbind::i

/*
 * Finds what a bound Lua state offers its scripts by walking it from the global table. WalkTable
 * turns each engine C function into a Function target, each number into a constant and each bound
 * object into an object path plus its class. A table tagged with a known class name adds that
 * class, and its constructors when the table can be called. AddClass adds the class's method
 * targets and members, then its bases. ParseSignature sorts each overload's parameter text into a
 * kind. The set of Lua's own C functions, built once in a fresh state by LuaOwnFunctions, keeps
 * library functions out of the targets.
 */
#include "ScriptSurface.h"

#include <lfs.h>

#include <algorithm>
#include <cstring>

#include "vq/lua/vexbind/impl/CustomLuaVariable.h"
#include "vq/lua/vexbind/impl/GenericClass.h"
#include "vq/lua/vexbind/impl/Records.h"

namespace k47fuzz {

namespace {

using vexbind::i::GenericClass;

// The key under which the layer names the class of a class table, and the global table of
// class metatables (walked for its metamethods, not as a namespace).
const char* const kClassTag = "__VEXBIND_LUANAMESPACEDESCRIPTIONTAG";
// Skipped only at the top level of the walk, so its metamethod closures never become Function
// targets.
const char* const kMetatableStore = "__VEXBIND_LUAOPERATORCLOSURESSTORAGE";
// Deeper than any namespace of the engine; a script's own tables may nest without end.
constexpr int kMaxDepth = 12;

// Trims spaces only, so "  int " gives "int", and a text of only spaces gives an empty string.
std::string Trimmed(const std::string& _text) {
  const std::size_t begin = _text.find_first_not_of(' ');
  const std::size_t end = _text.find_last_not_of(' ');
  return begin == std::string::npos ? std::string() : _text.substr(begin, end - begin + 1);
}

// The order of the tests matters: the four pointer spellings are Text before any class lookup.
// Spellings missing from the number set, such as "unsigned int", go to the class lookup.
CParam ParseParam(vexbind::CHost& _host, std::string _text) {
  static const std::set<std::string> numbers = {"int", "short", "signed char", "unsigned", "unsigned long",
                                                "unsigned short", "unsigned char", "float", "double", "long",
                                                "long long", "unsigned long long"};
  CParam param;
  if (_text == "const char*" || _text == "const wchar_t*" || _text == "char*" || _text == "wchar_t*") {
    param.kind = CParam::Text;
  } else if (_text.rfind("enum ", 0) == 0) {
    param.kind = CParam::Enum;
  } else if (numbers.count(_text)) {
    param.kind = CParam::Number;
  } else if (_text == "bool") {
    param.kind = CParam::Boolean;
  } else if (_text == "char" || _text == "wchar_t") {
    param.kind = CParam::Character;
  } else {
    if (_text.rfind("const ", 0) == 0) _text = _text.substr(6);
    while (!_text.empty() && (_text.back() == '&' || _text.back() == '*')) _text.pop_back();
    // "const vq.X&" is reduced to "vq.X" before the lookup; a name the host does not know leaves
    // the kind Any.
    if (GenericClass* cls = _host.FindGenericClassByName(_text.c_str())) {
      param.kind = CParam::Object;
      param.cls = cls;
    }
  }
  return param;
}

// Collects the C functions of the table on top, and of the tables below it, once each.
void CollectFunctions(lua_State* _state, std::set<lua_CFunction>& _functions, std::set<const void*>& _seen) {
  // Tables are keyed by address, so cycles, such as the registry holding the global table that
  // holds itself, end here.
  if (!_seen.insert(lua_topointer(_state, -1)).second) return;
  lua_pushnil(_state);
  while (lua_next(_state, -2)) {
    if (lua_iscfunction(_state, -1)) _functions.insert(lua_tocfunction(_state, -1));
    // The nested table is on top when the recursion starts, and the recursion leaves the stack as
    // it found it, so the pop below removes that table.
    if (lua_istable(_state, -1)) CollectFunctions(_state, _functions, _seen);
    lua_pop(_state, 1);
  }
}

}  // namespace

CSignature ParseSignature(vexbind::CHost& _host, const std::string& _text) {
  CSignature params;
  const std::size_t open = _text.find('(');
  const std::size_t close = _text.rfind(')');
  // A text without a well-ordered pair of brackets gives an empty parameter list.
  if (open == std::string::npos || close == std::string::npos || close <= open) return params;
  const std::string list = _text.substr(open + 1, close - open - 1);
  int depth = 0;
  std::string part;
  // Angle brackets are counted, so "F(std::pair<int, int>, bool)" splits into two parameters, not
  // three.
  for (char c : list) {
    if (c == '<') ++depth;
    if (c == '>') --depth;
    if (c == ',' && depth == 0) {
      params.push_back(ParseParam(_host, Trimmed(part)));
      part.clear();
    } else {
      part += c;
    }
  }
  // The last parameter has no comma after it; "F()" leaves part empty and gives no parameters
  // rather than one Any.
  if (!Trimmed(part).empty()) params.push_back(ParseParam(_host, Trimmed(part)));
  return params;
}

std::set<lua_CFunction> LuaOwnFunctions() {
  std::set<lua_CFunction> functions;
  // A state that nothing bound holds only Lua's libraries and lfs, so every C function found here
  // is one that is not the engine's.
  lua_State* state = luaL_newstate();
  luaL_openlibs(state);
  luaopen_lfs(state);
  // Drops what luaopen_lfs left on the stack, so the registry below is the only value walked.
  lua_settop(state, 0);
  std::set<const void*> seen;
  // The registry holds the libraries (package.loaded) and the metatables of their objects
  // (files, folder walks), whose methods are Lua's own too.
  lua_pushvalue(state, LUA_REGISTRYINDEX);
  CollectFunctions(state, functions, seen);
  lua_close(state);
  return functions;
}

void CScriptSurface::Walk(vexbind::CHost& _host, const std::set<lua_CFunction>& _luaOwn) {
  lua_State* state = _host.GetState();
  std::set<const void*> seen;
  // The walk runs protected, so a Lua error inside it is reported on stderr instead of escaping;
  // the settop after it restores the stack whatever the walk left.
  auto walk = [&](lua_State* _state) {
    lua_pushvalue(_state, LUA_GLOBALSINDEX);
    WalkTable(_host, _state, lua_gettop(_state), "", 0, _luaOwn, seen);
    lua_pop(_state, 1);
  };
  const int top = lua_gettop(state);
  if (vexbind::RunProtected(state, walk) != 0) std::fprintf(stderr, "script fuzzer: the walk of a state failed\n");
  lua_settop(state, top);
  // Sorted and made unique, so a value published under several names is kept once.
  std::sort(m_Constants.begin(), m_Constants.end());
  m_Constants.erase(std::unique(m_Constants.begin(), m_Constants.end()), m_Constants.end());
}

void CScriptSurface::WalkTable(vexbind::CHost& _host, lua_State* _state, int _table, const std::string& _path,
                               int _depth, const std::set<lua_CFunction>& _luaOwn, std::set<const void*>& _seen) {
  // _seen is shared by the whole walk, so a table reachable by two paths is walked once, under
  // whichever comes first in sorted order.
  if (_depth > kMaxDepth || !_seen.insert(lua_topointer(_state, _table)).second) return;
  // Names in sorted order, so that one seed walks (and so calls) the same way every time.
  std::vector<std::string> keys;
  lua_pushnil(_state);
  // Only keys are gathered: popping the value leaves the key for lua_next. Non-string keys are
  // skipped before lua_tolstring, which would turn a number key into a string and break lua_next.
  while (lua_next(_state, _table)) {
    lua_pop(_state, 1);
    if (lua_type(_state, -1) != LUA_TSTRING) continue;
    std::size_t length = 0;
    const char* key = lua_tolstring(_state, -1, &length);
    keys.emplace_back(key, length);
  }
  std::sort(keys.begin(), keys.end());
  for (const std::string& key : keys) {
    if (_depth == 0 && key == kMetatableStore) continue;
    const std::string path = _path.empty() ? key : _path + "." + key;
    lua_pushlstring(_state, key.data(), key.size());
    // A raw read, so no __index metamethod runs and the walk sees only what the table holds.
    lua_rawget(_state, _table);
    const int value = lua_gettop(_state);
    // A Lua function is none of the kinds tested here and is passed over.
    if (lua_iscfunction(_state, value)) {
      if (!_luaOwn.count(lua_tocfunction(_state, value))) AddFunction(_host, path);
    } else if (lua_type(_state, value) == LUA_TNUMBER) {
      m_Constants.push_back(lua_tonumber(_state, value));
    } else if (vexbind::i::CustomLuaVariable* block = vexbind::i::ToBlock(_state, value)) {
      m_Objects.push_back(path);
      AddClass(_host, block->GetClass());
    } else if (lua_istable(_state, value)) {
      lua_pushstring(_state, kClassTag);
      lua_rawget(_state, value);
      // The tag must be a string naming a class the host knows; anything else makes the table a
      // plain namespace.
      GenericClass* cls = lua_type(_state, -1) == LUA_TSTRING ? _host.FindGenericClassByName(lua_tostring(_state, -1))
                                                               : nullptr;
      lua_pop(_state, 1);
      if (cls) {
        AddClass(_host, cls);
        // Calling the class table makes an object when its metatable says so.
        bool callable = false;
        if (lua_getmetatable(_state, value)) {
          lua_pushstring(_state, "__call");
          lua_rawget(_state, -2);
          callable = lua_isfunction(_state, -1);
          // Pops the __call value and the metatable.
          lua_pop(_state, 2);
        }
        if (callable && cls->HasConstructors()) AddConstructors(_host, cls, path);
      }
      // Class tables are walked too, which is how their constants and nested tables are found.
      WalkTable(_host, _state, value, path, _depth + 1, _luaOwn, _seen);
    }
    // Drops the value and anything left above it, keeping the table at _table for the next key.
    lua_settop(_state, value - 1);
  }
}

void CScriptSurface::AddFunction(vexbind::CHost& _host, const std::string& _path) {
  CTarget target;
  target.kind = CTarget::Function;
  target.name = _path;
  target.path = _path;
  // A path the host has no function set for becomes a target without overloads.
  target.set = _host.FindFunctionSet(_path.c_str());
  if (target.set) {
    for (const vexbind::i::GenericFunction* overload : target.set->overloads)
      target.overloads.push_back(ParseSignature(_host, overload->GetSignature(&_host).c_str()));
  }
  m_Targets.push_back(std::move(target));
}

void CScriptSurface::AddConstructors(vexbind::CHost& _host, GenericClass* _class, const std::string& _path) {
  CTarget target;
  target.kind = CTarget::Constructor;
  target.name = _class->GetFullName().c_str();
  target.path = _path;
  target.cls = _class;
  for (const vexbind::i::GenericConstructor* constructor : _class->Constructors())
    target.overloads.push_back(ParseSignature(_host, constructor->GetSignature(&_host).c_str()));
  m_Targets.push_back(std::move(target));
}

bool CScriptSurface::AddClass(vexbind::CHost& _host, GenericClass* _class) {
  // Known classes return at once, which also ends the recursion through bases that repeat.
  if (!_class || !m_Classes.insert(_class).second) return false;
  const auto& methods = _class->GetMethods();
  // Overloads of one name sit in a run: for [Get, Get, Set], CountMethods(0) is 2, giving one Get
  // target with two signatures, then first becomes 2. A count of 0 still moves on by one.
  for (std::size_t first = 0; first < methods.size();) {
    const int count = _class->CountMethods(int(first));
    CTarget target;
    target.kind = CTarget::Method;
    target.cls = _class;
    target.method = methods[first].first;
    target.name = std::string(_class->GetFullName().c_str()) + "." + target.method;
    for (std::size_t at = first; at < first + std::size_t(count); ++at) {
      target.overloads.push_back(ParseSignature(_host, methods[at].second->GetSignature(&_host).c_str()));
      // True when any one of the overloads is const.
      target.constOverload = target.constOverload || methods[at].second->IsConst();
    }
    m_Targets.push_back(std::move(target));
    first += std::size_t(count > 0 ? count : 1);
  }
  for (const auto& member : _class->Members()) m_Members.push_back({_class, member.first});
  // A script reaches the methods of the bases through every object of the class.
  for (const auto& base : _class->Bases()) AddClass(_host, base.second->GetTargetGenericClass(&_host));
  return true;
}

}  // namespace k47fuzz

#include "StateGuard.h"

#include <lfs.h>

#include <typeindex>
#include <unordered_map>

#include "FuzzValues.h"
#include "ScriptSurface.h"
#include "vq/lua/Lua.h"
#include "vq/lua/ScriptLibraries.h"
#include "vq/lua/vexbind/impl/CustomLuaVariable.h"
#include "vq/lua/vexbind/impl/GenericClass.h"

namespace k47fuzz {

namespace {

// What the hook does with a call of a C function.
enum class Rule {
  Texts,      // its texts must name places inside the folder; it may reach another state
  Free,       // Lua's own, naming no file: anything goes
  Refused,    // never made
  Metatable,  // refused for a userdata: its metatable is where a finaliser would go
  Proxy,      // refused when it would make a userdata with a metatable
};

struct CRule {
  Rule rule = Rule::Texts;
  const char* name = nullptr;  // for Lua's own that a rule names
  const char* why = nullptr;   // for Refused, Metatable and Proxy
};

const char* const kOutside = "a text names a place outside the run's folder";
const char* const kProgram = "it runs a program";
const char* const kTemporary = "it makes a file outside the run's folder";
const char* const kFinaliser = "a script's function could run there as a finaliser, where Lua runs no hook";

struct CNamedRule {
  const char* name;
  Rule rule;
  const char* why;
};

// Lua's own functions that the hook does not let through as they are, and the engine's in their
// place (os.execute and io.popen). Each found by its name in a state of Lua's libraries alone and
// in one opened as the engine opens its states; Lua's other functions are Free.
const CNamedRule kLuaRules[] = {
    {"io.open", Rule::Texts, nullptr},
    {"io.lines", Rule::Texts, nullptr},
    {"io.input", Rule::Texts, nullptr},
    {"io.output", Rule::Texts, nullptr},
    {"os.remove", Rule::Texts, nullptr},
    {"os.rename", Rule::Texts, nullptr},
    {"loadfile", Rule::Texts, nullptr},
    {"dofile", Rule::Texts, nullptr},
    {"package.loadlib", Rule::Texts, nullptr},
    {"lfs.attributes", Rule::Texts, nullptr},
    {"lfs.chdir", Rule::Texts, nullptr},
    {"lfs.dir", Rule::Texts, nullptr},
    {"lfs.link", Rule::Texts, nullptr},
    {"lfs.lock_dir", Rule::Texts, nullptr},
    {"lfs.mkdir", Rule::Texts, nullptr},
    {"lfs.rmdir", Rule::Texts, nullptr},
    {"lfs.symlinkattributes", Rule::Texts, nullptr},
    {"lfs.touch", Rule::Texts, nullptr},
    {"os.execute", Rule::Refused, kProgram},
    {"io.popen", Rule::Refused, kProgram},
    {"os.tmpname", Rule::Refused, kTemporary},
    {"io.tmpfile", Rule::Refused, kTemporary},
    {"debug.sethook", Rule::Refused, "it would take the guard's hook away"},
    {"debug.getregistry", Rule::Refused, kFinaliser},
    {"debug.setmetatable", Rule::Refused, kFinaliser},
    {"debug.getmetatable", Rule::Metatable, kFinaliser},
    {"getmetatable", Rule::Metatable, kFinaliser},
    {"newproxy", Rule::Proxy, kFinaliser},
};

// The function at a dotted path of a state's globals, or null.
lua_CFunction FunctionAt(lua_State* _state, const std::string& _path) {
  lua_pushvalue(_state, LUA_GLOBALSINDEX);
  for (std::size_t at = 0; at <= _path.size();) {
    const std::size_t dot = std::min(_path.find('.', at), _path.size());
    if (!lua_istable(_state, -1)) break;
    lua_getfield(_state, -1, _path.substr(at, dot - at).c_str());
    lua_remove(_state, -2);
    at = dot + 1;
  }
  const lua_CFunction function = lua_tocfunction(_state, -1);
  lua_pop(_state, 1);
  return function;
}

const std::unordered_map<lua_CFunction, CRule>& Rules() {
  static const std::unordered_map<lua_CFunction, CRule> rules = [] {
    std::unordered_map<lua_CFunction, CRule> made;
    for (lua_CFunction function : LuaOwnFunctions()) made[function] = {Rule::Free, nullptr, nullptr};
    // The reader of string objects' texts (PlaceGuard.h) reads and writes nothing.
    made[&ReadText] = {Rule::Free, nullptr, nullptr};
    lua_State* state = luaL_newstate();
    luaL_openlibs(state);
    luaopen_lfs(state);
    lua_settop(state, 0);
    lua_State* engines = luaL_newstate();
    lua_cpcall(engines, &vq::lua::OpenScriptLibraries, nullptr);
    lua_settop(engines, 0);
    for (lua_State* opened : {state, engines})
      for (const CNamedRule& named : kLuaRules)
        if (lua_CFunction function = FunctionAt(opened, named.name)) made[function] = {named.rule, named.name, named.why};
    lua_close(engines);
    // What coroutine.wrap makes is Lua's own too, though no table holds it: it hands its
    // arguments to Lua code.
    if (luaL_dostring(state, "return coroutine.wrap(function() end)") == 0 && lua_tocfunction(state, -1))
      made[lua_tocfunction(state, -1)] = {Rule::Free, nullptr, nullptr};
    lua_close(state);
    return made;
  }();
  return rules;
}

// The state of a vq.lua.CLua at _index (an argument, or a method's object), guarded.
void GuardReached(lua_State* _lua, int _index) {
  const vexbind::i::CustomLuaVariable* block = vexbind::i::ToBlock(_lua, _index);
  if (!block || !block->GetClass() || !block->GetObject()) return;
  if (block->GetClass()->GetTypeInfo() != std::type_index(typeid(vq::lua::CLua))) return;
  if (lua_State* state = static_cast<vq::lua::CLua*>(block->GetObject())->GetState()) CStateGuard::Guard(state);
}

// Whether the function at _function is a metamethod of the value at _index (its member read, an
// operator): a string object handed to its own metamethods is read as a string, not as a path.
bool IsOwnMetamethod(lua_State* _lua, int _index, int _function) {
  const int top = lua_gettop(_lua);
  bool own = false;
  if (lua_type(_lua, _index) == LUA_TUSERDATA && lua_getmetatable(_lua, _index)) {
    lua_pushnil(_lua);
    while (!own && lua_next(_lua, -2)) {
      own = lua_rawequal(_lua, -1, _function);
      lua_pop(_lua, 1);
    }
  }
  lua_settop(_lua, top);
  return own;
}

}  // namespace

CStateGuard::CStateGuard(const CPlaceGuard& _places, CCallLog& _log) : m_Places(_places), m_Log(_log) {
  Rules();
  s_Active = this;
}

CStateGuard::~CStateGuard() { s_Active = nullptr; }

void CStateGuard::Guard(lua_State* _state) {
  if (lua_gethook(_state) == &Hook) return;
  lua_sethook(_state, &Hook, LUA_MASKCALL, 0);
}

std::uint64_t CStateGuard::RefusedCount() const {
  std::uint64_t total = 0;
  for (const auto& [what, count] : m_Refused) total += count;
  return total;
}

void CStateGuard::Refuse(lua_State* _lua, const std::string& _function, const std::string& _shown,
                         const std::string& _why) {
  ++m_Refused[_function + ": " + _why];
  const std::string call = _function + (_shown.empty() ? "" : "(" + _shown + ")");
  m_Log.Line("-- the states' guard refused " + call + ": " + _why);
  lua_pushstring(_lua, ("the script fuzzer's guard refused " + call + ": " + _why).c_str());
  lua_error(_lua);
  __builtin_unreachable();
}

// At a call event of a C function the stack holds its arguments alone (1 to top); what the hook
// pushes is gone once it returns.
void CStateGuard::Hook(lua_State* _lua, lua_Debug* _debug) {
  if (_debug->event != LUA_HOOKCALL || !lua_getinfo(_lua, "f", _debug)) return;
  const int function = lua_gettop(_lua);
  if (!lua_iscfunction(_lua, function)) {
    lua_pop(_lua, 1);
    return;
  }
  const int arguments = function - 1;
  const auto found = Rules().find(lua_tocfunction(_lua, function));
  const CRule rule = found == Rules().end() ? CRule() : found->second;
  CStateGuard* guard = s_Active;
  if (rule.rule == Rule::Free || (guard && guard->m_Trusted.count(lua_tocfunction(_lua, function)))) {
    lua_pop(_lua, 1);
    return;
  }
  // Named only for a refusal: finding the name the caller used walks the caller's code.
  const auto name = [&]() -> std::string {
    if (rule.name) return rule.name;
    lua_getinfo(_lua, "n", _debug);
    return _debug->name ? _debug->name : "a function of the engine";
  };
  if (!guard) luaL_error(_lua, "the script fuzzer's guard refused %s: the guard is gone", name().c_str());
  const bool refused = rule.rule == Rule::Refused ||
                       (rule.rule == Rule::Metatable && arguments >= 1 && lua_type(_lua, 1) == LUA_TUSERDATA) ||
                       (rule.rule == Rule::Proxy && arguments >= 1 && lua_toboolean(_lua, 1));
  if (refused) guard->Refuse(_lua, name(), "", rule.why);
  if (rule.rule != Rule::Texts) {
    lua_settop(_lua, arguments);
    return;
  }
  for (int at = 1; at <= arguments; ++at) {
    if (guard->m_Places.Passes(_lua, at) || IsOwnMetamethod(_lua, at, function)) continue;
    const std::optional<std::string> text = TextOf(_lua, at);
    guard->Refuse(_lua, name(), text ? ShowText(*text) : "a text it cannot read", kOutside);
  }
  if (!rule.name) {
    for (int at = 1; at <= arguments; ++at) GuardReached(_lua, at);
    // A method's closure holds its object first.
    if (lua_getupvalue(_lua, function, 1)) GuardReached(_lua, lua_gettop(_lua));
  }
  lua_settop(_lua, arguments);
}

}  // namespace k47fuzz

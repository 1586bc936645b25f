// The binding host (see Host.h).
#include "vq/lua/vexbind/impl/Host.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "vq/diag/Assert.h"
#include "vq/diag/Log.h"
#include "vq/lua/LuaArena.h"
#include "vq/lua/vexbind/HostStack.h"
#include "vq/lua/vexbind/Namespace.h"
#include "vq/lua/vexbind/impl/ErrorText.h"
#include "vq/lua/vexbind/impl/GenericClass.h"
#include "vq/lua/vexbind/impl/Guard.h"
#include "vq/lua/vexbind/impl/Records.h"
#include "vq/misc/ChunkBuffer.h"

namespace vexbind {

namespace {
u32 g_ArenaSize = CHost::DEFAULT_ARENA_SIZE;
CHost* g_CurrentBindingHost = nullptr;
// Whether BeginBinding found room on the host stack, so EndBinding pops only its own entry.
bool g_BindingPushed = false;
// Registry key under which a state keeps the host that owns it.
char g_HostRegistryKey;
const char* const DESCRIPTION_TAG = "__VEXBIND_LUANAMESPACEDESCRIPTIONTAG";
// Parts of dotted names are copied whole: a long part is no reason to write past a buffer.
std::string FirstPart(const char* _name, const char* _dot) { return std::string(_name, _dot); }
}  // namespace

CHost::CHost() {
  if (!LuaArena::IsInitialized()) LuaArena::Init(g_ArenaSize);
  m_State = lua_newstate(&LuaAlloc, nullptr);
  m_OwnsState = m_State != nullptr;
  if (!m_State) {
    VQ_LOG("lua", vq::diag::LogError, "can't create a lua state (arena of %u bytes)", g_ArenaSize);
    return;
  }
  lua_atpanic(m_State, &CHost::OnLuaPanic);
  // Protected: an arena too full for the registrations gives a host without a state, never
  // Lua's panic, which ends the process.
  if (lua_cpcall(m_State, &CHost::RegisterGlobalFunctionsIn, this) != 0) {
    VQ_LOG("lua", vq::diag::LogError, "can't set up a lua state (arena of %u bytes): not enough memory", g_ArenaSize);
    lua_close(m_State);
    m_State = nullptr;
    m_OwnsState = false;
  }
}

int CHost::RegisterGlobalFunctionsIn(lua_State* _state) {
  static_cast<CHost*>(lua_touserdata(_state, 1))->RegisterGlobalFunctions();
  return 0;
}

CHost::CHost(lua_State* _state) : m_State(_state) {
  if (m_State) RegisterGlobalFunctions();
}

CHost::~CHost() {
  if (m_OwnsState) CloseState();
  for (int at = g_HostStack.Size() - 1; at >= 0; --at) {
    // A host must not be reached after it is gone; the stack keeps no stale entry.
    if (g_HostStack[std::size_t(at)] == this) {
      VQ_LOG("lua", vq::diag::LogError, "binding host destroyed while on the host stack");
      g_HostStack[std::size_t(at)] = nullptr;
    }
  }
  if (g_CurrentBindingHost == this) g_CurrentBindingHost = nullptr;
  FreeTemporaries(0);
  for (auto it = m_Destroyers.rbegin(); it != m_Destroyers.rend(); ++it) it->second(it->first);
  vq::misc::CChunkBuffer::FreeAll(m_DeclarationMemory);
  ++m_BindingSerial;
}

void CHost::CloseState() {
  if (!m_State) return;
  // Collecting the remaining script objects runs their finalisers, which may call into the
  // layer. At the stack's limit this host gets no entry: the finalisers still find it (see
  // GetCurrent), and a script call they make through the engine is refused as nested too
  // deeply. A state that a script lets go there closes later instead (CLua::ReleaseFromScript).
  EnterScope entry(this);
  lua_close(m_State);
  m_State = nullptr;
  m_OwnsState = false;
}

void CHost::RegisterGlobalFunctions() {
  lua_pushvalue(m_State, LUA_REGISTRYINDEX);
  m_Registry = lua_topointer(m_State, -1);
  lua_pop(m_State, 1);
  i::InstallProtectedEntry(m_State);
  lua_pushlightuserdata(m_State, &g_HostRegistryKey);
  lua_pushlightuserdata(m_State, this);
  lua_rawset(m_State, LUA_REGISTRYINDEX);
  const std::pair<const char*, lua_CFunction> functions[] = {
      {"__get_rtti_type", &i::Guarded<i::LuaGetRttiType>}, {"__get_type", &i::Guarded<i::LuaGetType>},
      {"__get_typeex", &i::Guarded<i::LuaGetTypeEx>},      {"__cast_unsafe", &i::Guarded<i::LuaCastUnsafe>},
      {"__const", &i::Guarded<i::LuaConst>},               {"__cast", &i::Guarded<i::LuaCast>}};
  for (const auto& function : functions) {
    lua_pushcfunction(m_State, function.second);
    lua_setglobal(m_State, function.first);
  }
}

void CHost::Error(const char* _format, ...) {
  va_list args;
  va_start(args, _format);
  std::string text = i::FormatErrorText(_format, args, 4095);
  va_end(args);
  lua_pushlstring(m_State, text.data(), text.size());
  lua_error(m_State);
}

void CHost::ReportTopError(lua_State* _state) {
  if (!_state || lua_gettop(_state) == 0) return;
  const int type = lua_type(_state, -1);
  if (type != LUA_TSTRING && type != LUA_TNUMBER) return;
  // Copied and popped first, since the base Error raises a new error on the state. A number is
  // put into text here, as Lua would: Lua's own conversion allocates in the state, where no
  // protected call stands after a failed run, and a full arena would end the process there.
  std::string message;
  if (type == LUA_TNUMBER) {
    char number[LUAI_MAXNUMBER2STR];
    std::snprintf(number, sizeof number, LUA_NUMBER_FMT, lua_tonumber(_state, -1));
    message = number;
  } else {
    message = lua_tostring(_state, -1);
  }
  lua_pop(_state, 1);
  Error("%s", message.c_str());
}

void CHost::SetArenaSize(u32 _size) { g_ArenaSize = _size; }
u32 CHost::GetArenaSize() { return g_ArenaSize; }

void CHost::BeginBinding() {
  VQ_ASSERT_TEXT(g_CurrentBindingHost == nullptr, "m_CurrentBindingHost == 0");
  g_CurrentBindingHost = this;
  g_BindingPushed = PushCurrent(this);
}

void CHost::EndBinding() {
  VQ_ASSERT_TEXT(g_CurrentBindingHost == this, "m_CurrentBindingHost == this");
  if (g_CurrentBindingHost != this) return;
  if (g_BindingPushed) PopCurrent();
  g_BindingPushed = false;
  g_CurrentBindingHost = nullptr;
}

CHost* CHost::GetCurrentBindingHost() { return g_CurrentBindingHost; }

void* CHost::Allocate(std::size_t _size) {
  VQ_ASSERT_TEXT(g_CurrentBindingHost != nullptr, "m_CurrentBindingHost != 0");
  CHost* host = g_CurrentBindingHost;
  if (!host) return nullptr;
  void* memory = _size <= DECLARATION_LIMIT
                     ? vq::misc::CChunkBuffer::Alloc(host->m_DeclarationMemory, u32(DECLARATION_CHUNK_SIZE), u32(_size))
                     : nullptr;
  VQ_ASSERT_TEXT(memory != nullptr, "ptr != 0");
  return memory;
}

CHost* CHost::GetCurrent() {
  VQ_ASSERT_TEXT(!g_HostStack.Empty(), "!Empty()");
  return g_HostStack.Empty() ? nullptr : g_HostStack.Top();
}

CHost* CHost::GetStateHost(lua_State* _state) {
  lua_pushlightuserdata(_state, &g_HostRegistryKey);
  lua_rawget(_state, LUA_REGISTRYINDEX);
  CHost* host = static_cast<CHost*>(lua_touserdata(_state, -1));
  lua_pop(_state, 1);
  return host;
}

CHost* CHost::HostOfState(lua_State* _state) {
  CHost* top = g_HostStack.Empty() ? nullptr : g_HostStack.Top();
  if (top && top->m_State) {
    lua_pushvalue(_state, LUA_REGISTRYINDEX);
    const bool sameState = lua_topointer(_state, -1) == top->m_Registry;
    lua_pop(_state, 1);
    if (sameState) return top;
  }
  return GetStateHost(_state);
}

static_assert(CHost::HOST_STACK_SIZE == 32 && HostStack::MaxSize == 32, "the nesting text names the limit");

bool CHost::PushCurrent(CHost* _host) { return HasRoom() && g_HostStack.Push(_host); }

void CHost::PopCurrent() { g_HostStack.Pop(); }

int CHost::GetStackDepth() { return g_HostStack.Size(); }

u64 CHost::m_BindingSerial = 1;

int CHost::OnLuaPanic(lua_State* _state) {
  const char* text = lua_tostring(_state, -1);
  std::fprintf(stderr, "PANIC: unprotected error in call to Lua API (%s)\n", text ? text : "");
  return 0;
}

void CHost::Bind(Namespace& _namespace) {
  if (!m_State) return;
  for (i::GenericClass* cls : _namespace.Classes()) BindClass(cls);
  for (i::GenericFunction* function : _namespace.Functions()) BindFunction(function);
  for (i::GenericConstant* constant : _namespace.Constants()) BindConstant(constant);
  _namespace.Clear();
}

void CHost::BindClass(i::GenericClass* _class) {
  if (!_class) return;
  if (!_class->HasTable()) {
    // A class without a Lua name is known to the layer (its objects can be pushed and
    // passed) but gets no class table.
    _class->BuildUpCastPaths(this);
    m_ClassesByType[_class->GetTypeInfo()] = _class;
    m_ClassesByName[_class->GetFullName()] = _class;
    ++m_BindingSerial;
    return;
  }
  BindClass(_class, LUA_GLOBALSINDEX, _class->GetFullName().c_str());
}

void CHost::BindFunction(i::GenericFunction* _function) {
  if (_function) BindGlobalFunction(_function, LUA_GLOBALSINDEX, _function->GetFullName().c_str());
}

void CHost::BindConstant(i::GenericConstant* _constant) {
  if (_constant) BindConstant(_constant, LUA_GLOBALSINDEX, _constant->GetFullName().c_str());
}

void CHost::Publish(int _table, const char* _name, const std::function<void(int, const char*)>& _publish) {
  if (_table < 0 && _table > LUA_REGISTRYINDEX) _table = lua_gettop(m_State) + _table + 1;
  const char* dot = std::strchr(_name, '.');
  if (!dot) {
    _publish(_table, _name);
    return;
  }
  const std::string part = FirstPart(_name, dot);
  lua_pushlstring(m_State, part.data(), part.size());
  lua_rawget(m_State, _table);
  // Only tables take declarations: any other value under a namespace's name is replaced
  // (indexing it would raise a Lua error outside any protected call and end the process).
  if (!lua_istable(m_State, -1)) {
    if (!lua_isnil(m_State, -1)) {
      VQ_LOG("lua", vq::diag::LogWarning, "binding replaces the value %s, which is not a table", part.c_str());
    }
    lua_pop(m_State, 1);
    lua_newtable(m_State);
  }
  Publish(lua_gettop(m_State), dot + 1, _publish);
  lua_pushlstring(m_State, part.data(), part.size());
  lua_insert(m_State, -2);
  lua_rawset(m_State, _table);
}

void CHost::BindClass(i::GenericClass* _class, int _table, const char* _name) {
  Publish(_table, _name, [this, _class](int _t, const char* _short) { PublishClass(_class, _t, _short); });
}

void CHost::PublishClass(i::GenericClass* _class, int _table, const char* _name) {
  _class->BuildUpCastPaths(this);
  m_ClassesByType[_class->GetTypeInfo()] = _class;
  m_ClassesByName[_class->GetFullName()] = _class;
  ++m_BindingSerial;
  lua_getfield(m_State, _table, _name);
  if (!lua_istable(m_State, -1)) {
    lua_pop(m_State, 1);
    lua_newtable(m_State);
  }
  const int classTable = lua_gettop(m_State);
  lua_pushstring(m_State, DESCRIPTION_TAG);
  lua_pushstring(m_State, _class->GetFullName().c_str());
  lua_rawset(m_State, classTable);
  if (!lua_getmetatable(m_State, classTable)) lua_newtable(m_State);
  if (_class->IsCallable()) {
    lua_pushstring(m_State, "__call");
    lua_pushlightuserdata(m_State, _class);
    lua_pushcclosure(m_State, &CHost::LuaConstructorCallProxieFunction, 1);
    lua_rawset(m_State, -3);
  }
  lua_setmetatable(m_State, classTable);
  _class->PushConstants(this, m_State);
  lua_setfield(m_State, _table, _name);
}

void CHost::BindGlobalFunction(i::GenericFunction* _function, int _table, const char* _name) {
  Publish(_table, _name, [this, _function](int _t, const char* _short) {
    const char* fullName = _function->GetFullName().c_str();
    auto found = m_Functions.find(fullName);
    if (found == m_Functions.end()) found = m_Functions.emplace(fullName, FunctionSet{this, fullName, {}}).first;
    FunctionSet& set = found->second;
    // Binding the same declarations again (a second BindVQ on one state) must not make the
    // name ambiguous: an overload whose signature the set already has is not added.
    if (!HasOverloadOfSignature(set, _function)) set.overloads.push_back(_function);
    set.direct = set.overloads.size() == 1 && !set.overloads[0]->HasPolicy() ? set.overloads[0] : nullptr;
    // Besides the name, the closure remembers this host's overload set, so a call needs no
    // look-up by name while this host is the active one. A name of one overload gets that
    // overload's own dispatcher, which reads the set directly: the set lives as long as the
    // state does when this host owns it. A second overload publishes the general one. The
    // dispatcher is the kept overload's own, whose type it casts the set's direct call to (a
    // binding again brings a declaration the set did not keep).
    const lua_CFunction single = m_OwnsState && set.overloads.size() == 1 ? set.overloads[0]->SingleDispatcher() : nullptr;
    if (single) {
      lua_pushlightuserdata(m_State, &set);
      lua_pushstring(m_State, fullName);
      lua_pushcclosure(m_State, single, 2);
    } else {
      lua_pushstring(m_State, fullName);
      lua_pushlightuserdata(m_State, this);
      lua_pushlightuserdata(m_State, &set);
      lua_pushcclosure(m_State, &i::Guarded<LuaGlobalFunctionDispatcher>, 3);
    }
    lua_setfield(m_State, _t, _short);
  });
}

bool CHost::HasOverloadOfSignature(const FunctionSet& _set, const i::GenericFunction* _function) {
  const i::String signature = _function->GetSignature(this);
  for (const i::GenericFunction* overload : _set.overloads) {
    if (overload->GetSignature(this) == signature) return true;
  }
  return false;
}

void CHost::BindConstant(i::GenericConstant* _constant, int _table, const char* _name) {
  Publish(_table, _name, [this, _constant](int _t, const char* _short) {
    lua_pushstring(m_State, _short);
    if (_constant->PushValue(m_State) != 1) {
      lua_pop(m_State, 1);
      return;
    }
    lua_rawset(m_State, _t);
  });
}

i::GenericClass* CHost::FindGenericClass(std::type_index _type) const {
  auto found = m_ClassesByType.find(_type);
  return found == m_ClassesByType.end() ? nullptr : found->second;
}

i::GenericClass* CHost::FindGenericClassByName(const char* _name) const {
  // No class has a name past the names' limit (a script's text may be that long).
  if (!_name || std::strlen(_name) > i::String::MAX_LENGTH) return nullptr;
  auto found = m_ClassesByName.find(i::String(_name));
  return found == m_ClassesByName.end() ? nullptr : found->second;
}

const CHost::FunctionSet* CHost::FindFunctionSet(const char* _fullName) const {
  auto found = m_Functions.find(_fullName ? _fullName : "");
  return found == m_Functions.end() ? nullptr : &found->second;
}

bool CHost::PushGlobalByPathInRun(lua_State* _state, const char* _path) {
  switch (m_PathPieces.Push(_state, _path)) {
    case i::PathPieces::WALK_FOUND:
      return true;
    case i::PathPieces::WALK_NOT_FOUND:
      return false;
    case i::PathPieces::WALK_NEEDS_METAMETHODS:
    case i::PathPieces::WALK_NOT_KEPT:
      break;
  }
  return PushGlobalByPathProtected(_state, _path, &m_PathPieces);
}

bool CHost::IsLuaObjectExists(const char* _path) {
  // The look-up enters the state, where a hook, a metamethod on the path or a finaliser may
  // run: this host takes an entry while there is room. At the limit it looks up without one
  // (the code it runs still finds this host, and its script calls are refused there).
  EnterScope entry(this);
  if (entry.GetOutcome() == EnterScope::Outcome::NoState) return false;
  if (!PushGlobalByPathProtected(m_State, _path)) return false;
  const bool exists = !lua_isnil(m_State, -1);
  lua_pop(m_State, 1);
  return exists;
}

void CHost::AddTemporaryObject(void* _object, Deleter _deleter) { m_Temporaries.push_back({_object, _deleter}); }

void CHost::FreeTemporaries(std::size_t _keep) {
  while (m_Temporaries.size() > _keep) {
    const TemporaryObjectRecord record = m_Temporaries.back();
    m_Temporaries.pop_back();
    record.deleter(record.object);
  }
}

namespace {
int ConstructorCall(lua_State* _state) {
  auto* cls = static_cast<i::GenericClass*>(lua_touserdata(_state, lua_upvalueindex(1)));
  CHost* host = CHost::GetCurrent(_state);
  if (!cls || !host) return 0;
  return cls->ConstructorCallDispatcher(host, _state);
}
}  // namespace

int CHost::LuaConstructorCallProxieFunction(lua_State* _state) {
  return i::Guarded<ConstructorCall>(_state);
}

bool PushGlobalByPath(lua_State* _state, const char* _path) {
  const int top = lua_gettop(_state);
  lua_pushvalue(_state, LUA_GLOBALSINDEX);
  const char* rest = _path;
  for (;;) {
    const char* dot = std::strchr(rest, '.');
    const int type = lua_type(_state, -1);
    if (type != LUA_TTABLE && type != LUA_TUSERDATA) break;
    if (type == LUA_TUSERDATA && !i::ToBlock(_state, -1)) break;
    if (!dot) {
      lua_getfield(_state, -1, rest);
      if (lua_isnil(_state, -1)) break;
      lua_replace(_state, top + 1);
      lua_settop(_state, top + 1);
      return true;
    }
    const std::string part = FirstPart(rest, dot);
    lua_getfield(_state, -1, part.c_str());
    lua_remove(_state, -2);
    rest = dot + 1;
  }
  lua_settop(_state, top);
  return false;
}

namespace i {
namespace {
// The registry key of a state's entry function of protected runs.
char g_ProtectedEntryKey;

int RunErased(lua_State* _state) {
  auto* run = static_cast<ProtectedRun*>(lua_touserdata(_state, 1));
  lua_pop(_state, 1);
  run->invoke(run->body, _state);
  return 0;
}
}  // namespace

void InstallProtectedEntry(lua_State* _state) {
  lua_pushlightuserdata(_state, &g_ProtectedEntryKey);
  lua_pushcfunction(_state, &Guarded<RunErased>);
  lua_rawset(_state, LUA_REGISTRYINDEX);
}

int RunProtectedErased(lua_State* _state, ProtectedRun& _run) {
  // Reading the registry allocates nothing; a state without the entry function (no host
  // took it) makes a closure for the run, inside the protected call.
  lua_pushlightuserdata(_state, &g_ProtectedEntryKey);
  lua_rawget(_state, LUA_REGISTRYINDEX);
  if (lua_type(_state, -1) != LUA_TFUNCTION) {
    lua_pop(_state, 1);
    return lua_cpcall(_state, &Guarded<RunErased>, &_run);
  }
  lua_pushlightuserdata(_state, &_run);
  return lua_pcall(_state, 1, 0, 0);
}
}  // namespace i

namespace {
// The registry key under which a protected look-up hands its value out of the protected call.
char g_FoundValueKey;
}  // namespace

bool PushGlobalByPathProtected(lua_State* _state, const char* _path, i::PathPieces* _keep) {
  if (!_path) return false;
  const int top = lua_gettop(_state);
  bool found = false;
  // Everything that may allocate (and so run the collector) happens inside; reading the
  // registry entry back and clearing it allocates nothing.
  auto lookUp = [&](lua_State* _inner) {
    if (!PushGlobalByPath(_inner, _path)) return;
    lua_pushlightuserdata(_inner, &g_FoundValueKey);
    lua_insert(_inner, -2);
    lua_rawset(_inner, LUA_REGISTRYINDEX);
    found = true;
    if (_keep) _keep->Keep(_inner, _path);
  };
  if (RunProtected(_state, lookUp) != 0) {
    // A metamethod on the way, or a finaliser that the look-up's allocation ran, raised:
    // reported like any script error. What was found before a finaliser raised still counts.
    if (CHost* host = CHost::GetCurrent(_state)) host->ReportTopError(_state);
  }
  lua_settop(_state, top);
  if (!found) return false;
  lua_pushlightuserdata(_state, &g_FoundValueKey);
  lua_rawget(_state, LUA_REGISTRYINDEX);
  lua_pushlightuserdata(_state, &g_FoundValueKey);
  lua_pushnil(_state);
  lua_rawset(_state, LUA_REGISTRYINDEX);
  return true;
}

}  // namespace vexbind

// Class records: adding declarations, metatables, and the field lookup of script objects.
#include "vq/lua/vexbind/impl/GenericClass.h"

#include <algorithm>
#include <cstring>

#include "vq/lua/vexbind/impl/Guard.h"
#include "vq/lua/vexbind/impl/Host.h"
#include "vq/lua/vexbind/impl/TypeName.h"

namespace vexbind::i {

namespace {
const char* const METAMETHOD_NAMES[OpCount] = {"__add", "__sub", "__mul", "__div", "__mod",      "__unm",
                                               "__eq",  "__lt",  "__le",  "__tostring", "__concat", "__call"};
const char* const METATABLE_STORE = "__VEXBIND_LUAOPERATORCLOSURESSTORAGE";
// Base adapters may form a cycle (two up-cast adapters pointing at each other); walks
// through them stop at this depth instead of recursing without end.
const int MAX_BASE_DEPTH = 32;

// The keys under which a class's metatable with finaliser keeps its twin without one and the
// metatable of the closure caches of its objects.
char g_PlainMetatableKey;
char g_CacheMetatableKey;

bool NameLess(const char* _a, const char* _b) {
  return std::strcmp(_a, _b) < 0;  // strcmp compares as unsigned char
}

int CollectObject(lua_State* _state) {
  if (CustomLuaVariable* block = ToBlock(_state, 1)) block->Collect();
  return 0;
}

// Stores the value on top into the tables at _first and _second under _name (raw), pops it.
void SetInBoth(lua_State* _state, int _first, int _second, const char* _name) {
  lua_pushstring(_state, _name);
  lua_pushvalue(_state, -2);
  lua_rawset(_state, _first);
  lua_pushstring(_state, _name);
  lua_insert(_state, -2);
  lua_rawset(_state, _second);
}
}  // namespace

const char* MetaMethodName(int _index) {
  return _index >= 0 && _index < OpCount ? METAMETHOD_NAMES[_index] : "";
}

GenericClass::GenericClass(const char* _name, lua_CFunction _collect, std::type_index _type, Lifetime _lifetime)
    : DeclaratedClass(_name),
      m_Type(_type),
      m_Collect(_collect ? _collect : &Guarded<CollectObject>),
      m_Lifetime(_lifetime) {
  if (GetShortName().empty()) SetFullName(String(TypeName(_type)));
}

bool GenericClass::AddMethod(const char* _name, GenericMethod* _method) {
  if (!_name || !_method) return false;
  auto at = std::upper_bound(m_Methods.begin(), m_Methods.end(), _name,
                             [](const char* _key, const std::pair<const char*, GenericMethod*>& _entry) {
                               return NameLess(_key, _entry.first);
                             });
  m_Methods.emplace(at, _method->GetName(), _method);
  return true;
}

bool GenericClass::AddConstructor(GenericConstructor* _constructor) {
  if (_constructor) m_Constructors.push_back(_constructor);
  return _constructor != nullptr;
}

bool GenericClass::AddMember(const char* _name, GenericMember* _member) {
  if (_name && _member) m_Members.emplace_back(_name, _member);
  return _member != nullptr;
}

bool GenericClass::AddConstant(const char* _name, GenericConstant* _constant) {
  if (_name && _constant) m_Constants.emplace_back(_name, _constant);
  return _constant != nullptr;
}

bool GenericClass::AddOperator(int _index, GenericMethod* _operator) {
  if (!_operator || _index < 0 || _index >= OpCount) return false;
  auto at = std::upper_bound(m_Operators.begin(), m_Operators.end(), _index,
                             [](int _key, const std::pair<int, GenericMethod*>& _entry) { return _key < _entry.first; });
  m_Operators.emplace(at, _index, _operator);
  return true;
}

bool GenericClass::AddBaseClass(ClassConvertAdapter* _adapter) {
  if (_adapter) m_Bases.emplace(_adapter->GetTargetTypeInfo(), _adapter);
  return _adapter != nullptr;
}

int GenericClass::FindOperator(int _index) const {
  auto at = std::lower_bound(m_Operators.begin(), m_Operators.end(), _index,
                             [](const std::pair<int, GenericMethod*>& _entry, int _key) { return _entry.first < _key; });
  return at != m_Operators.end() && at->first == _index ? int(at - m_Operators.begin()) : -1;
}

int GenericClass::FindMethod(const char* _name) const {
  auto at = std::lower_bound(m_Methods.begin(), m_Methods.end(), _name,
                             [](const std::pair<const char*, GenericMethod*>& _entry, const char* _key) {
                               return NameLess(_entry.first, _key);
                             });
  return at != m_Methods.end() && std::strcmp(at->first, _name) == 0 ? int(at - m_Methods.begin()) : -1;
}

int GenericClass::CountMethods(int _first) const {
  int count = 0;
  while (std::size_t(_first + count) < m_Methods.size() &&
         std::strcmp(m_Methods[_first + count].first, m_Methods[_first].first) == 0) {
    ++count;
  }
  return count;
}

ClassConvertAdapter* GenericClass::FindAdapter(std::type_index _type) const {
  auto found = m_Bases.find(_type);
  return found == m_Bases.end() ? nullptr : found->second;
}

void* FieldRoute::Resolve(void* _object, GenericClass*& _emptyAt) const {
  for (const Step& step : path) {
    void* next = step.adapter->UpCast(_object);
    if (!next) {
      _emptyAt = step.from;
      return nullptr;
    }
    _object = next;
  }
  return _object;
}

void GenericClass::MakeMetatables(lua_State* _state) {
  lua_getglobal(_state, METATABLE_STORE);
  if (!lua_istable(_state, -1)) {
    lua_pop(_state, 1);
    lua_newtable(_state);
    lua_pushvalue(_state, -1);
    lua_setglobal(_state, METATABLE_STORE);
  }
  const int store = lua_gettop(_state);
  // A metatable made before for this name (by an earlier record of it) is reused with its twin.
  lua_pushstring(_state, GetFullName().c_str());
  lua_rawget(_state, store);
  if (lua_istable(_state, -1)) {
    lua_pushlightuserdata(_state, &g_PlainMetatableKey);
    lua_rawget(_state, -2);
    lua_pushlightuserdata(_state, &g_CacheMetatableKey);
    lua_rawget(_state, -3);
    if (lua_istable(_state, -1) && lua_istable(_state, -2)) {
      m_MetatableRefs[CACHE] = luaL_ref(_state, LUA_REGISTRYINDEX);
      m_MetatableRefs[PLAIN] = luaL_ref(_state, LUA_REGISTRYINDEX);
      m_MetatableRefs[FINALISED] = luaL_ref(_state, LUA_REGISTRYINDEX);
      lua_settop(_state, store - 1);
      return;
    }
    lua_pop(_state, 2);
  }
  lua_pop(_state, 1);
  lua_newtable(_state);
  const int plain = lua_gettop(_state);
  lua_newtable(_state);
  const int collected = lua_gettop(_state);
  lua_pushcfunction(_state, m_Collect);
  lua_setfield(_state, collected, "__gc");
  // Both twins share every closure: Lua compares two objects with __eq, __lt and __le only
  // when their metatables hold the same function. The closures of reads keep the routes
  // that reads found, by name; those of writes the routes of writes.
  lua_newtable(_state);
  const int readRoutes = lua_gettop(_state);
  lua_pushvalue(_state, readRoutes);
  lua_pushlightuserdata(_state, this);
  lua_pushcclosure(_state, &Guarded<MetaOperatorIndex>, 2);
  SetInBoth(_state, plain, collected, "__index");
  lua_newtable(_state);
  lua_pushlightuserdata(_state, this);
  lua_pushcclosure(_state, &Guarded<MetaOperatorNewIndex>, 2);
  SetInBoth(_state, plain, collected, "__newindex");
  lua_newtable(_state);
  const int cache = lua_gettop(_state);
  lua_pushstring(_state, "__index");
  lua_pushvalue(_state, readRoutes);
  lua_pushlightuserdata(_state, this);
  lua_pushcclosure(_state, &MetaCacheIndex, 2);
  lua_rawset(_state, cache);
  for (std::size_t at = 0; at < m_Operators.size(); ++at) {
    if (at > 0 && m_Operators[at - 1].first == m_Operators[at].first) continue;
    lua_pushnumber(_state, m_Operators[at].first);
    lua_pushcclosure(_state, &Guarded<LuaOperatorCallProxieFunction>, 1);
    SetInBoth(_state, plain, collected, MetaMethodName(m_Operators[at].first));
  }
  lua_pushlightuserdata(_state, &g_PlainMetatableKey);
  lua_pushvalue(_state, plain);
  lua_rawset(_state, collected);
  lua_pushlightuserdata(_state, &g_CacheMetatableKey);
  lua_pushvalue(_state, cache);
  lua_rawset(_state, collected);
  lua_pushstring(_state, GetFullName().c_str());
  lua_pushvalue(_state, collected);
  lua_rawset(_state, store);
  m_MetatableRefs[CACHE] = luaL_ref(_state, LUA_REGISTRYINDEX);
  lua_pop(_state, 1);
  m_MetatableRefs[FINALISED] = luaL_ref(_state, LUA_REGISTRYINDEX);
  m_MetatableRefs[PLAIN] = luaL_ref(_state, LUA_REGISTRYINDEX);
  lua_settop(_state, store - 1);
}

void GenericClass::PushMetatable(lua_State* _state, int _which) {
  if (m_MetatableRefs[PLAIN] == LUA_NOREF) MakeMetatables(_state);
  lua_rawgeti(_state, LUA_REGISTRYINDEX, m_MetatableRefs[_which]);
}

void GenericClass::SetMetatable(lua_State* _state, bool _finaliser) {
  PushMetatable(_state, _finaliser ? FINALISED : PLAIN);
  if (!lua_setmetatable(_state, -2)) {
    if (CHost* host = CHost::GetCurrent(_state)) host->Error("can't set metatable!\n");
  }
}

CustomLuaVariable* GenericClass::CreateVariable(lua_State* _state, void* _object, bool _owned, bool _const) {
  void* memory = lua_newuserdata(_state, sizeof(CustomLuaVariable));
  CustomLuaVariable* block = new (memory) CustomLuaVariable(_owned, _const, this, nullptr);
  block->TakeObject(_object);
  if (_object) {
    if (m_Lifetime == Lifetime::Watched) {
      block->Watch(LifeCellOf(_object));
    } else if (m_Lifetime == Lifetime::Counted && !_owned && IsHeldByCounts(_object)) {
      block->HoldReference();
    }
  }
  const bool finaliser = block->NeedsFinaliser();
  SetMetatable(_state, finaliser);
  if (finaliser) block->SetHasFinaliser();
  return block;
}

CustomLuaVariable* GenericClass::CreateElementView(lua_State* _state, void* _object, bool _const,
                                                   vq::misc::CLifeCell* _element) {
  const boost::intrusive_ptr<vq::misc::CLifeCell> element(_element);
  void* memory = lua_newuserdata(_state, sizeof(CustomLuaVariable));
  CustomLuaVariable* block = new (memory) CustomLuaVariable(false, _const, this, nullptr);
  block->TakeObject(_object);
  if (m_Lifetime == Lifetime::Watched) {
    block->Watch(LifeCellOf(_object));
  } else if (m_Lifetime == Lifetime::Counted && IsHeldByCounts(_object)) {
    block->HoldReference();
  }
  if (!block->NeedsFinaliser()) block->WatchElement(_element);
  SetMetatable(_state, true);
  block->SetHasFinaliser();
  return block;
}

// A block that has the finaliser already (made with it, or given it before) keeps its
// metatable: setting the same one again costs a look-up and a write barrier per result.
void GenericClass::UpdateFinaliser(lua_State* _state, int _index, CustomLuaVariable* _block) {
  if (_block->HasFinaliser() || !_block->NeedsFinaliser() || _block->HasOwnMetatable()) return;
  lua_pushvalue(_state, _index);
  SetMetatable(_state, true);
  lua_pop(_state, 1);
  _block->SetHasFinaliser();
}

void GenericClass::PushConstants(CHost* _host, lua_State* _state, int _depth) {
  for (const auto& constant : m_Constants) {
    lua_pushstring(_state, constant.first);
    if (constant.second->PushValue(_state) == 1) {
      lua_rawset(_state, -3);
    } else {
      lua_pop(_state, 1);
    }
  }
  if (_depth >= MAX_BASE_DEPTH) return;
  for (const auto& base : m_Bases) {
    if (!base.second->IsInheritance()) continue;
    GenericClass* target = base.second->GetTargetGenericClass(_host);
    if (target && target != this) target->PushConstants(_host, _state, _depth + 1);
  }
}

// Methods come first, of this class and then of its bases depth-first; then members and
// constants, of this class and then of its bases. Writes reach members only.
bool GenericClass::SearchMethod(CHost* _host, const char* _name, FieldRoute& _route, int _depth) {
  const int index = FindMethod(_name);
  if (index >= 0) {
    _route.kind = FieldRoute::Method;
    _route.target = this;
    _route.first = index;
    _route.count = CountMethods(index);
    _route.name = m_Methods[std::size_t(index)].first;
    return true;
  }
  if (_depth >= MAX_BASE_DEPTH) return false;
  for (const auto& base : m_Bases) {
    GenericClass* target = base.second->GetTargetGenericClass(_host);
    if (!target) continue;
    _route.path.push_back({base.second, this});
    if (target->SearchMethod(_host, _name, _route, _depth + 1)) return true;
    _route.path.pop_back();
  }
  return false;
}

bool GenericClass::SearchValue(CHost* _host, const char* _name, bool _assign, FieldRoute& _route, int _depth) {
  for (const auto& member : m_Members) {
    if (std::strcmp(member.first, _name) == 0) {
      _route.kind = FieldRoute::Member;
      _route.target = this;
      _route.member = member.second;
      return true;
    }
  }
  if (!_assign) {
    for (const auto& constant : m_Constants) {
      if (std::strcmp(constant.first, _name) == 0) {
        _route.kind = FieldRoute::Constant;
        _route.target = this;
        _route.constant = constant.second;
        return true;
      }
    }
  }
  if (_depth >= MAX_BASE_DEPTH) return false;
  for (const auto& base : m_Bases) {
    GenericClass* target = base.second->GetTargetGenericClass(_host);
    if (!target) continue;
    _route.path.push_back({base.second, this});
    if (target->SearchValue(_host, _name, _assign, _route, _depth + 1)) return true;
    _route.path.pop_back();
  }
  return false;
}

const FieldRoute* GenericClass::FindRoute(CHost* _host, const char* _name, bool _assign) {
  auto& routes = m_Routes[_assign ? 1 : 0];
  auto found = routes.find(_name);
  if (found != routes.end()) return &found->second;
  FieldRoute route;
  route.owner = this;
  if (_assign || !SearchMethod(_host, _name, route, 0)) {
    route.path.clear();
    if (!SearchValue(_host, _name, _assign, route, 0)) return nullptr;
  }
  for (const FieldRoute::Step& step : route.path) {
    if (!step.adapter->IsInheritance()) route.throughHolder = true;
  }
  const auto inserted = routes.emplace(_name, std::move(route)).first;
  FieldRoute& stored = inserted->second;
  if (stored.kind == FieldRoute::Method) {
    GenericMethod* single = stored.count == 1 ? stored.target->m_Methods[std::size_t(stored.first)].second : nullptr;
    stored.call = single ? single->SingleDispatcher() : nullptr;
    if (!stored.call) stored.call = &Guarded<LuaMethodCallProxieFunction>;
    if (stored.call != &Guarded<LuaMethodCallProxieFunction> && stored.path.empty() && !single->HasPolicy() &&
        !single->IsSelf()) {
      stored.direct = single;
    }
  } else {
    stored.name = inserted->first.c_str();
  }
  return &stored;
}

int GenericClass::CallRoute(CHost* _host, lua_State* _state, CustomLuaVariable* _object, const FieldRoute& _route) const {
  const auto& methods = _route.target->m_Methods;
  return MethodCallDispatcher(_host, _state, _object, _route.name, &methods[std::size_t(_route.first)], _route.count);
}

namespace {

const int OBJECT_INDEX = 1;
const int KEY_INDEX = 2;

const FieldRoute* SearchRoute(lua_State* _state, CHost*& _host, GenericClass* _class, const char* _key, bool _assign,
                              bool _const);

// The route of the key at KEY_INDEX. The class keeps the routes of recent keys by the key
// text's address, which the common read finds inline; SearchRoute does the rest.
inline const FieldRoute* LookUpRoute(lua_State* _state, CHost*& _host, CustomLuaVariable* _block, bool _assign) {
  GenericClass* cls = _block->GetClass();
  const char* key = lua_type(_state, KEY_INDEX) == LUA_TSTRING ? lua_tostring(_state, KEY_INDEX) : nullptr;
  if (key) {
    if (const FieldRoute* cached = cls->CachedRoute(key, _assign)) return cached;
  }
  return SearchRoute(_state, _host, cls, key, _assign, _block->IsConst());
}

// The route that an earlier lookup left in the routes table of the metatable (upvalue 1,
// filled for the class of upvalue 2); else it is searched and kept. A key that the table
// holds stays alive, so its text's address finds the route again. May leave one value on the
// stack.
const FieldRoute* SearchRoute(lua_State* _state, CHost*& _host, GenericClass* _class, const char* _key, bool _assign,
                              bool _const) {
  lua_pushvalue(_state, KEY_INDEX);
  lua_rawget(_state, lua_upvalueindex(1));
  auto* route = static_cast<const FieldRoute*>(lua_touserdata(_state, -1));
  if (route && route->owner == _class) {
    _class->CacheRoute(_key, route, _assign);
    return route;
  }
  _host = CHost::GetCurrent(_state);
  if (!_host) return nullptr;
  if (!_key) {
    _host->Error(_assign ? "MetaOperatorNewIndex: panic - currently supports only string indexes.\n"
                         : "MetaOperatorIndex: panic - currently supports only string indexes.\n");
    return nullptr;
  }
  if (_assign && _const) {
    _host->Error("MetaOperatorNewIndex: can't assign a value to a member '%s' of a const object.\n", _key);
    return nullptr;
  }
  route = _class->FindRoute(_host, _key, _assign);
  if (!route) {
    _host->Error("MetaOperatorIndex: error - unknown symbol %s.\n", _key);
    return nullptr;
  }
  if (lua_touserdata(_state, lua_upvalueindex(2)) == _class) {
    lua_pushvalue(_state, KEY_INDEX);
    lua_pushlightuserdata(_state, const_cast<FieldRoute*>(route));
    lua_rawset(_state, lua_upvalueindex(1));
    _class->CacheRoute(_key, route, _assign);
  }
  return route;
}

// Resolves the object of a member route and hands it to _act as a view; a route through an
// empty holder is reported. Returns _act's result, or 0.
template <class Act>
int WithRouteObject(lua_State* _state, CHost* _host, CustomLuaVariable* _block, const FieldRoute& _route, Act _act) {
  if (_route.path.empty()) return _act(_block);
  if (!_block->GetObject()) {
    CustomLuaView view = CustomLuaVariable::View(_block, _route.target, nullptr);
    return _act(&view);
  }
  GenericClass* emptyAt = nullptr;
  void* object = _route.Resolve(_block->GetObject(), emptyAt);
  if (!object) {
    if (!_host) _host = CHost::GetCurrent(_state);
    if (_host) {
      _host->Error("MetaOperatorIndex: error - can't reach %s through the empty %s.\n", lua_tostring(_state, KEY_INDEX),
                   emptyAt->GetFullName().c_str());
    }
    return 0;
  }
  CustomLuaView view = CustomLuaVariable::View(_block, _route.target, object, _route.throughHolder);
  return _act(&view);
}

// A read answers one value: a member whose value could not be pushed answers nil.
inline int OneAnswer(lua_State* _state, int _pushed) {
  if (_pushed == 1) return 1;
  if (_pushed > 1) {
    lua_pop(_state, _pushed - 1);
  } else {
    lua_pushnil(_state);
  }
  return 1;
}

int PushFieldValue(lua_State* _state, CHost* _host, CustomLuaVariable* _block, const FieldRoute& _route) {
  if (_route.kind == FieldRoute::Constant) {
    if (_route.constant->PushValue(_state) != 1) lua_pushnil(_state);
    return 1;
  }
  const int pushed = ReportingExceptions(
      _state,
      [&] {
        return WithRouteObject(_state, _host, _block, _route, [&](CustomLuaVariable* _object) {
          return _route.member->PerformIndexOperator(_state, _object);
        });
      },
      [&] { return MemberName(_route.target, lua_tostring(_state, KEY_INDEX)); });
  return OneAnswer(_state, pushed);
}

// An object whose methods are looked up again and again gets a metatable of its own: a copy
// of its class's whose __index is a table of the closures made for it, so later reads of
// those names find them without a call. Reads that miss the table go to MetaCacheIndex.
// Pushes the table; false (nothing pushed) when the object has no metatable to copy.
bool MakeClosureCache(lua_State* _state, CustomLuaVariable* _block) {
  if (!lua_getmetatable(_state, OBJECT_INDEX)) return false;
  const int shared = lua_gettop(_state);
  lua_createtable(_state, 1, 4);
  const int cache = lua_gettop(_state);
  lua_pushvalue(_state, OBJECT_INDEX);
  lua_rawseti(_state, cache, 1);
  _block->GetClass()->PushMetatable(_state, GenericClass::CACHE);
  lua_setmetatable(_state, cache);
  lua_createtable(_state, 0, 8);
  const int own = lua_gettop(_state);
  lua_pushnil(_state);
  while (lua_next(_state, shared)) {
    lua_pushvalue(_state, -2);
    lua_insert(_state, -2);
    lua_rawset(_state, own);
  }
  lua_pushstring(_state, "__index");
  lua_pushvalue(_state, cache);
  lua_rawset(_state, own);
  lua_setmetatable(_state, OBJECT_INDEX);
  lua_remove(_state, shared);
  _block->SetHasOwnMetatable();
  return true;
}

// Pushes the object's closure cache when it has one or gets one now; false when not.
bool PushClosureCache(lua_State* _state, CustomLuaVariable* _block) {
  if (_block->HasOwnMetatable()) {
    if (!lua_getmetatable(_state, OBJECT_INDEX)) return false;
    lua_pushstring(_state, "__index");
    lua_rawget(_state, -2);
    lua_remove(_state, -2);
    if (lua_istable(_state, -1)) return true;
    lua_pop(_state, 1);
    return false;
  }
  return _block->CountMethodLookup() && MakeClosureCache(_state, _block);
}

// The closure of a method holds the script object and the route, and finds the object
// again at each call: a holder may hold another object by then, or none. It is kept in the
// object's closure cache when there is one.
int PushMethodClosure(lua_State* _state, CHost* _host, CustomLuaVariable* _block, const FieldRoute& _route) {
  if (!_route.path.empty() && _block->GetObject()) {
    GenericClass* emptyAt = nullptr;
    if (!_route.Resolve(_block->GetObject(), emptyAt)) {
      if (!_host) _host = CHost::GetCurrent(_state);
      if (_host) {
        _host->Error("MetaOperatorIndex: error - can't reach %s through the empty %s.\n", _route.name,
                     emptyAt->GetFullName().c_str());
      }
      return 0;
    }
  }
  lua_pushvalue(_state, OBJECT_INDEX);
  lua_pushlightuserdata(_state, const_cast<FieldRoute*>(&_route));
  lua_pushcclosure(_state, _route.call, 2);
  const int closure = lua_gettop(_state);
  if (PushClosureCache(_state, _block)) {
    lua_pushvalue(_state, KEY_INDEX);
    lua_pushvalue(_state, closure);
    lua_rawset(_state, -3);
    lua_settop(_state, closure);
  }
  return 1;
}

// Out of line and cold: the report is rare, and inlined it would cost every member read.
[[gnu::noinline, gnu::cold]] void ReportCollected(lua_State* _state, CHost* _host, CustomLuaVariable* _block,
                                                  const char* _access) {
  if (!_host) _host = CHost::GetCurrent(_state);
  if (_host) {
    _host->Error("%s %s: its %s object was collected.\n", _access, lua_tostring(_state, KEY_INDEX),
                 _block->GetClass()->GetFullName().c_str());
  }
}

// A value whose finaliser the script called itself holds no object: a member read or write
// through it is reported as a method call on it is (_access: "MetaOperatorIndex: error - can't
// read" or the like), and does nothing. True when it was reported.
inline bool ReportedCollected(lua_State* _state, CHost* _host, CustomLuaVariable* _block, const char* _access) {
  if (__builtin_expect(_block->GetObject() != nullptr, 1)) return false;
  ReportCollected(_state, _host, _block, _access);
  return true;
}

const char* const READ_COLLECTED = "MetaOperatorIndex: error - can't read";
const char* const WRITE_COLLECTED = "MetaOperatorNewIndex: error - can't assign";

}  // namespace

// __index of script objects: upvalue 1 is the routes table of the metatable, upvalue 2 the
// class it was made for.
int MetaOperatorIndex(lua_State* _state) {
  CustomLuaVariable* block = ToBlock(_state, OBJECT_INDEX);
  if (!block) return 0;
  CHost* host = nullptr;
  const FieldRoute* route = LookUpRoute(_state, host, block, false);
  if (!route) return 0;
  if (route->kind == FieldRoute::Method) return PushMethodClosure(_state, host, block, *route);
  if (route->kind == FieldRoute::Member) {
    CheckNotGone(_state, block);
    if (ReportedCollected(_state, host, block, READ_COLLECTED)) return 0;
  }
  return PushFieldValue(_state, host, block, *route);
}

// __index of an object's closure cache (see MakeClosureCache), for the names it does not
// hold yet: the cache at 1 with the object as its entry 1, the key at 2. The read goes on
// as one on the object. Upvalues as for MetaOperatorIndex.
int MetaCacheIndex(lua_State* _state) {
  // Lua calls it with a cache and a key; a script that reached the function may pass anything
  // (a missing key reads as nil). Values after the key (a script's extra arguments) stay where
  // they are: the read uses 1 and 2 only and pushes its result on top. Guarded in place, as
  // the dispatchers are: the common read pays no call for it.
  try {
    if (!lua_istable(_state, OBJECT_INDEX)) return 0;
    lua_rawgeti(_state, OBJECT_INDEX, 1);
    CustomLuaVariable* block = ToBlock(_state, -1);
    if (!block) return 0;
    // The common miss, a member read whose route the class keeps, needs the object only as
    // its block; anything else goes on as a read on the object itself. The member is read
    // here rather than through PushFieldValue's general path (routes through bases, constants),
    // which costs the common read 3 % more instructions (6 % when forced inline).
    const char* key = lua_type(_state, KEY_INDEX) == LUA_TSTRING ? lua_tostring(_state, KEY_INDEX) : nullptr;
    const FieldRoute* route = key ? block->GetClass()->CachedRoute(key, false) : nullptr;
    if (route && route->kind == FieldRoute::Member && route->path.empty()) {
      CheckNotGone(_state, block);
      if (ReportedCollected(_state, nullptr, block, READ_COLLECTED)) return 0;
      // A value that points into the object (a member view) keeps the object's script value
      // alive, which it finds where a read on the object has it: in the cache's place.
      if (route->member->PointsIntoObject()) lua_replace(_state, OBJECT_INDEX);
      return OneAnswer(_state, ReportingExceptions(
                                   _state, [&] { return route->member->PerformIndexOperator(_state, block); },
                                   [&] { return MemberName(route->target, key); }));
    }
    lua_replace(_state, OBJECT_INDEX);
    return MetaOperatorIndex(_state);
  } catch (...) {
    return ReportCurrentException(_state, "native exception");
  }
}

// __newindex of script objects (upvalues as for __index, with the routes of writes).
int MetaOperatorNewIndex(lua_State* _state) {
  CustomLuaVariable* block = ToBlock(_state, OBJECT_INDEX);
  if (!block) return 0;
  const int value = 3;
  lua_settop(_state, value);
  CHost* host = nullptr;
  const FieldRoute* route = LookUpRoute(_state, host, block, true);
  if (!route) return 0;
  lua_settop(_state, value);
  CheckNotGone(_state, block);
  if (ReportedCollected(_state, host, block, WRITE_COLLECTED)) return 0;
  if (block->IsConst()) {
    if (!host) host = CHost::GetCurrent(_state);
    if (host) {
      host->Error("MetaOperatorNewIndex: can't assign a value to a member '%s' of a const object.\n",
                  lua_tostring(_state, KEY_INDEX));
    }
    return 0;
  }
  ReportingExceptions(
      _state,
      [&] {
        return WithRouteObject(_state, host, block, *route, [&](CustomLuaVariable* _object) {
          return route->member->PerformNewIndexOperator(_state, _object, value);
        });
      },
      [&] { return MemberName(route->target, lua_tostring(_state, KEY_INDEX)); });
  return 0;
}

int LuaMethodCallProxieFunction(lua_State* _state) {
  CHost* host = CHost::GetCurrent(_state);
  if (!host) return 0;
  // Both upvalues were made with the closure (PushMethodClosure).
  auto* block = static_cast<CustomLuaVariable*>(lua_touserdata(_state, lua_upvalueindex(1)));
  const auto* route = static_cast<const FieldRoute*>(lua_touserdata(_state, lua_upvalueindex(2)));
  if (!block || !route || route->owner != block->GetClass()) {
    host->Error("GenericClass::LuaMethodCallProxieFunction: panic - can't find GenericMethod %s!\n", "?");
    return 0;
  }
  CheckNotGone(_state, block);
  void* object = block->GetObject();
  if (!object) {
    host->Error("GenericClass::LuaMethodCallProxieFunction: error - can't call %s: its %s object was collected.\n",
                route->name, block->GetClass()->GetFullName().c_str());
    return 0;
  }
  if (route->path.empty()) return route->target->CallRoute(host, _state, block, *route);
  GenericClass* emptyAt = nullptr;
  object = route->Resolve(object, emptyAt);
  if (!object) {
    host->Error("GenericClass::LuaMethodCallProxieFunction: error - can't call %s through the empty %s.\n", route->name,
                emptyAt->GetFullName().c_str());
    return 0;
  }
  CustomLuaView view = CustomLuaVariable::View(block, route->target, object, route->throughHolder);
  return route->target->CallRoute(host, _state, &view, *route);
}

int LuaOperatorCallProxieFunction(lua_State* _state) {
  CHost* host = CHost::GetCurrent(_state);
  if (!host) return 0;
  const int index = int(lua_tonumber(_state, lua_upvalueindex(1)));
  CustomLuaVariable* target = nullptr;
  for (int argument = 1; argument <= 2 && !target; ++argument) {
    CustomLuaVariable* block = ToBlock(_state, argument);
    if (block && block->GetClass()->FindOperator(index) >= 0) target = block;
  }
  if (!target) {
    host->Error("GenericClass::LuaOperatorCallProxieFunction: panic - can't find a variable to call operator "
                "handler for '%s'",
                MetaMethodName(index));
    return 0;
  }
  CheckNotGone(_state, target);
  if (index == OpUnm && lua_gettop(_state) > 1) lua_settop(_state, lua_gettop(_state) - 1);
  GenericClass* cls = target->GetClass();
  const auto& operators = cls->Operators();
  const int first = cls->FindOperator(index);
  int count = 0;
  while (std::size_t(first + count) < operators.size() && operators[first + count].first == index) ++count;
  return GenericClass::MethodCallDispatcher(host, _state, target, MetaMethodName(index), &operators[first], count);
}

}  // namespace vexbind::i

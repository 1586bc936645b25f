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

bool NameLess(const char* _a, const char* _b) {
  return std::strcmp(_a, _b) < 0;  // strcmp compares as unsigned char
}

int CollectObject(lua_State* _state) {
  if (lua_type(_state, 1) == LUA_TUSERDATA && lua_objlen(_state, 1) == sizeof(CustomLuaVariable)) {
    static_cast<CustomLuaVariable*>(lua_touserdata(_state, 1))->Collect();
  }
  return 0;
}
}  // namespace

const char* MetaMethodName(int _index) {
  return _index >= 0 && _index < OpCount ? METAMETHOD_NAMES[_index] : "";
}

GenericClass::GenericClass(const char* _name, lua_CFunction _collect, std::type_index _type)
    : DeclaratedClass(_name), m_Type(_type), m_Collect(_collect ? _collect : &Guarded<CollectObject>) {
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

int GenericClass::SetMetatable(lua_State* _state) {
  if (m_MetatableRef == LUA_NOREF) {
    lua_getglobal(_state, METATABLE_STORE);
    if (!lua_istable(_state, -1)) {
      lua_pop(_state, 1);
      lua_newtable(_state);
      lua_pushvalue(_state, -1);
      lua_setglobal(_state, METATABLE_STORE);
    }
    lua_getfield(_state, -1, GetFullName().c_str());
    if (!lua_istable(_state, -1)) {
      lua_pop(_state, 1);
      lua_newtable(_state);
      TagMetatable(_state);
      lua_pushstring(_state, "__gc");
      lua_pushcfunction(_state, m_Collect);
      lua_rawset(_state, -3);
      lua_pushstring(_state, "__index");
      lua_pushcfunction(_state, &Guarded<MetaOperatorIndex>);
      lua_rawset(_state, -3);
      lua_pushstring(_state, "__newindex");
      lua_pushcfunction(_state, &Guarded<MetaOperatorNewIndex>);
      lua_rawset(_state, -3);
      for (std::size_t at = 0; at < m_Operators.size(); ++at) {
        if (at > 0 && m_Operators[at - 1].first == m_Operators[at].first) continue;
        lua_pushstring(_state, MetaMethodName(m_Operators[at].first));
        lua_pushnumber(_state, m_Operators[at].first);
        lua_pushcclosure(_state, &Guarded<LuaOperatorCallProxieFunction>, 1);
        lua_rawset(_state, -3);
      }
      lua_pushvalue(_state, -1);
      lua_setfield(_state, -3, GetFullName().c_str());
    }
    lua_remove(_state, -2);
    m_MetatableRef = luaL_ref(_state, LUA_REGISTRYINDEX);
  }
  lua_rawgeti(_state, LUA_REGISTRYINDEX, m_MetatableRef);
  if (!lua_setmetatable(_state, -2)) {
    if (CHost* host = CHost::GetCurrent(_state)) host->Error("can't set metatable!\n");
  }
  return 1;
}

CustomLuaVariable* GenericClass::CreateOwnedVariable(lua_State* _state) {
  void* memory = lua_newuserdata(_state, sizeof(CustomLuaVariable));
  CustomLuaVariable* block = new (memory) CustomLuaVariable(true, false, this, nullptr);
  SetMetatable(_state);
  return block;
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

namespace {
struct MethodHit {
  GenericClass* cls = nullptr;
  void* object = nullptr;
  int index = -1;
};

MethodHit FindMethodThroughBases(CHost* _host, GenericClass* _class, void* _object, const char* _key, int _depth) {
  MethodHit hit;
  const int index = _class->FindMethod(_key);
  if (index >= 0) {
    hit.cls = _class;
    hit.object = _object;
    hit.index = index;
    return hit;
  }
  if (_depth >= MAX_BASE_DEPTH) return hit;
  for (const auto& base : _class->Bases()) {
    GenericClass* target = base.second->GetTargetGenericClass(_host);
    if (!target) continue;
    hit = FindMethodThroughBases(_host, target, base.second->UpCast(_object), _key, _depth + 1);
    if (hit.cls) return hit;
  }
  return hit;
}
}  // namespace

bool GenericClass::PushField(CHost* _host, lua_State* _state, int _objectIndex, CustomLuaVariable* _view,
                             const char* _key, int _depth) {
  if (_depth == 0) {
    MethodHit hit = FindMethodThroughBases(_host, this, _view->GetObject(), _key, 0);
    if (hit.cls) {
      // The closure holds the script object itself, so the object lives as long as the
      // closure does, and it holds its own view of the object (class and converted pointer).
      lua_pushvalue(_state, _objectIndex);
      lua_pushlightuserdata(_state, hit.cls);
      lua_pushlightuserdata(_state, hit.object);
      lua_pushinteger(_state, hit.index);
      lua_pushinteger(_state, hit.cls->CountMethods(hit.index));
      lua_pushcclosure(_state, &Guarded<LuaMethodCallProxieFunction>, 5);
      PushObjectTable(_state, _objectIndex, true);
      lua_pushstring(_state, _key);
      lua_pushvalue(_state, -3);
      lua_rawset(_state, -3);
      lua_pop(_state, 1);
      return true;
    }
  }
  for (const auto& member : m_Members) {
    if (std::strcmp(member.first, _key) == 0) {
      const int pushed = member.second->PerformIndexOperator(_state, _view);
      // A member whose value could not be pushed still answers the read (with nil).
      if (pushed == 0) lua_pushnil(_state);
      if (pushed > 1) lua_pop(_state, pushed - 1);
      return true;
    }
  }
  for (const auto& constant : m_Constants) {
    if (std::strcmp(constant.first, _key) == 0) {
      if (constant.second->PushValue(_state) != 1) lua_pushnil(_state);
      return true;
    }
  }
  if (_depth >= MAX_BASE_DEPTH) return false;
  for (const auto& base : m_Bases) {
    GenericClass* target = base.second->GetTargetGenericClass(_host);
    if (!target) continue;
    CustomLuaVariable view = CustomLuaVariable::View(_view, target, base.second->UpCast(_view->GetObject()));
    if (target->PushField(_host, _state, _objectIndex, &view, _key, _depth + 1)) return true;
  }
  return false;
}

int GenericClass::AssignField(CHost* _host, lua_State* _state, CustomLuaVariable* _view, const char* _key, int _depth) {
  for (const auto& member : m_Members) {
    if (std::strcmp(member.first, _key) == 0) {
      member.second->PerformNewIndexOperator(_state, _view, lua_gettop(_state));
      return 0;
    }
  }
  if (_depth >= MAX_BASE_DEPTH) return -1;
  for (const auto& base : m_Bases) {
    GenericClass* target = base.second->GetTargetGenericClass(_host);
    if (!target) continue;
    CustomLuaVariable view = CustomLuaVariable::View(_view, target, base.second->UpCast(_view->GetObject()));
    if (target->AssignField(_host, _state, &view, _key, _depth + 1) >= 0) return 0;
  }
  return -1;
}

int MetaOperatorIndex(lua_State* _state) {
  CHost* host = CHost::GetCurrent(_state);
  if (!host) return 0;
  if (lua_type(_state, 2) != LUA_TSTRING) {
    host->Error("MetaOperatorIndex: panic - currently supports only string indexes.\n");
    return 0;
  }
  CustomLuaVariable* block = ToBlock(_state, 1);
  if (!block) return 0;
  // A method closure made before for this object and name is reused.
  if (PushObjectTable(_state, 1, false)) {
    lua_pushvalue(_state, 2);
    lua_rawget(_state, -2);
    if (lua_isfunction(_state, -1)) return 1;
    lua_pop(_state, 2);
  }
  const char* key = lua_tostring(_state, 2);
  if (block->GetClass()->PushField(host, _state, 1, block, key, 0)) return 1;
  host->Error("MetaOperatorIndex: error - unknown symbol %s.\n", key);
  return 0;
}

int MetaOperatorNewIndex(lua_State* _state) {
  CHost* host = CHost::GetCurrent(_state);
  if (!host) return 0;
  if (lua_type(_state, 2) != LUA_TSTRING) {
    host->Error("MetaOperatorNewIndex: panic - currently supports only string indexes.\n");
    return 0;
  }
  CustomLuaVariable* block = ToBlock(_state, 1);
  if (!block) return 0;
  const char* key = lua_tostring(_state, 2);
  if (block->IsConst()) {
    host->Error("MetaOperatorNewIndex: can't assign a value to a member '%s' of a const object.\n", key);
    return 0;
  }
  lua_settop(_state, 3);
  if (block->GetClass()->AssignField(host, _state, block, key, 0) < 0) {
    host->Error("MetaOperatorIndex: error - unknown symbol %s.\n", key);
  }
  return 0;
}

int LuaMethodCallProxieFunction(lua_State* _state) {
  CHost* host = CHost::GetCurrent(_state);
  if (!host) return 0;
  auto* block = static_cast<CustomLuaVariable*>(lua_touserdata(_state, lua_upvalueindex(1)));
  auto* cls = static_cast<GenericClass*>(lua_touserdata(_state, lua_upvalueindex(2)));
  void* object = lua_touserdata(_state, lua_upvalueindex(3));
  const int index = int(lua_tointeger(_state, lua_upvalueindex(4)));
  const auto& methods = cls->GetMethods();
  if (index < 0 || std::size_t(index) >= methods.size() ||
      std::size_t(index + lua_tointeger(_state, lua_upvalueindex(5))) > methods.size()) {
    host->Error("GenericClass::LuaMethodCallProxieFunction: panic - can't find GenericMethod %s!\n", "?");
    return 0;
  }
  const char* name = methods[index].first;
  const int count = int(lua_tointeger(_state, lua_upvalueindex(5)));
  if (cls == block->GetClass() && object == block->GetObject()) {
    return GenericClass::MethodCallDispatcher(host, _state, block, name, &methods[index], count);
  }
  CustomLuaVariable view = CustomLuaVariable::View(block, cls, object);
  return GenericClass::MethodCallDispatcher(host, _state, &view, name, &methods[index], count);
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
  if (index == OpUnm && lua_gettop(_state) > 1) lua_settop(_state, lua_gettop(_state) - 1);
  GenericClass* cls = target->GetClass();
  const auto& operators = cls->Operators();
  const int first = cls->FindOperator(index);
  int count = 0;
  while (std::size_t(first + count) < operators.size() && operators[first + count].first == index) ++count;
  return GenericClass::MethodCallDispatcher(host, _state, target, MetaMethodName(index), &operators[first], count);
}

}  // namespace vexbind::i

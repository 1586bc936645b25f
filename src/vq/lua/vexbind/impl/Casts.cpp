// Base classes, conversions and the casts that scripts ask for.
#include "vq/lua/vexbind/impl/GenericClass.h"
#include "vq/lua/vexbind/impl/Host.h"
#include "vq/lua/vexbind/impl/TypeName.h"

namespace vexbind::i {

namespace {
// A class table passed as the cast target carries its class name under this field.
const char* const DESCRIPTION_TAG = "__VEXBIND_LUANAMESPACEDESCRIPTIONTAG";
// Bounds both the hop loop of CastTo and the recursion of ConvertToDepth through bases, so a cycle
// among base records ends in nullptr instead of running forever.
const int MAX_CONVERT_DEPTH = 32;

// The target class name of __cast and __cast_unsafe: a name, or a class table.
bool TargetName(lua_State* _state, std::string& _name) {
  // A number is accepted too and read as its string form.
  if (lua_type(_state, 2) == LUA_TSTRING || lua_type(_state, 2) == LUA_TNUMBER) {
    _name = lua_tostring(_state, 2);
    return true;
  }
  // A table without a string under the tag yields false, as does any other argument type.
  if (lua_istable(_state, 2)) {
    lua_getfield(_state, 2, DESCRIPTION_TAG);
    const bool found = lua_type(_state, -1) == LUA_TSTRING;
    if (found) _name = lua_tostring(_state, -1);
    lua_pop(_state, 1);
    return found;
  }
  return false;
}

// The converted object of the script value _source (at stack index 1): a value that counts or
// watches the object on its own, or else a view that lives no longer than _source.
void PushConverted(lua_State* _state, GenericClass* _class, void* _object, CustomLuaVariable* _source) {
  // A result that needs no finaliser neither counts nor watches its object, so it is tied to
  // _source to live no longer than it.
  CustomLuaVariable* result = _class->CreateVariable(_state, _object, false, _source->IsConst());
  if (!result->NeedsFinaliser()) KeepOwnerAlive(_state, -1, _source, false);
}

// Converts the script value at 1 to the class named by 2 and pushes it, or nil when there is no
// conversion.
int PushCast(lua_State* _state, CHost* _host, CustomLuaVariable* _block, GenericClass* _target) {
  // Raises for a watched object that is already gone, before its pointer is handed to ConvertTo.
  CheckNotGone(_state, _block);
  void* converted = _block->GetClass()->ConvertTo(_host, _target->GetTypeInfo(), _block->GetObject());
  // No conversion is not an error: the script gets nil and can test for it.
  if (!converted) {
    lua_pushnil(_state);
    return 1;
  }
  PushConverted(_state, _target, converted, _block);
  return 1;
}
}  // namespace

// The lookup result is cached; on failure it is reported and nullptr returned, and since the cache
// stays empty the next call searches again.
GenericClass* ClassUpCastConvertAdapter::GetTargetGenericClass(CHost* _host) {
  if (m_TargetClass) return m_TargetClass;
  m_TargetClass = _host->FindGenericClass(m_Target);
  if (!m_TargetClass) {
    _host->Error("ClassUpCastConvertAdapter::GetTargetGenericClass: panic - can't find generic class for %s!\n",
                 TypeName(m_Target));
  }
  return m_TargetClass;
}

// Maps each reachable base type to a chain of classes ending with this one; a direct base B gives
// {this}, and B's own entry for A, {B}, gives {B, this}. Only bases whose maps are already built
// contribute indirect entries, so bases must be built before the classes that derive from them.
void GenericClass::BuildUpCastPaths(CHost* _host) {
  m_UpCastPaths.clear();
  for (const auto& base : m_Bases) m_UpCastPaths[base.first] = {this};
  for (const auto& base : m_Bases) {
    GenericClass* target = base.second->GetTargetGenericClass(_host);
    if (!target || target == this) continue;
    for (const auto& path : target->m_UpCastPaths) {
      auto own = m_UpCastPaths.find(path.first);
      // An entry leading back to this class's own type is skipped, so a cycle cannot record a path
      // to itself.
      if (path.first == m_Type) continue;
      // Only a shorter chain replaces one already stored: a direct base held as {this} (size 1) is
      // not replaced by a route through B of size 2.
      if (own == m_UpCastPaths.end() || path.second.size() + 1 < own->second.size()) {
        std::vector<GenericClass*> longer = path.second;
        longer.push_back(this);
        m_UpCastPaths[path.first] = longer;
      }
    }
  }
}

bool GenericClass::IsConvertibleTo(std::type_index _type) const {
  return _type == m_Type || m_UpCastPaths.count(_type) != 0;
}

// Walks one hop per pass: a chain of size 1 means _type is a direct base, reached by its own
// adapter; otherwise the element before the last names the next class up, and the walk continues
// from that class's record.
void* GenericClass::CastTo(CHost* _host, std::type_index _type, void* _object) {
  GenericClass* current = this;
  for (int depth = 0; depth < MAX_CONVERT_DEPTH && _object; ++depth) {
    if (_type == current->m_Type) return _object;
    auto path = current->m_UpCastPaths.find(_type);
    if (path == current->m_UpCastPaths.end() || path->second.empty()) return nullptr;
    if (path->second.size() == 1) {
      ClassConvertAdapter* adapter = current->FindAdapter(_type);
      return adapter ? adapter->UpCast(_object) : nullptr;
    }
    // For the chain {B, this}, the second-to-last element is B, the base this object is cast to
    // next.
    GenericClass* next = path->second[path->second.size() - 2];
    ClassConvertAdapter* adapter = current->FindAdapter(next->m_Type);
    if (!adapter) return nullptr;
    _object = adapter->UpCast(_object);
    current = adapter->GetTargetGenericClass(_host);
    if (!current) return nullptr;
  }
  return nullptr;
}

void* GenericClass::ConvertTo(CHost* _host, std::type_index _type, void* _object) {
  return ConvertToDepth(_host, _type, _object, 0);
}

// Tries, in order, the same type, an upcast along recorded chains, a downcast when the target
// derives from this class, and finally a recursive attempt from each base after upcasting to it.
void* GenericClass::ConvertToDepth(CHost* _host, std::type_index _type, void* _object, int _depth) {
  if (!_object || _depth >= MAX_CONVERT_DEPTH) return nullptr;
  if (_type == m_Type) return _object;
  if (IsConvertibleTo(_type)) return CastTo(_host, _type, _object);
  GenericClass* target = _host->FindGenericClass(_type);
  if (target && target->IsConvertibleTo(m_Type)) {
    // The key is present here: IsConvertibleTo found it in the map, because the equal-type case
    // already returned, so operator[] inserts nothing.
    const std::vector<GenericClass*>& path = target->m_UpCastPaths[m_Type];
    std::type_index currentType = m_Type;
    void* pointer = _object;
    // Steps down from this class: for target T deriving B deriving this class, the chain {B, T}
    // downcasts first to B, then to T, and each step needs an inheritance adapter.
    for (GenericClass* entry : path) {
      ClassConvertAdapter* adapter = entry->FindAdapter(currentType);
      if (!adapter || !adapter->CanDownCast()) return nullptr;
      pointer = adapter->DownCast(pointer);
      if (!pointer) return nullptr;
      currentType = entry->m_Type;
    }
    return currentType == _type ? pointer : nullptr;
  }
  // Falls back to conversions reachable only from a base, one level deeper per recursion.
  for (const auto& base : m_Bases) {
    GenericClass* baseClass = _host->FindGenericClass(base.first);
    if (!baseClass || baseClass == this) continue;
    void* converted = baseClass->ConvertToDepth(_host, _type, base.second->UpCast(_object), _depth + 1);
    if (converted) return converted;
  }
  return nullptr;
}

bool GenericClass::CanConstructObjectFrom(CHost* _host, lua_State* _state, int _index) {
  for (GenericConstructor* constructor : m_Constructors) {
    if (constructor->CanConvertImplicitly(_host, _state, _index)) return true;
  }
  return false;
}

// Picks the first constructor that CanConvertImplicitly accepts, the same order
// CanConstructObjectFrom checks, so a true answer there means one is found here.
void* GenericClass::ConstructObjectFrom(CHost* _host, lua_State* _state, int _index) {
  for (GenericConstructor* constructor : m_Constructors) {
    if (constructor->CanConvertImplicitly(_host, _state, _index)) return constructor->Construct(_host, _state, _index, true);
  }
  _host->Error("GenericClass::ConstructObjectFrom: panic - can't find constructor to impicity create object '%s'",
               GetFullName().c_str());
  return nullptr;
}

// Takes the script object at 1 and a class name or class table at 2; on bad arguments it reports
// through host->Error and returns no results.
int LuaCast(lua_State* _state) {
  CHost* host = CHost::GetCurrent(_state);
  if (!host) return 0;
  CustomLuaVariable* block = lua_gettop(_state) >= 2 ? ToBlock(_state, 1) : nullptr;
  if (!block) {
    host->Error("LuaCast: missings parameters");
    return 0;
  }
  std::string name;
  if (!TargetName(_state, name)) {
    host->Error("LuaCast: can't retreive target type name");
    return 0;
  }
  GenericClass* target = host->FindGenericClassByName(name.c_str());
  if (!target) {
    host->Error("LuaCast: can't target generic class for %s", name.c_str());
    return 0;
  }
  return PushCast(_state, host, block, target);
}

int LuaCastUnsafe(lua_State* _state) {
  CHost* host = CHost::GetCurrent(_state);
  if (!host) return 0;
  // A light userdata carries no block or class record, so it is never converted: it passes the
  // argument check and then gets nil.
  const bool light = lua_type(_state, 1) == LUA_TLIGHTUSERDATA;
  CustomLuaVariable* block = lua_gettop(_state) >= 2 && !light ? ToBlock(_state, 1) : nullptr;
  if (lua_gettop(_state) < 2 || (!light && !block)) {
    host->Error("LuaCastUnsafe: missings parameters");
    return 0;
  }
  std::string name;
  if (!TargetName(_state, name)) {
    host->Error("LuaCastUnsafe: can't retreive target type name");
    return 0;
  }
  GenericClass* target = host->FindGenericClassByName(name.c_str());
  // Taken as it stands, an object of one class (or a raw pointer) would let a script call the
  // methods of another on it: the cast converts as __cast does, and is nil where no conversion
  // exists.
  if (!target || light) {
    lua_pushnil(_state);
    return 1;
  }
  return PushCast(_state, host, block, target);
}

}  // namespace vexbind::i

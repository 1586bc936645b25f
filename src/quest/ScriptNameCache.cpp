#include "quest/ScriptNameCache.h"

#include <array>
#include <map>

#include "quest/BaseSceneObject.h"

namespace qe {

namespace {

using NamesT = std::array<std::string, CBaseSceneObject::ScriptSlots>;

// Objects that outlive the cache (held by other globals destroyed after it at exit) find it
// gone instead of touching a destroyed map; a bool needs no destruction.
bool g_CacheDestroyed = false;

struct CScriptNameCache {
  ~CScriptNameCache() { g_CacheDestroyed = true; }
  std::map<const CBaseSceneObject*, NamesT> Names;
};

CScriptNameCache g_ScriptNameCache;

bool IsSlot(int _slot) { return _slot >= 0 && _slot < CBaseSceneObject::ScriptSlots; }

}  // namespace

const std::string& FindScriptName(const CBaseSceneObject* _object, int _slot) {
  static const std::string s_None;
  if (g_CacheDestroyed || !IsSlot(_slot)) return s_None;
  const auto found = g_ScriptNameCache.Names.find(_object);
  return found == g_ScriptNameCache.Names.end() ? s_None : found->second[static_cast<std::size_t>(_slot)];
}

void StoreScriptName(const CBaseSceneObject* _object, int _slot, const std::string& _name) {
  if (g_CacheDestroyed || !IsSlot(_slot)) return;
  g_ScriptNameCache.Names[_object][static_cast<std::size_t>(_slot)] = _name;
}

void ForgetScriptNames(const CBaseSceneObject* _object) {
  if (!g_CacheDestroyed) g_ScriptNameCache.Names.erase(_object);
}

void ClearScriptNames() {
  if (!g_CacheDestroyed) g_ScriptNameCache.Names.clear();
}

std::size_t GetScriptNameCount() { return g_CacheDestroyed ? 0 : g_ScriptNameCache.Names.size(); }

}  // namespace qe

#include "quest/LevelLua.h"

#include "vq/diag/Log.h"
#include "vq/lua/Lua.h"
#include "vq/lua/LuaWeakRef.h"

namespace qe {

vq::lua::CLua* GetLevelLua() {
  // Callers run every frame (mouse moves, hooks): one line per absence, not per call.
  static bool s_ReportedMissing = false;
  // Looked up by name again only once the state found last is gone: a live state keeps its
  // name until it is destroyed.
  static vq::lua::CLuaWeakRef s_Found;
  vq::lua::CLua* lua = s_Found.Get();
  if (!lua) {
    s_Found = vq::lua::CLuaWeakRef::ByName(LevelLuaName);
    lua = s_Found.Get();
  }
  if (lua) {
    s_ReportedMissing = false;
  } else if (!s_ReportedMissing) {
    s_ReportedMissing = true;
    VQ_LOG("quest", vq::diag::LogError, "Lua state %s not found, its scripts are skipped", LevelLuaName);
  }
  return lua;
}

}  // namespace qe

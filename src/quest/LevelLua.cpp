#include "quest/LevelLua.h"

#include "vq/diag/Log.h"
#include "vq/lua/Lua.h"

namespace qe {

vq::lua::CLua* GetLevelLua() {
  // Callers run every frame (mouse moves, hooks): one line per absence, not per call.
  static bool s_ReportedMissing = false;
  vq::lua::CLua* lua = vq::lua::CLua::GetLua(LevelLuaName);
  if (lua) {
    s_ReportedMissing = false;
  } else if (!s_ReportedMissing) {
    s_ReportedMissing = true;
    VQ_LOG("quest", vq::diag::LogError, "Lua state %s not found, its scripts are skipped", LevelLuaName);
  }
  return lua;
}

}  // namespace qe

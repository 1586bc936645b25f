// The scripts' level state, where scene and level scripts run and the quest's hooks are
// called. It is looked up by name at every call: the scripts create it when a level starts.
#pragma once

namespace vq::lua {
class CLua;
}

namespace qe {

constexpr const char* LevelLuaName = "qe_level";

// The state, or null when the scripts have not created it; a missing state is logged once on
// "quest" until it exists again, and the caller skips its Lua calls.
vq::lua::CLua* GetLevelLua();

}  // namespace qe

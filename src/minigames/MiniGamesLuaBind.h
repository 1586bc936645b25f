// The mini-games for scripts: the table kminigames with the mini-game widget, its holder and
// g_MainLua, the level state at the moment of binding.
#pragma once

namespace vexbind {
class CHost;
}

namespace kminigames {

// Declares and binds kminigames on _host; no other binding may be open on any host.
void BindMiniGames(vexbind::CHost& _host);

}  // namespace kminigames

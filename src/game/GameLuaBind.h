// Publishes the game to Lua: under the table "k47" the options, the records, the
// achievements, the font viewer, the profiles and the game's helper functions, and the global
// "__QEBindGame" with which scripts give further states the profiles, the difficulty
// constants and helpers.
#pragma once

namespace vexbind {
class CHost;
}
namespace vq::lua {
class CLua;
}

namespace k47 {

// The main state's registration; begins and ends its own binding.
void BindGame(vexbind::CHost& _host);
// What "__QEBindGame" publishes into another state: the options' constants but none of
// their methods.
void BindGameToState(vq::lua::CLua& _lua);

}  // namespace k47

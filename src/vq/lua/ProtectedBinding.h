// Binding into a state on a script's request: vq.lua.BindVQ, the game's __QEBindGame and
// qe.StartLevel bind into a state other than the caller's, where no protected call of the
// script's stands.
#pragma once

namespace vq::lua {

class CLua;

// Runs _bind on _lua inside a protected call of _lua's state, so that an arena too full for
// the bindings (or a finaliser that raises while they allocate) is the calling script's error
// instead of Lua's panic, which ends the process. On failure the host stack and the current
// binding host are set back, the state keeps what was bound before, and a std::runtime_error
// names what could not be bound (_what, "the engine" say). A call nested past the host
// stack's limit binds nothing and throws that limit's text.
void BindProtected(CLua& _lua, const char* _what, void (*_bind)(CLua&));

}  // namespace vq::lua

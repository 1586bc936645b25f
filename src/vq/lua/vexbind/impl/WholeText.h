// The text of a Lua string handed to the engine as a parameter. The engine's texts end at their
// first zero byte, so a Lua string holding one would reach it cut there and name something other
// than what the script gave (the file before the zero, or a shorter id): such a text is refused
// as a whole, with a Lua error, before the engine sees it.
#pragma once
#include <string_view>

#include "vq/lua/LuaApi.h"

namespace vexbind::i {

// The string at _index (which is a string), with the zero byte Lua keeps after it; throws
// std::invalid_argument when it holds one before that.
std::string_view WholeText(lua_State* _state, int _index);

}  // namespace vexbind::i

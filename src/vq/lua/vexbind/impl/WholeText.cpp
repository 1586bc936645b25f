/*
 * Reads a Lua string's bytes with their length and throws std::invalid_argument for one that holds
 * a zero byte, naming the zero's one-based position.
 */
#include "vq/lua/vexbind/impl/WholeText.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace vexbind::i {

namespace {
[[noreturn]] void RefuseZeroByte(std::size_t _at, std::size_t _length) {
  throw std::invalid_argument("a text holding a zero byte (byte " + std::to_string(_at + 1) + " of " +
                              std::to_string(_length) + ") is refused: the engine would read it cut there");
}
}  // namespace

std::string_view WholeText(lua_State* _state, int _index) {
  std::size_t length = 0;
  const char* text = lua_tolstring(_state, _index, &length);
  // memchr scans only the counted bytes, never the terminator Lua keeps after them: "ab\0c" has
  // length 4 and its zero at offset 2, reported as byte 3 of 4.
  if (const void* zero = std::memchr(text, 0, length)) RefuseZeroByte(static_cast<const char*>(zero) - text, length);
  return std::string_view(text, length);
}

}  // namespace vexbind::i

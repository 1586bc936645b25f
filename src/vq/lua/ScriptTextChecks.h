// Texts that script bindings hand to engine members which need one: nil raises a Lua error
// naming the parameter instead of reaching the engine as a null pointer, and a text too long
// for the fixed-capacity string it becomes is refused.
#pragma once
#include <stdexcept>
#include <string>

namespace vq::lua {

template <class Ch>
const Ch* RequireText(const Ch* _text, const char* _what) {
  if (!_text) throw std::invalid_argument(std::string(_what) + " is nil");
  return _text;
}

// A text for one of the engine's fixed-capacity strings (ids and names): one that does not fit
// is refused rather than cut, since its start alone would name something else (another id, a
// shorter path).
inline void RequireFits(std::size_t _length, std::size_t _capacity) {
  if (_length + 1 > _capacity)
    throw std::length_error("a text of " + std::to_string(_length) + " characters does not fit in " +
                            std::to_string(_capacity - 1));
}

}  // namespace vq::lua

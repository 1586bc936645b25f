// Texts that script bindings hand to engine members which need one: nil raises a Lua error
// naming the parameter instead of reaching the engine as a null pointer.
#pragma once
#include <stdexcept>
#include <string>

namespace vq::lua {

template <class Ch>
const Ch* RequireText(const Ch* _text, const char* _what) {
  if (!_text) throw std::invalid_argument(std::string(_what) + " is nil");
  return _text;
}

}  // namespace vq::lua

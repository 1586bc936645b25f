// Character classes used by text layout. They come from fixed tables so that layout never
// depends on the locale of the environment the game runs in.
#pragma once

namespace vq::graphics {

// White space that separates words: the Unicode White_Space characters except the no-break
// spaces (U+00A0, U+2007, U+202F), which exist precisely to keep words together.
constexpr bool IsTextSpace(char16_t _c) {
  if (_c == u' ' || (_c >= 0x09 && _c <= 0x0D)) return true;
  if (_c < 0x85) return false;
  return _c == 0x85 || _c == 0x1680 || (_c >= 0x2000 && _c <= 0x2006) ||
         (_c >= 0x2008 && _c <= 0x200A) || _c == 0x2028 || _c == 0x2029 || _c == 0x205F ||
         _c == 0x3000;
}

}  // namespace vq::graphics

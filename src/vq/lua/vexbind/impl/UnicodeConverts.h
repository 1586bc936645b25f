// Text conversions between Lua's byte strings (UTF-8) and the engine's wide text (UTF-16).
#pragma once

namespace vexbind {

// The results live in rings of reused slots: a text stays valid until RING_SIZE further
// conversions of the same direction were made. Texts of any length convert whole.
const int CONVERSION_RING_SIZE = 16;

const char16_t* MultiByteToWide(const char* _text);
const char* WideToMultiByte(const char16_t* _text);

}  // namespace vexbind

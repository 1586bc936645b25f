// Conversion rings (see UnicodeConverts.h). Sixteen slots rather than eight, and no length
// limit: a call with nine wide-text arguments must not overwrite its first argument, and a
// long text must not leave a slot without a terminator.
#include "vq/lua/vexbind/impl/UnicodeConverts.h"

#include <string>

#include "vq/misc/Utf.h"

namespace vexbind {

namespace {
std::u16string g_WideRing[CONVERSION_RING_SIZE];
std::string g_NarrowRing[CONVERSION_RING_SIZE];
int g_WideNext = 0;
int g_NarrowNext = 0;
}  // namespace

const char16_t* MultiByteToWide(const char* _text) {
  std::u16string& slot = g_WideRing[g_WideNext];
  g_WideNext = (g_WideNext + 1) % CONVERSION_RING_SIZE;
  slot = vq::misc::Utf8ToUtf16(_text ? _text : "");
  return slot.c_str();
}

const char* WideToMultiByte(const char16_t* _text) {
  if (!_text) return nullptr;
  std::string& slot = g_NarrowRing[g_NarrowNext];
  g_NarrowNext = (g_NarrowNext + 1) % CONVERSION_RING_SIZE;
  slot = vq::misc::Utf16ToUtf8(_text);
  return slot.c_str();
}

}  // namespace vexbind

// UTF-8 <-> UTF-16 conversion at the edges of the engine (files, logs, scripts).
// Wide text inside the engine is UTF-16 in char16_t units.
#pragma once
#include <string>
#include <string_view>

namespace vq::misc {

// Malformed input never stops a conversion: each bad sequence or lone surrogate becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view _text);
std::string Utf16ToUtf8(std::u16string_view _text);

// Length of a zero-terminated wide text.
std::size_t WideLength(const char16_t* _text);

}  // namespace vq::misc

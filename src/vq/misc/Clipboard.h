// The system clipboard as wide (UTF-16) text.
#pragma once
#include <string>

namespace vq::misc {

// Empties _text first; false when the clipboard holds no text or cannot be reached.
bool ReadWindowsClipboardAsText(std::u16string& _text);
bool WriteWindowsClipboardAsText(const std::u16string& _text);

}  // namespace vq::misc

/*
 * Turns either kind of factory key into UTF-8 text for the unknown-name log line.
 */
#include "vq/gui/Factory.h"

#include "vq/misc/Utf.h"

namespace vq::gui {

std::string FactoryKeyText(const String<char, 88>& _key) { return _key.c_str(); }
std::string FactoryKeyText(const std::u16string& _key) { return misc::Utf16ToUtf8(_key); }

}  // namespace vq::gui

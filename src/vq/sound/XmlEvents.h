// A small event reader for the sound declaration document: start tags with their
// attributes, and end tags. It follows the engine's XML conventions (a declaration is
// required, names are letters, digits and '_', the five named references are decoded) and
// stops at the end of the input on any unterminated construct.
#pragma once
#include <functional>
#include <string>

#include "vq/misc/Types.h"

namespace vq::sound {

struct XmlEventHandlers {
  std::function<void(const std::string& _element)> onElement;
  std::function<void(const std::string& _name, const std::string& _value)> onAttribute;
  std::function<void(const std::string& _element)> onElementEnd;
};

// 1 when the document was read (possibly cut short by a malformed tag), 0 without a
// declaration that names xml.
int ReadXmlEvents(const u8* _data, u32 _size, const XmlEventHandlers& _handlers);

}  // namespace vq::sound

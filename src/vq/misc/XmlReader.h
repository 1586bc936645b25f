// Event-driven reader for the XML the engine and its tools write: it builds no tree and
// hands names, values and texts out as slices of the input, so callers copy what they keep.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vq::misc {

struct XmlSlice {
  const char* data;
  std::size_t size;
};

// One open element. The user words belong to the callbacks (the settings loader keeps
// the element's group and a remembered name in them).
struct XmlElementInfo {
  const char* name;
  std::size_t nameLength;
  std::uintptr_t user[3];
  const char* text;  // null once the element has a child element
  std::size_t textLength;
};

constexpr int kXmlMaxDepth = 64;
constexpr std::size_t kXmlMaxDeclaration = 255;

using XmlOnElement = void (*)(void* _user, XmlElementInfo* _stack, int _depth);
using XmlOnAttribute = void (*)(void* _user, XmlElementInfo* _stack, int _depth, XmlSlice _name,
                                XmlSlice _value, bool _utf8);
using XmlOnAttributesEnd = void (*)(void* _user, XmlElementInfo* _stack, int _depth);
using XmlOnElementEnd = void (*)(void* _user, XmlElementInfo* _stack, int _depth);
// The text is the `text` slice of the record at _depth. A text that held references is a
// decoded copy followed by a zero byte, and its length counts that byte.
using XmlOnText = void (*)(void* _user, XmlElementInfo* _stack, int _depth, bool _utf8);

// 1 when the document was read (a malformed part ends the reading early and what was
// reported so far is the document), 0 when the declaration is missing or is not XML.
// Documents nested deeper than kXmlMaxDepth end the reading at that element.
int ParseXml(const void* _data, std::size_t _size, void* _user, XmlOnElement _onElement,
             XmlOnAttribute _onAttribute, XmlOnAttributesEnd _onAttributesEnd,
             XmlOnElementEnd _onElementEnd, XmlOnText _onText);

}  // namespace vq::misc

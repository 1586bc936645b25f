// Event-driven reader for the XML the engine and its tools write: it builds no tree and
// hands names, values and texts out as slices of the input, so callers copy what they keep.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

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

// Why a document was not read and where the reading stopped (1-based line), for the
// caller's log line; the reason is null when the document was read.
struct XmlFault {
  const char* reason = nullptr;
  std::size_t line = 0;
  // For a document of another kind: the root element it has, and the one its format names.
  std::string root;
  const char* expectedRoot = nullptr;
};

// The names a format gives its root element, the usual one first, ending with a null.
using XmlRootNames = const char* const*;

// 1 when the document was read whole, 0 when it was not: the declaration is missing or
// names an encoding other than UTF-8 or ISO-8859-1, or the document is damaged (it ends
// before its root element closes, a tag or comment is not closed, a start tag is malformed,
// or elements nest deeper than kXmlMaxDepth). With _roots, a well-formed document of another
// kind (a root element of another name) is not read either: it fails at that element, before
// any callback for it. The callbacks received before a damage stay received; callers drop
// them. Values and texts of an ISO-8859-1 document are handed out converted to UTF-8 (the
// utf8 argument is then true).
int ParseXml(const void* _data, std::size_t _size, void* _user, XmlOnElement _onElement,
             XmlOnAttribute _onAttribute, XmlOnAttributesEnd _onAttributesEnd,
             XmlOnElementEnd _onElementEnd, XmlOnText _onText, XmlFault* _fault = nullptr,
             XmlRootNames _roots = nullptr);

// "<file> is damaged at line <n>: <reason>" (or, for a document of another kind, "<file> is
// not of its kind: ..."), the one line every reader of a file logs for a document that was
// not read.
std::string DescribeXmlFault(const std::string& _file, const XmlFault& _fault);

}  // namespace vq::misc

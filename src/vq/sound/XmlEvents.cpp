/*
 * Walks a byte buffer once and reports start tags, attributes and end tags to the handlers in
 * XmlEventHandlers, without checking that the structure is well formed. It first requires the text
 * up to the first '>' to mention xml. After that, each '<' starts a close tag, a comment, or an
 * element whose name and quoted attributes are read in order. Open element names are kept on a
 * stack, so a close tag reports the innermost one, while a self-closing element gets its end event
 * at once.
 */
#include "vq/sound/XmlEvents.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace vq::sound {

namespace {

// Opening a 65th nested element stops the read before its event.
constexpr u32 kMaxDepth = 64;
// Only the first 255 characters, up to and including the first '>', are searched for xml.
constexpr u32 kMaxDeclaration = 255;

bool IsNameChar(u8 _c) {
  return (_c >= 'a' && _c <= 'z') || (_c >= 'A' && _c <= 'Z') || (_c >= '0' && _c <= '9') ||
         _c == '_';
}

// Decoding is a single pass, so "&amp;lt;" becomes "&lt;" and is not decoded again. Numeric
// references stay as written.
std::string Decode(const char* _p, std::size_t _n) {
  static const struct {
    const char* ref;
    char ch;
  } refs[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
  std::string out;
  out.reserve(_n);
  for (std::size_t i = 0; i < _n;) {
    bool done = false;
    if (_p[i] == '&') {
      for (const auto& r : refs) {
        const std::size_t len = std::strlen(r.ref);
        if (i + len <= _n && std::memcmp(_p + i, r.ref, len) == 0) {
          out += r.ch;
          i += len;
          done = true;
          break;
        }
      }
    }
    if (!done) out += _p[i++];  // anything else, a malformed reference too, is kept as is
  }
  return out;
}

}  // namespace

int ReadXmlEvents(const u8* _data, u32 _size, const XmlEventHandlers& _handlers) {
  const char* p = reinterpret_cast<const char*>(_data);
  const char* const end = p + (_data ? _size : 0);
  const char* close = static_cast<const char*>(std::memchr(p, '>', end - p));
  if (!close) return 0;
  const std::string declaration(p, std::min<std::size_t>(close - p + 1, kMaxDeclaration));
  if (declaration.find("xml") == std::string::npos) return 0;
  p = close + 1;

  std::vector<std::string> open;
  for (;;) {
    p = static_cast<const char*>(std::memchr(p, '<', end - p));
    // Running out of '<' ends the read with 1 even when elements are still open.
    if (!p) return 1;
    ++p;
    // The close tag's name is not read. Any named close tag pops and reports the innermost open
    // element, while "</>" or a close tag with nothing open is skipped.
    if (p < end && *p == '/') {
      const char* gt = static_cast<const char*>(std::memchr(p, '>', end - p));
      if (!gt) return 1;
      const bool named = gt > p + 1;
      p = gt + 1;
      if (!named || open.empty()) continue;
      const std::string name = std::move(open.back());
      open.pop_back();
      if (_handlers.onElementEnd) _handlers.onElementEnd(name);
      continue;
    }
    if (end - p >= 3 && std::memcmp(p, "!--", 3) == 0) {
      const char* q = p + 3;
      for (; q + 3 <= end && std::memcmp(q, "-->", 3) != 0; ++q) {
      }
      // An unterminated comment ends the read with 1.
      if (q + 3 > end) return 1;
      p = q + 3;
      continue;
    }
    while (p < end && !IsNameChar(static_cast<u8>(*p))) ++p;
    const char* nameBegin = p;
    while (p < end && IsNameChar(static_cast<u8>(*p))) ++p;
    // Characters between '<' and the name are skipped, so "<?x" reads as element x. A '<' with no
    // name after it ends the read.
    if (p == nameBegin) return 1;
    const std::string element(nameBegin, p);
    if (open.size() >= kMaxDepth) return 1;
    if (_handlers.onElement) _handlers.onElement(element);
    for (;;) {
      while (p < end && !IsNameChar(static_cast<u8>(*p)) && *p != '/' && *p != '>') ++p;
      if (p >= end) return 1;
      if (*p == '/' || *p == '>') break;
      const char* attrBegin = p;
      while (p < end && IsNameChar(static_cast<u8>(*p))) ++p;
      const std::string name(attrBegin, p);
      while (p < end && *p != '"' && *p != '\'') ++p;
      if (p >= end) return 1;
      // A value may use either quote and ends at the next quote of the same kind, so 'a"b' gives
      // a"b. The characters between name and quote, such as '=', are not checked.
      const char quote = *p++;
      const char* value = p;
      p = static_cast<const char*>(std::memchr(p, quote, end - p));
      if (!p) return 1;
      if (_handlers.onAttribute) _handlers.onAttribute(name, Decode(value, p - value));
      ++p;
    }
    // Self-closing elements report their end at once and never enter the stack.
    if (*p == '/') {
      if (_handlers.onElementEnd) _handlers.onElementEnd(element);
      ++p;
      if (p >= end || *p != '>') return 1;
      ++p;
      continue;
    }
    ++p;  // '>'
    open.push_back(element);
  }
}

}  // namespace vq::sound

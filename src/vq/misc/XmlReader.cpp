#include "vq/misc/XmlReader.h"

#include <cstring>
#include <memory>
#include <string_view>

namespace vq::misc {
namespace {

struct CharClasses {
  bool name[256];
  constexpr CharClasses() : name() {
    for (int c = 0; c < 256; ++c) {
      name[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                c == '_';
    }
  }
};
constexpr CharClasses kClasses;

inline bool IsName(char _c) { return kClasses.name[static_cast<unsigned char>(_c)]; }

// Length of the UTF-8 sequence led by _lead, as the reader steps over it.
inline std::size_t SequenceLength(char _lead) {
  const unsigned char c = static_cast<unsigned char>(_lead);
  if (c >= 0xC2 && c <= 0xDF) return 2;
  if (c >= 0xE0 && c <= 0xEF) return 3;
  if (c >= 0xF0 && c <= 0xF4) return 4;
  return 1;
}

int HexDigit(char _c) {
  if (_c >= '0' && _c <= '9') return _c - '0';
  if (_c >= 'A' && _c <= 'F') return _c - 'A' + 10;
  if (_c >= 'a' && _c <= 'f') return _c - 'a' + 10;
  return -1;
}

// The one work buffer of a parse for decoded values and texts; it only grows.
class CScratch {
 public:
  char* Reserve(std::size_t _needed) {
    if (_needed > m_Capacity) {
      const std::size_t capacity = _needed > 128 ? _needed : 128;
      m_Data.reset(new char[capacity]);  // nothing in it outlives the value being decoded
      m_Capacity = capacity;
    }
    return m_Data.get();
  }

 private:
  std::unique_ptr<char[]> m_Data;
  std::size_t m_Capacity = 0;
};

// Decodes the references of [_begin, _end) into _out (which holds at least _end - _begin
// bytes, since decoding never grows a text); returns the decoded length. A reference
// that is neither named nor a well-formed "&#x" one is copied as it stands.
std::size_t Decode(const char* _begin, const char* _end, bool _utf8, char* _out) {
  struct Named {
    std::string_view text;
    char value;
  };
  static constexpr Named kNamed[] = {
      {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
  char* out = _out;
  const char* p = _begin;
  while (p < _end) {
    if (*p == '&') {
      const std::size_t left = static_cast<std::size_t>(_end - p);
      bool done = false;
      for (const Named& named : kNamed) {
        if (left >= named.text.size() && std::memcmp(p, named.text.data(), named.text.size()) == 0) {
          *out++ = named.value;
          p += named.text.size();
          done = true;
          break;
        }
      }
      if (done) continue;
      if (left >= 5 && p[1] == '#' && p[2] == 'x' && HexDigit(p[3]) >= 0) {
        if (p[4] == ';') {
          *out++ = static_cast<char>(HexDigit(p[3]));
          p += 5;
          continue;
        }
        if (left >= 6 && HexDigit(p[4]) >= 0 && p[5] == ';') {
          *out++ = static_cast<char>(HexDigit(p[3]) * 16 + HexDigit(p[4]));
          p += 6;
          continue;
        }
      }
      *out++ = *p++;
      continue;
    }
    std::size_t n = _utf8 ? SequenceLength(*p) : 1;
    if (n > static_cast<std::size_t>(_end - p)) n = static_cast<std::size_t>(_end - p);
    std::memcpy(out, p, n);
    out += n;
    p += n;
  }
  return static_cast<std::size_t>(out - _out);
}

class CParser {
 public:
  CParser(const char* _data, std::size_t _size) : m_Begin(_data), m_End(_data + _size) {}

  void* user = nullptr;
  XmlOnElement onElement = nullptr;
  XmlOnAttribute onAttribute = nullptr;
  XmlOnAttributesEnd onAttributesEnd = nullptr;
  XmlOnElementEnd onElementEnd = nullptr;
  XmlOnText onText = nullptr;

  int Run() {
    const char* declEnd = Find(m_Begin, '>');
    if (!declEnd) return 0;
    const std::size_t declLength = static_cast<std::size_t>(declEnd - m_Begin) + 1;
    if (declLength > kXmlMaxDeclaration) return 0;
    const std::string_view decl(m_Begin, declLength);
    if (decl.find("xml") == std::string_view::npos) return 0;
    m_Utf8 = decl.find("utf-8") != std::string_view::npos ||
             decl.find("UTF-8") != std::string_view::npos;

    const char* p = declEnd + 1;
    while (true) {
      p = Find(p, '<');
      if (!p) return 1;
      if (p + 1 < m_End && p[1] == '/') {
        p = CloseTag(p + 2);
      } else {
        p = StartTag(p);
      }
      if (!p) return 1;
    }
  }

 private:
  const char* Find(const char* _from, char _c) const {
    if (_from >= m_End) return nullptr;
    return static_cast<const char*>(std::memchr(_from, _c, static_cast<std::size_t>(m_End - _from)));
  }

  // Returns where to continue, or null when the parse ends here.
  const char* StartTag(const char* _lt) {
    if (m_Depth > 0) m_Stack[m_Depth - 1].text = nullptr;
    const char* p = _lt + 1;
    if (m_End - _lt >= 4 && std::memcmp(_lt, "<!--", 4) == 0) {
      const std::string_view rest(_lt + 4, static_cast<std::size_t>(m_End - _lt - 4));
      const std::size_t close = rest.find("-->");
      if (close == std::string_view::npos) return nullptr;
      return _lt + 4 + close + 3;
    }
    while (p < m_End && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')) ++p;
    while (p < m_End && !IsName(*p)) ++p;
    const char* name = p;
    while (p < m_End && IsName(*p)) ++p;
    if (p >= m_End) return nullptr;
    if (m_Depth >= kXmlMaxDepth) return nullptr;

    XmlElementInfo& record = m_Stack[m_Depth];
    record = XmlElementInfo{name, static_cast<std::size_t>(p - name), {0, 0, 0}, nullptr, 0};
    if (onElement) onElement(user, m_Stack, m_Depth);

    while (true) {
      while (p < m_End && !IsName(*p) && *p != '/' && *p != '>') ++p;
      if (p >= m_End) return nullptr;
      if (*p == '/' || *p == '>') break;
      const char* attrName = p;
      while (p < m_End && IsName(*p)) ++p;
      const XmlSlice nameSlice{attrName, static_cast<std::size_t>(p - attrName)};
      while (p < m_End && *p != '"' && *p != '\'') ++p;
      if (p >= m_End) return nullptr;
      const char quote = *p++;
      const char* value = p;
      bool hasReference = false;
      while (p < m_End && *p != quote) {
        if (*p == '&') hasReference = true;
        const std::size_t step = m_Utf8 ? SequenceLength(*p) : 1;
        p += step < static_cast<std::size_t>(m_End - p) ? step : static_cast<std::size_t>(m_End - p);
      }
      if (p >= m_End) return nullptr;
      XmlSlice valueSlice{value, static_cast<std::size_t>(p - value)};
      ++p;
      if (hasReference) {
        char* out = m_Scratch.Reserve(valueSlice.size);
        if (!out) return nullptr;
        valueSlice.size = Decode(value, value + valueSlice.size, m_Utf8, out);
        valueSlice.data = out;
      }
      if (onAttribute) onAttribute(user, m_Stack, m_Depth, nameSlice, valueSlice, m_Utf8);
    }
    if (onAttributesEnd) onAttributesEnd(user, m_Stack, m_Depth);

    if (*p == '/') {
      if (p + 1 >= m_End || p[1] != '>') return nullptr;
      if (onElementEnd) onElementEnd(user, m_Stack, m_Depth);
      return p + 2;
    }
    record.text = p + 1;
    record.textLength = 0;
    ++m_Depth;
    if (m_Depth < kXmlMaxDepth) m_Stack[m_Depth].text = nullptr;
    return p + 1;
  }

  const char* CloseTag(const char* _afterSlash) {
    const char* lt = _afterSlash - 2;
    const char* p = _afterSlash;
    while (p < m_End && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')) ++p;
    const bool emptyName = !(p < m_End && IsName(*p));
    const char* gt = Find(p, '>');
    if (emptyName || m_Depth == 0) return gt ? gt + 1 : nullptr;

    --m_Depth;
    XmlElementInfo& record = m_Stack[m_Depth];
    if (record.text) {
      record.textLength = static_cast<std::size_t>(lt - record.text);
      if (onText) ReportText(record);
    }
    if (onElementEnd) onElementEnd(user, m_Stack, m_Depth);
    return gt ? gt + 1 : nullptr;
  }

  void ReportText(XmlElementInfo& _record) {
    const char* text = _record.text;
    const std::size_t length = _record.textLength;
    if (!std::memchr(text, '&', length)) {
      onText(user, m_Stack, m_Depth, m_Utf8);
      return;
    }
    char* out = m_Scratch.Reserve(length + 1);
    if (!out) return;
    const std::size_t decoded = Decode(text, text + length, m_Utf8, out);
    out[decoded] = '\0';
    _record.text = out;
    _record.textLength = decoded + 1;
    onText(user, m_Stack, m_Depth, m_Utf8);
    _record.text = text;
    _record.textLength = length;
  }

  const char* m_Begin;
  const char* m_End;
  bool m_Utf8 = false;
  int m_Depth = 0;
  XmlElementInfo m_Stack[kXmlMaxDepth];
  CScratch m_Scratch;
};

}  // namespace

int ParseXml(const void* _data, std::size_t _size, void* _user, XmlOnElement _onElement,
             XmlOnAttribute _onAttribute, XmlOnAttributesEnd _onAttributesEnd,
             XmlOnElementEnd _onElementEnd, XmlOnText _onText) {
  if (!_data || _size == 0) return 0;
  CParser parser(static_cast<const char*>(_data), _size);
  parser.user = _user;
  parser.onElement = _onElement;
  parser.onAttribute = _onAttribute;
  parser.onAttributesEnd = _onAttributesEnd;
  parser.onElementEnd = _onElementEnd;
  parser.onText = _onText;
  return parser.Run();
}

}  // namespace vq::misc

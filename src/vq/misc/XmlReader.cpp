/*
 * Reads an XML document in one forward pass over the input, building no tree. Run checks the
 * declaration and its encoding, then jumps from each '<' to the next, passing start tags and
 * comments to StartTag and close tags to CloseTag. Open elements live in a fixed stack of
 * kXmlMaxDepth records, which every callback receives along with the current depth. Values and
 * texts that need decoding go into one reused scratch buffer, so each is valid only during its
 * callback. Any failure records a reason and a line in the fault and stops the pass.
 */
#include "vq/misc/XmlReader.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

#include "vq/misc/Format.h"

namespace vq::misc {
namespace {

// Built at compile time: only ASCII letters, digits and underscore are name bytes, so a hyphen,
// dot or colon ends a name ("xml:lang" reads as the attribute "xml").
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

// The cast keeps bytes above 0x7F inside the 256-entry table instead of giving a negative index.
inline bool IsName(char _c) { return kClasses.name[static_cast<unsigned char>(_c)]; }

// Reasons a document is not read.
constexpr const char* kEmpty = "the file is empty";
constexpr const char* kNoDeclaration = "no XML declaration";
constexpr const char* kForeignEncoding = "the declared encoding is neither UTF-8 nor ISO-8859-1";
constexpr const char* kNoRoot = "the document has no root element";
constexpr const char* kCutInElement = "the document ends before its root element closes";
constexpr const char* kCutInTag = "the document ends inside a tag";
constexpr const char* kOpenComment = "a comment is not closed";
constexpr const char* kOpenValue = "an attribute value is not closed";
constexpr const char* kMalformedTag = "a start tag is malformed";
constexpr const char* kTooDeep = "elements nest deeper than 64 levels";
constexpr const char* kOtherKind = "the root element is not the one the file's format names";

// Only _a is folded to lower case, so _b must already be lower case, as both callers' literals
// are; "UTF-8" matches "utf-8".
bool EqualsIgnoringCase(std::string_view _a, std::string_view _b) {
  if (_a.size() != _b.size()) return false;
  for (std::size_t i = 0; i < _a.size(); ++i) {
    const char a = _a[i] >= 'A' && _a[i] <= 'Z' ? char(_a[i] - 'A' + 'a') : _a[i];
    if (a != _b[i]) return false;
  }
  return true;
}

// The value of the declaration's encoding attribute; empty when it names none.
std::string_view DeclaredEncoding(std::string_view _decl) {
  const std::size_t at = _decl.find("encoding");
  if (at == std::string_view::npos) return {};
  // Takes the first quote of either kind after the word and ends at the next quote of the same
  // kind: encoding='UTF-8' gives UTF-8.
  const std::size_t open = _decl.find_first_of("\"'", at);
  if (open == std::string_view::npos) return {};
  const std::size_t close = _decl.find(_decl[open], open + 1);
  if (close == std::string_view::npos) return {};
  return _decl.substr(open + 1, close - open - 1);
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
  // Grows to at least 128 bytes and never shrinks; growing drops the old content, since each
  // decode writes from the start and nothing earlier is kept.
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

// Decodes the references of [_begin, _end) into _out, which holds at least twice the input's
// length (decoding never grows a text; a Latin-1 byte above 0x7F becomes two UTF-8 bytes);
// returns the decoded length. A reference that is neither named nor a well-formed "&#x" one
// is copied as it stands. Delimiters and references are ASCII, which no UTF-8 sequence holds
// past its lead byte, so UTF-8 text is copied byte by byte: a malformed sequence never takes
// a delimiter with it.
std::size_t Decode(const char* _begin, const char* _end, bool _latin1, char* _out) {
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
      // A reference of one or two hex digits becomes a single byte of that value, without UTF-8
      // conversion: "&#x41;" gives 0x41, "&#xA;" gives 0x0A. The left checks keep p[4] and p[5]
      // inside the input.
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
    const unsigned char c = static_cast<unsigned char>(*p++);
    // Latin-1 to UTF-8 in two bytes: 0xE9 gives 0xC0|3 = 0xC3, then 0x80|0x29 = 0xA9.
    if (_latin1 && c >= 0x80) {
      *out++ = static_cast<char>(0xC0 | (c >> 6));
      *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      *out++ = static_cast<char>(c);
    }
  }
  return static_cast<std::size_t>(out - _out);
}

bool IsOneOf(std::string_view _name, XmlRootNames _names) {
  for (; *_names; ++_names) {
    if (_name == *_names) return true;
  }
  return false;
}

bool HasHighByte(const char* _begin, std::size_t _size) {
  return std::any_of(_begin, _begin + _size, [](char _c) { return static_cast<unsigned char>(_c) >= 0x80; });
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
  XmlRootNames roots = nullptr;

  // The text up to the first '>' counts as the declaration if it is at most kXmlMaxDeclaration
  // bytes long and holds "xml" anywhere.
  int Run() {
    const char* declEnd = Find(m_Begin, '>');
    if (!declEnd) return Fail(m_Begin, kNoDeclaration);
    const std::size_t declLength = static_cast<std::size_t>(declEnd - m_Begin) + 1;
    if (declLength > kXmlMaxDeclaration) return Fail(m_Begin, kNoDeclaration);
    const std::string_view decl(m_Begin, declLength);
    if (decl.find("xml") == std::string_view::npos) return Fail(m_Begin, kNoDeclaration);
    const std::string_view encoding = DeclaredEncoding(decl);
    // Without an encoding attribute the document is still read; the utf8 flag is then true only if
    // the declaration mentions UTF-8 elsewhere.
    if (encoding.empty()) {
      m_Utf8 = decl.find("utf-8") != std::string_view::npos || decl.find("UTF-8") != std::string_view::npos;
    } else if (EqualsIgnoringCase(encoding, "utf-8")) {
      m_Utf8 = true;
    } else if (EqualsIgnoringCase(encoding, "iso-8859-1")) {
      m_Latin1 = true;
      m_Utf8 = true;  // what the callbacks receive
    } else {
      return Fail(m_Begin, kForeignEncoding);
    }

    // Text outside tags is skipped by jumping to the next '<'. A '<' in the last byte goes to
    // StartTag, which fails it as cut inside a tag.
    const char* p = declEnd + 1;
    while ((p = Find(p, '<')) != nullptr) {
      p = p + 1 < m_End && p[1] == '/' ? CloseTag(p + 2) : StartTag(p);
      if (!p) return 0;
    }
    // Both checks run only after the whole input is read, so an unclosed element, or a document of
    // only comments and text, fails at the last line.
    if (m_Depth > 0) return Fail(m_End, kCutInElement);
    if (!m_RootSeen) return Fail(m_End, kNoRoot);
    return 1;
  }

  XmlFault fault;

 private:
  // Records why and where the reading stopped; the result of a parse that ends here.
  int Fail(const char* _at, const char* _reason) {
    fault.reason = _reason;
    // One more than the number of newlines before _at, so a fault in the first line reports 1.
    fault.line = 1 + static_cast<std::size_t>(std::count(m_Begin, _at, '\n'));
    return 0;
  }
  const char* FailAt(const char* _at, const char* _reason) {
    Fail(_at, _reason);
    return nullptr;
  }

  const char* Find(const char* _from, char _c) const {
    if (_from >= m_End) return nullptr;
    return static_cast<const char*>(std::memchr(_from, _c, static_cast<std::size_t>(m_End - _from)));
  }

  // A value or text is copied when it holds references, or bytes to convert from Latin-1.
  bool NeedsDecoding(const char* _text, std::size_t _size) const {
    return std::memchr(_text, '&', _size) || (m_Latin1 && HasHighByte(_text, _size));
  }

  // Returns where to continue, or null when the parse ends here (the fault is recorded).
  const char* StartTag(const char* _lt) {
    // The parent now has a child, so its text is dropped for good. This runs before the comment
    // check, so a comment inside an element also removes its text.
    if (m_Depth > 0) m_Stack[m_Depth - 1].text = nullptr;
    const char* p = _lt + 1;
    // A comment is skipped whole, with no callback and no change of depth; the scan resumes after
    // "-->".
    if (m_End - _lt >= 4 && std::memcmp(_lt, "<!--", 4) == 0) {
      const std::string_view rest(_lt + 4, static_cast<std::size_t>(m_End - _lt - 4));
      const std::size_t close = rest.find("-->");
      if (close == std::string_view::npos) return FailAt(_lt, kOpenComment);
      return _lt + 4 + close + 3;
    }
    while (p < m_End && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')) ++p;
    while (p < m_End && !IsName(*p)) ++p;
    const char* name = p;
    while (p < m_End && IsName(*p)) ++p;
    if (p >= m_End) return FailAt(_lt, kCutInTag);
    // Checked before the record is written, so m_Stack[m_Depth] stays inside its kXmlMaxDepth
    // entries.
    if (m_Depth >= kXmlMaxDepth) return FailAt(_lt, kTooDeep);
    const std::string_view elementName(name, static_cast<std::size_t>(p - name));
    // Only the outermost element is checked. On a mismatch the fault keeps the name that was found
    // and the format's usual name, and no callback has run for this element.
    if (m_Depth == 0 && roots && !IsOneOf(elementName, roots)) {
      fault.root = std::string(elementName);
      fault.expectedRoot = roots[0];
      return FailAt(_lt, kOtherKind);
    }

    m_RootSeen = true;
    XmlElementInfo& record = m_Stack[m_Depth];
    // The user words start at zero for the callbacks to fill. text stays null until the tag is
    // known not to be self-closing.
    record = XmlElementInfo{name, static_cast<std::size_t>(p - name), {0, 0, 0}, nullptr, 0};
    if (onElement) onElement(user, m_Stack, m_Depth);

    while (true) {
      while (p < m_End && !IsName(*p) && *p != '/' && *p != '>') ++p;
      if (p >= m_End) return FailAt(_lt, kCutInTag);
      if (*p == '/' || *p == '>') break;
      const char* attrName = p;
      while (p < m_End && IsName(*p)) ++p;
      const XmlSlice nameSlice{attrName, static_cast<std::size_t>(p - attrName)};
      while (p < m_End && *p != '"' && *p != '\'') ++p;
      if (p >= m_End) return FailAt(_lt, kCutInTag);
      const char* value = p + 1;
      p = Find(value, *p);
      if (!p) return FailAt(value - 1, kOpenValue);
      XmlSlice valueSlice{value, static_cast<std::size_t>(p - value)};
      ++p;
      if (NeedsDecoding(valueSlice.data, valueSlice.size)) {
        // Twice the raw length covers Latin-1 input in which every byte doubles. The slice then
        // points into the scratch buffer, which the next decode overwrites.
        char* out = m_Scratch.Reserve(2 * valueSlice.size);
        valueSlice.size = Decode(value, value + valueSlice.size, m_Latin1, out);
        valueSlice.data = out;
      }
      if (onAttribute) onAttribute(user, m_Stack, m_Depth, nameSlice, valueSlice, m_Utf8);
    }
    if (onAttributesEnd) onAttributesEnd(user, m_Stack, m_Depth);

    // A self-closing tag reports its end at the same depth and never becomes an open element, so
    // it has no text.
    if (*p == '/') {
      if (p + 1 >= m_End) return FailAt(_lt, kCutInTag);
      if (p[1] != '>') return FailAt(_lt, kMalformedTag);
      if (onElementEnd) onElementEnd(user, m_Stack, m_Depth);
      return p + 2;
    }
    // The text starts right after '>'; its length is fixed at the matching close tag.
    record.text = p + 1;
    record.textLength = 0;
    ++m_Depth;
    // At kXmlMaxDepth there is no next record; a further start tag then fails at the depth check.
    if (m_Depth < kXmlMaxDepth) m_Stack[m_Depth].text = nullptr;
    return p + 1;
  }

  const char* CloseTag(const char* _afterSlash) {
    const char* lt = _afterSlash - 2;
    const char* p = _afterSlash;
    while (p < m_End && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')) ++p;
    // A close tag with no name, or one at depth 0, is skipped without ending anything. The name is
    // never compared, so any named close tag ends the innermost open element.
    const bool emptyName = !(p < m_End && IsName(*p));
    const char* gt = Find(p, '>');
    if (!gt) return FailAt(lt, kCutInTag);
    if (emptyName || m_Depth == 0) return gt + 1;

    --m_Depth;
    XmlElementInfo& record = m_Stack[m_Depth];
    if (record.text) {
      // The text runs up to the '<' of this close tag, so <a> x </a> gives " x " with length 3.
      record.textLength = static_cast<std::size_t>(lt - record.text);
      if (onText) ReportText(record);
    }
    if (onElementEnd) onElementEnd(user, m_Stack, m_Depth);
    return gt + 1;
  }

  // A text with nothing to decode is handed out as the raw slice, with no terminator. A decoded
  // one is zero-terminated in the scratch buffer and its length counts that byte: "a&amp;b" gives
  // "a&b" with length 4. The record is then restored to point back into the input.
  void ReportText(XmlElementInfo& _record) {
    const char* text = _record.text;
    const std::size_t length = _record.textLength;
    if (!NeedsDecoding(text, length)) {
      onText(user, m_Stack, m_Depth, m_Utf8);
      return;
    }
    char* out = m_Scratch.Reserve(2 * length + 1);
    const std::size_t decoded = Decode(text, text + length, m_Latin1, out);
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
  bool m_Latin1 = false;
  bool m_RootSeen = false;
  int m_Depth = 0;
  XmlElementInfo m_Stack[kXmlMaxDepth];
  CScratch m_Scratch;
};

}  // namespace

// Each call uses its own parser, so calls share no parse state. The fault is cleared first and
// then takes the parser's, whose reason stays null after a full read.
int ParseXml(const void* _data, std::size_t _size, void* _user, XmlOnElement _onElement,
             XmlOnAttribute _onAttribute, XmlOnAttributesEnd _onAttributesEnd,
             XmlOnElementEnd _onElementEnd, XmlOnText _onText, XmlFault* _fault, XmlRootNames _roots) {
  if (_fault) *_fault = XmlFault{};
  if (!_data || _size == 0) {
    if (_fault) *_fault = XmlFault{kEmpty, 1, {}, nullptr};
    return 0;
  }
  CParser parser(static_cast<const char*>(_data), _size);
  parser.user = _user;
  parser.onElement = _onElement;
  parser.onAttribute = _onAttribute;
  parser.onAttributesEnd = _onAttributesEnd;
  parser.onElementEnd = _onElementEnd;
  parser.onText = _onText;
  parser.roots = _roots;
  const int result = parser.Run();
  if (_fault) *_fault = parser.fault;
  return result;
}

// Only a root name mismatch sets expectedRoot, so it picks the wording; a missing reason prints
// "unknown".
std::string DescribeXmlFault(const std::string& _file, const XmlFault& _fault) {
  if (_fault.expectedRoot)
    return Format("'%s' is not of its kind: its root element (line %u) is <%s>, where <%s> belongs", _file,
                  static_cast<u32>(_fault.line), _fault.root, _fault.expectedRoot);
  return Format("'%s' is damaged at line %u: %s", _file, static_cast<u32>(_fault.line),
                _fault.reason ? _fault.reason : "unknown");
}

}  // namespace vq::misc

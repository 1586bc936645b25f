/*
 * Thin wrappers over the UTF-8/UTF-16 converters. Each one first cuts its input at the first zero
 * character with UpToZero and then converts; the Ansi forms take the same UTF-8 routes. XmlEscape
 * turns markup characters and control bytes into XML references.
 */
#include "vq/misc/Unicode.h"

#include <cstring>

#include "vq/misc/Utf.h"

namespace vq::misc {
namespace {

std::string_view UpToZero(const std::string& _text) {
  // strlen stops at an embedded zero, so "ab\0cd" converts as "ab".
  return std::string_view(_text.c_str(), std::strlen(_text.c_str()));
}

std::u16string_view UpToZero(const std::u16string& _text) {
  return std::u16string_view(_text.c_str(), WideLength(_text.c_str()));
}

}  // namespace

std::u16string AnsiToUnicode(const std::string& _text) { return Utf8ToUtf16(UpToZero(_text)); }
std::string UnicodeToAnsi(const std::u16string& _text) { return Utf16ToUtf8(UpToZero(_text)); }
std::u16string Utf8ToUnicode(const std::string& _text) { return Utf8ToUtf16(UpToZero(_text)); }
std::string UnicodeToUtf8(const std::u16string& _text) { return Utf16ToUtf8(UpToZero(_text)); }
std::string Utf8ToAnsi(const std::string& _text) { return UnicodeToAnsi(Utf8ToUnicode(_text)); }
// Both forms are UTF-8, so the only change is the cut at the first zero.
std::string AnsiToUtf8(const std::string& _text) { return std::string(UpToZero(_text)); }

std::string XmlEscape(const std::string& _text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // The input size is only a lower bound; each escape adds bytes.
  out.reserve(_text.size());
  for (const char c : UpToZero(_text)) {
    const unsigned char b = static_cast<unsigned char>(c);
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default:
        // b is unsigned, so bytes of 128 and up, such as multi-byte UTF-8, are copied. Example: a
        // tab, 0x09, becomes "&#x09;".
        if (b < 32) {
          out += "&#x";
          out += kHex[b >> 4];
          out += kHex[b & 15];
          out += ';';
        } else {
          out += c;
        }
    }
  }
  return out;
}

std::string UnicodeToXmlText(const std::u16string& _text) {
  return XmlEscape(UnicodeToUtf8(_text));
}

std::string AnsiToXmlText(const std::string& _text) {
  return UnicodeToXmlText(AnsiToUnicode(_text));
}

}  // namespace vq::misc

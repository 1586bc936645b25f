/*
 * Converts between UTF-8 and UTF-16 one code point at a time. UTF-8 is decoded into code points
 * and appended as one unit or a surrogate pair. UTF-16 valid pairs are joined and encoded as 1 to
 * 4 UTF-8 bytes. Malformed input becomes U+FFFD and conversion goes on.
 */
#include "vq/misc/Utf.h"

namespace vq::misc {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf8(std::string& _out, char32_t _cp) {
  // The byte count follows the code point's range: below 0x80 one byte, below 0x800 two, below
  // 0x10000 three, else four. Example: U+00E9 becomes C3 A9.
  if (_cp < 0x80) {
    _out += static_cast<char>(_cp);
  } else if (_cp < 0x800) {
    _out += static_cast<char>(0xC0 | (_cp >> 6));
    _out += static_cast<char>(0x80 | (_cp & 0x3F));
  } else if (_cp < 0x10000) {
    _out += static_cast<char>(0xE0 | (_cp >> 12));
    _out += static_cast<char>(0x80 | ((_cp >> 6) & 0x3F));
    _out += static_cast<char>(0x80 | (_cp & 0x3F));
  } else {
    _out += static_cast<char>(0xF0 | (_cp >> 18));
    _out += static_cast<char>(0x80 | ((_cp >> 12) & 0x3F));
    _out += static_cast<char>(0x80 | ((_cp >> 6) & 0x3F));
    _out += static_cast<char>(0x80 | (_cp & 0x3F));
  }
}

void AppendUtf16(std::u16string& _out, char32_t _cp) {
  if (_cp < 0x10000) {
    _out += static_cast<char16_t>(_cp);
  } else {
    // Example: U+1F600 minus 0x10000 is 0xF600; its top ten bits give D83D and its low ten bits
    // give DE00.
    _cp -= 0x10000;
    _out += static_cast<char16_t>(0xD800 + (_cp >> 10));
    _out += static_cast<char16_t>(0xDC00 + (_cp & 0x3FF));
  }
}

// Decodes one code point at _i and advances _i past it (at least one byte).
char32_t DecodeUtf8(std::string_view _s, std::size_t& _i) {
  // The lead byte is consumed first, so an invalid lead costs exactly one byte.
  const unsigned char lead = static_cast<unsigned char>(_s[_i++]);
  if (lead < 0x80) return lead;
  int extra;
  char32_t cp;
  char32_t minimum;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1; cp = lead & 0x1F; minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2; cp = lead & 0x0F; minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3; cp = lead & 0x07; minimum = 0x10000;
  } else {
    return kReplacement;
  }
  for (int k = 0; k < extra; ++k) {
    if (_i >= _s.size()) return kReplacement;
    const unsigned char c = static_cast<unsigned char>(_s[_i]);
    // A non-continuation byte is left unconsumed, so the next decode starts at it.
    if ((c & 0xC0) != 0x80) return kReplacement;
    cp = (cp << 6) | (c & 0x3F);
    ++_i;
  }
  // Rejects overlong forms (C0 80 decodes to 0, below 0x80), values past U+10FFFF, and encoded
  // surrogates.
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
  return cp;
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view _text) {
  std::u16string out;
  // A UTF-16 result never has more units than the input has bytes, so this reserve is an upper
  // bound.
  out.reserve(_text.size());
  for (std::size_t i = 0; i < _text.size();) AppendUtf16(out, DecodeUtf8(_text, i));
  return out;
}

std::string Utf16ToUtf8(std::u16string_view _text) {
  std::string out;
  out.reserve(_text.size());
  for (std::size_t i = 0; i < _text.size(); ++i) {
    char32_t cp = _text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < _text.size() && _text[i + 1] >= 0xDC00 &&
        _text[i + 1] <= 0xDFFF) {
      // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (_text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      // A surrogate without its partner, high or low, is replaced.
      cp = kReplacement;
    }
    AppendUtf8(out, cp);
  }
  return out;
}

std::size_t WideLength(const char16_t* _text) {
  std::size_t n = 0;
  // A null text has length 0.
  if (_text) while (_text[n]) ++n;
  return n;
}

}  // namespace vq::misc

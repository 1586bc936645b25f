/*
 * Reads a wide format string one conversion at a time, renders each through FormatArgsW with a
 * rebuilt spec, and copies the result into the caller's buffer through CBoundedOutput. Arguments
 * are used in order; a conversion with no argument left prints nothing. Output stops at the first
 * character that does not fit, and a terminator is always written.
 */
#include "vq/misc/StringFormat.h"

#include "vq/diag/Assert.h"

namespace vq::misc {
namespace {

// Longest text one %f conversion may add, as the runtime formatter's work buffer allowed.
constexpr std::size_t kFloatTextLimit = 31;

class CBoundedOutput {
 public:
  // m_Last is the terminator's slot: with _size 4 at most three characters are put and Finish
  // writes the zero at index 3.
  CBoundedOutput(char16_t* _buffer, std::size_t _size) : m_Buffer(_buffer), m_Last(_size - 1) {}
  // False once the buffer is full.
  bool Put(char16_t _c) {
    if (m_Length >= m_Last) return false;
    m_Buffer[m_Length++] = _c;
    return true;
  }
  bool Put(const std::u16string& _text) {
    for (const char16_t c : _text) {
      if (!Put(c)) return false;
    }
    return true;
  }
  int Finish() {
    m_Buffer[m_Length] = u'\0';
    return static_cast<int>(m_Length);
  }

 private:
  char16_t* m_Buffer;
  std::size_t m_Last;
  std::size_t m_Length = 0;
};

bool IsDigit(char16_t _c) { return _c >= u'0' && _c <= u'9'; }

}  // namespace

int StringFormatArgs(char16_t* _buffer, std::size_t _size, const char16_t* _format,
                     const FormatArg* _args, std::size_t _count) {
  if (_size == 0 || !_buffer) return 0;
  CBoundedOutput out(_buffer, _size);
  if (!_format) return out.Finish();
  std::size_t nextArg = 0;
  const char16_t* p = _format;
  while (*p) {
    if (*p != u'%') {
      if (!out.Put(*p++)) return out.Finish();
      continue;
    }
    const char16_t* start = p++;
    if (*p == u'%') {
      if (!out.Put(u'%')) return out.Finish();
      ++p;
      continue;
    }
    // Only the `0` flag is recognised; the width stops growing once it reaches 10000, so long
    // digit runs cannot overflow.
    const bool zero = *p == u'0';
    if (zero) ++p;
    int width = 0;
    while (IsDigit(*p)) {
      if (width < 10000) width = width * 10 + (*p - u'0');
      ++p;
    }
    // Precision and `l` are skipped; only %f keeps them, since it forwards the whole spec from
    // start.
    if (*p == u'.') {
      ++p;
      while (IsDigit(*p)) ++p;
    }
    if (*p == u'l') ++p;
    const char16_t conversion = *p;
    if (conversion == u'\0') break;
    std::u16string piece;
    bool converted = true;
    switch (conversion) {
      case u's':
        if (nextArg < _count) {
          // The width goes in as the `*` argument, so %5s becomes u"%*s" with 5 and the argument.
          const FormatArg args[] = {FormatArg(width), _args[nextArg++]};
          piece = FormatArgsW(u"%*s", args, 2);
        }
        break;
      case u'i':
      case u'd':
        if (nextArg < _count) {
          const FormatArg args[] = {FormatArg(width), _args[nextArg++]};
          piece = FormatArgsW(zero ? u"%0*d" : u"%*d", args, 2);
        }
        break;
      case u'f':
        if (nextArg < _count) {
          piece = FormatArgsW(std::u16string_view(start, static_cast<std::size_t>(p - start) + 1),
                              &_args[nextArg++], 1);
          if (piece.size() > kFloatTextLimit) piece.resize(kFloatTextLimit);
        }
        break;
      default:
        // `u` was a fatal stop of the runtime formatter; here it is reported and printed as text.
        VQ_ASSERT_TEXT(conversion != u'u', "0");
        // p is not advanced, so the next pass prints the letter as plain text while the `%`, flag
        // and width are dropped: "%3q" prints "q".
        converted = false;
    }
    if (converted) {
      ++p;
      if (!out.Put(piece)) return out.Finish();
    }
  }
  return out.Finish();
}

}  // namespace vq::misc

/*
 * Implements printf-style formatting over arrays of typed FormatArg values, for UTF-8 and UTF-16
 * output through one template. FormatImpl walks the format, parses flags, width and precision into
 * a Spec, skips length modifiers, and dispatches on the conversion letter: numbers go through
 * snprintf with a rebuilt 64-bit spec, texts are cut to precision and padded by hand, and Output
 * converts between the encodings. Arguments are taken in order; a missing or mismatched one prints
 * nothing but still uses up its slot.
 */
#include "vq/misc/Format.h"

#include <cstdint>
#include <cstdio>

#include "vq/misc/Utf.h"

namespace vq::misc {

s64 FormatArg::AsSigned() const {
  switch (m_Kind) {
    case Kind::Signed: return m_Signed;
    case Kind::Unsigned: return static_cast<s64>(m_Unsigned);
    // A double converts by truncation toward zero: 2.9 gives 2, -2.9 gives -2.
    case Kind::Double: return static_cast<s64>(m_Double);
    // Non-numeric kinds read as 0 here.
    default: return 0;
  }
}

u64 FormatArg::AsUnsigned() const {
  switch (m_Kind) {
    case Kind::Signed: return static_cast<u64>(m_Signed);
    case Kind::Unsigned: return m_Unsigned;
    // The double goes through s64 first, so -1.5 becomes -1 and then 0xFFFFFFFFFFFFFFFF.
    case Kind::Double: return static_cast<u64>(static_cast<s64>(m_Double));
    default: return 0;
  }
}

double FormatArg::AsDouble() const {
  switch (m_Kind) {
    case Kind::Signed: return static_cast<double>(m_Signed);
    case Kind::Unsigned: return static_cast<double>(m_Unsigned);
    case Kind::Double: return m_Double;
    default: return 0.0;
  }
}

namespace {

bool IsNumeric(FormatArg::Kind _kind) {
  return _kind == FormatArg::Kind::Signed || _kind == FormatArg::Kind::Unsigned ||
         _kind == FormatArg::Kind::Double;
}

// One parsed conversion: flags, width and precision as given, and the conversion letter.
struct Spec {
  std::string flags;
  int width = -1;
  int precision = -1;
  char conversion = 0;
};

template <class CharT>
struct Output;

template <>
struct Output<char> {
  static void AppendUtf8(std::string& _out, std::string_view _s) { _out += _s; }
  static void AppendWide(std::string& _out, std::u16string_view _s) { _out += Utf16ToUtf8(_s); }
};

template <>
struct Output<char16_t> {
  static void AppendUtf8(std::u16string& _out, std::string_view _s) { _out += Utf8ToUtf16(_s); }
  static void AppendWide(std::u16string& _out, std::u16string_view _s) { _out += _s; }
};

template <class CharT>
void Pad(std::basic_string<CharT>& _out, std::size_t _used, const Spec& _spec, std::size_t _at) {
  if (_spec.width < 0 || static_cast<std::size_t>(_spec.width) <= _used) return;
  const std::size_t fill = static_cast<std::size_t>(_spec.width) - _used;
  if (_spec.flags.find('-') != std::string::npos)
    _out.append(fill, CharT(' '));
  else
    _out.insert(_at, fill, CharT(' '));
}

template <class CharT>
void AppendNumber(std::basic_string<CharT>& _out, const Spec& _spec, const FormatArg& _arg) {
  // Flags, width and precision reach snprintf as parsed, with the length forced to ll below:
  // "%-08.3x" becomes "%-08.3llx".
  std::string spec = "%" + _spec.flags;
  if (_spec.width >= 0) spec += std::to_string(_spec.width);
  if (_spec.precision >= 0) spec += "." + std::to_string(_spec.precision);
  char buffer[512];
  int n = 0;
  switch (_spec.conversion) {
    case 'd': case 'i':
      spec += "lld";
      n = std::snprintf(buffer, sizeof buffer, spec.c_str(), static_cast<long long>(_arg.AsSigned()));
      break;
    case 'u': case 'x': case 'X': case 'o': {
      u64 v = _arg.AsUnsigned();
      // A negative 32-bit value printed unsigned shows its 32-bit image, as on Windows.
      if (_arg.GetKind() == FormatArg::Kind::Signed && _arg.AsSigned() >= INT32_MIN &&
          _arg.AsSigned() < 0)
        v &= 0xFFFFFFFFull;
      spec += "ll";
      spec += _spec.conversion;
      n = std::snprintf(buffer, sizeof buffer, spec.c_str(), static_cast<unsigned long long>(v));
      break;
    }
    case 'c': {
      const u64 code = _arg.AsUnsigned();
      std::basic_string<CharT> one;
      if constexpr (std::is_same_v<CharT, char>) {
        std::u16string w(1, static_cast<char16_t>(code));
        // A code below 0x80 is one byte; any other is cut to 16 bits and encoded as UTF-8.
        one = code < 0x80 ? std::string(1, static_cast<char>(code)) : Utf16ToUtf8(w);
      } else {
        one.assign(1, static_cast<char16_t>(code));
      }
      const std::size_t at = _out.size();
      _out += one;
      // %c returns before the snprintf path, so its width is applied here.
      Pad(_out, 1, _spec, at);
      return;
    }
    default:
      spec += _spec.conversion;
      // Only the floating letters f, F, e, E, g, G, a and A reach this branch, since FormatImpl
      // calls AppendNumber for the listed letters alone.
      n = std::snprintf(buffer, sizeof buffer, spec.c_str(), _arg.AsDouble());
      break;
  }
  if (n < 0) return;
  // snprintf returns the full length it would have written; only the first 511 characters are in
  // the buffer, which a precision up to 4096 can exceed.
  if (n >= static_cast<int>(sizeof buffer)) n = sizeof buffer - 1;
  Output<CharT>::AppendUtf8(_out, std::string_view(buffer, static_cast<std::size_t>(n)));
}

template <class CharT>
void AppendText(std::basic_string<CharT>& _out, const Spec& _spec, const FormatArg& _arg) {
  const std::size_t at = _out.size();
  std::size_t used = 0;
  if (const char* s = _arg.AsNarrow()) {
    std::string_view v(s);
    if (_spec.precision >= 0 && v.size() > static_cast<std::size_t>(_spec.precision))
      v = v.substr(0, static_cast<std::size_t>(_spec.precision));
    Output<CharT>::AppendUtf8(_out, v);
    // Width and precision count bytes for narrow text and UTF-16 units for wide text.
    used = v.size();
  } else if (const char16_t* w = _arg.AsWide()) {
    std::u16string_view v(w, WideLength(w));
    if (_spec.precision >= 0 && v.size() > static_cast<std::size_t>(_spec.precision))
      v = v.substr(0, static_cast<std::size_t>(_spec.precision));
    Output<CharT>::AppendWide(_out, v);
    used = v.size();
  } else if (_arg.GetKind() == FormatArg::Kind::Narrow || _arg.GetKind() == FormatArg::Kind::Wide) {
    Output<CharT>::AppendUtf8(_out, "(null)");
    used = 6;
  } else {
    return;  // not a text: print nothing rather than guess
  }
  Pad(_out, used, _spec, at);
}

template <class CharT>
std::basic_string<CharT> FormatImpl(std::basic_string_view<CharT> _format, const FormatArg* _args,
                                    std::size_t _count) {
  std::basic_string<CharT> out;
  out.reserve(_format.size() + 16);
  std::size_t next = 0;
  const std::size_t n = _format.size();
  for (std::size_t i = 0; i < n; ++i) {
    const CharT c = _format[i];
    if (c != CharT('%')) {
      out += c;
      continue;
    }
    // "%%" prints a single percent sign and takes no argument.
    if (i + 1 < n && _format[i + 1] == CharT('%')) {
      out += CharT('%');
      ++i;
      continue;
    }
    Spec spec;
    std::size_t j = i + 1;
    while (j < n && (_format[j] == '-' || _format[j] == '+' || _format[j] == ' ' ||
                     _format[j] == '#' || _format[j] == '0'))
      spec.flags += static_cast<char>(_format[j++]);
    auto readNumber = [&](int& _value) {
      if (j < n && _format[j] == '*') {
        ++j;
        // '*' takes the next argument, or -1 (not given) when none is left; a '*' value of -1 is
        // likewise read as not given.
        _value = next < _count ? static_cast<int>(_args[next++].AsSigned()) : -1;
        if (_value > 4096) _value = 4096;
        return;
      }
      if (j < n && _format[j] >= '0' && _format[j] <= '9') {
        _value = 0;
        while (j < n && _format[j] >= '0' && _format[j] <= '9') {
          // Digits stop adding once the value reaches 4096, so "%99999d" reads a width of 9999.
          if (_value < 4096) _value = _value * 10 + (_format[j] - '0');
          ++j;
        }
      }
    };
    readNumber(spec.width);
    // A negative '*' width means left-justify, as in printf: -7 becomes the '-' flag with width 7.
    if (spec.width < -1) {
      spec.flags += '-';
      spec.width = -spec.width;
    }
    if (j < n && _format[j] == '.') {
      ++j;
      spec.precision = 0;
      readNumber(spec.precision);
      // A negative '*' precision counts as none given, while "%.d" leaves precision 0.
      if (spec.precision < 0) spec.precision = -1;
    }
    // Length modifiers are skipped: every argument carries its own type and width.
    while (j < n) {
      const CharT m = _format[j];
      if (m == 'h' || m == 'l' || m == 'w' || m == 'L' || m == 'j' || m == 'z' || m == 't') {
        ++j;
      } else if (m == 'I') {
        ++j;
        // Windows-style I64 and I32 are skipped whole; an 'I' followed by anything else is skipped
        // alone.
        if (j + 1 < n && ((_format[j] == '6' && _format[j + 1] == '4') ||
                          (_format[j] == '3' && _format[j + 1] == '2')))
          j += 2;
      } else break;
    }
    if (j >= n) break;  // a dangling '%' prints nothing
    // Only an ASCII letter converts: cutting a wide letter to its low byte would turn some
    // (U+0173 to 's', U+0164 to 'd') into conversions that consume arguments.
    const auto letter = static_cast<std::make_unsigned_t<CharT>>(_format[j]);
    // A non-ASCII letter becomes '\0' and so falls to the default branch.
    spec.conversion = letter < 0x80 ? static_cast<char>(letter) : '\0';
    // The loop's ++i then moves past the conversion letter.
    i = j;
    const FormatArg* arg = next < _count ? &_args[next] : nullptr;
    switch (spec.conversion) {
      case 'd': case 'i': case 'u': case 'x': case 'X': case 'o': case 'c':
      case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A':
        // The slot is used up even when the argument is missing or not numeric, so later
        // conversions keep their arguments.
        ++next;
        if (arg && IsNumeric(arg->GetKind())) AppendNumber(out, spec, *arg);
        break;
      case 's': case 'S':
        ++next;
        if (arg) AppendText(out, spec, *arg);
        break;
      case 'p': {
        ++next;
        if (!arg) break;
        char buffer[32];
        // The text of %p comes from the C library's own pointer format.
        const int len = std::snprintf(buffer, sizeof buffer, "%p", arg->AsPointer());
        if (len > 0) Output<CharT>::AppendUtf8(out, std::string_view(buffer, static_cast<std::size_t>(len)));
        break;
      }
      default:
        // Unknown conversions (and %n, which would write memory) are copied as text.
        out += CharT('%');
        // Flags, width and precision read for an unknown conversion are dropped: "%5y" prints
        // "%y".
        out += _format[j];
        break;
    }
  }
  return out;
}

}  // namespace

std::string FormatArgs(std::string_view _format, const FormatArg* _args, std::size_t _count) {
  return FormatImpl<char>(_format, _args, _count);
}

std::u16string FormatArgsW(std::u16string_view _format, const FormatArg* _args, std::size_t _count) {
  return FormatImpl<char16_t>(_format, _args, _count);
}

}  // namespace vq::misc

/*
 * Rewrites a format from a script so that only conversions whose arguments exist and match in kind
 * reach the engine's FormatArgsW, and escapes the rest so they print literally. Each public
 * overload wraps its one or two values as FormatArg and calls Format. Format walks the format
 * once, with next counting the argument places used so far and passed collecting the arguments
 * that fit. The formatted text is then cut to kFormatStringLimit characters.
 */
#include "vq/lua/ScriptFormatString.h"

#include <vector>

#include "vq/misc/Format.h"

namespace vq::misc::script {

namespace {

bool IsFlag(char16_t _c) { return _c == u'-' || _c == u'+' || _c == u' ' || _c == u'#' || _c == u'0'; }
bool IsDigit(char16_t _c) { return _c >= u'0' && _c <= u'9'; }

// Length modifiers as the engine's formatter skips them: h l w L j z t, and I, I64, I32.
std::size_t SkipLengthModifiers(const std::u16string& _format, std::size_t _at) {
  const std::size_t n = _format.size();
  while (_at < n) {
    const char16_t c = _format[_at];
    if (c == u'h' || c == u'l' || c == u'w' || c == u'L' || c == u'j' || c == u'z' || c == u't') {
      ++_at;
    } else if (c == u'I') {
      ++_at;
      // "I" alone counts as a modifier; "64" or "32" right after it are skipped with it.
      if (_format.compare(_at, 2, u"64") == 0 || _format.compare(_at, 2, u"32") == 0) _at += 2;
    } else {
      break;
    }
  }
  return _at;
}

// NOTHING marks a letter that takes no argument or is unknown; such a conversion is always
// escaped.
enum class Needs { INTEGER, TEXT, NUMBER, NOTHING };

Needs WhatLetterNeeds(char16_t _letter) {
  switch (_letter) {
    case u'd': case u'i': case u'u': case u'x': case u'X': case u'o': case u'c':
      return Needs::INTEGER;
    case u's': case u'S':
      return Needs::TEXT;
    case u'f': case u'F': case u'e': case u'E': case u'g': case u'G': case u'a': case u'A':
    case u'p': case u'n':
      // They take an argument where printf runs, but no script argument ever fits them.
      return Needs::NUMBER;
    default:
      return Needs::NOTHING;
  }
}

bool Fits(const FormatArg& _arg, Needs _needs) {
  const bool text = _arg.GetKind() == FormatArg::Kind::Wide;
  // A wide text fits only TEXT, any other argument only INTEGER; NUMBER never fits.
  return _needs == Needs::TEXT ? text : _needs == Needs::INTEGER && !text;
}

// Rewrites the format for the engine's formatter: a conversion whose arguments all fit is
// kept and its arguments passed on; any other is escaped so that it prints as written.
// Every conversion that takes arguments uses up their places, fitting or not.
std::u16string Format(const std::u16string& _format, std::initializer_list<FormatArg> _given) {
  const std::vector<FormatArg> given(_given);
  std::vector<FormatArg> passed;
  std::u16string rewritten;
  std::size_t next = 0;
  const std::size_t n = _format.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (_format[i] != u'%') {
      rewritten += _format[i];
      continue;
    }
    if (i + 1 < n && _format[i + 1] == u'%') {
      rewritten += u"%%";
      ++i;
      continue;
    }
    std::vector<Needs> needs;
    std::size_t j = i + 1;
    while (j < n && IsFlag(_format[j])) ++j;
    // A '*' width or precision takes an integer argument ahead of the value's own.
    auto readCount = [&] {
      if (j < n && _format[j] == u'*') {
        needs.push_back(Needs::INTEGER);
        ++j;
      }
      while (j < n && IsDigit(_format[j])) ++j;
    };
    readCount();
    if (j < n && _format[j] == u'.') {
      ++j;
      readCount();
    }
    j = SkipLengthModifiers(_format, j);
    // From after the '%' through the conversion letter, or to the format's end when the format
    // ends first.
    const std::u16string_view body(_format.data() + i + 1, (j < n ? j + 1 : n) - (i + 1));
    const Needs letter = j < n ? WhatLetterNeeds(_format[j]) : Needs::NOTHING;
    if (letter != Needs::NOTHING) needs.push_back(letter);
    // For example "%*d" with one integer needs two places, and 0 + 2 > 1, so it is escaped and
    // prints "%*d".
    bool fits = letter != Needs::NOTHING && next + needs.size() <= given.size();
    for (std::size_t k = 0; fits && k < needs.size(); ++k) fits = Fits(given[next + k], needs[k]);
    if (fits) {
      rewritten += u'%';
      rewritten += body;
      passed.insert(passed.end(), given.begin() + next, given.begin() + next + needs.size());
    } else {
      rewritten += u"%%";
      // A '%' ending the body, as in "%5%", is doubled too, so it prints as written.
      for (char16_t c : body) c == u'%' ? rewritten += u"%%" : rewritten += c;
    }
    // Places are used up even when the conversion is escaped: "%f %d" with 1 and 2 prints "%f 2".
    next += needs.size();
    // The loop's ++i steps past the letter; with no letter, i = n ends the walk.
    i = j < n ? j : n;
  }
  std::u16string text = FormatArgsW(rewritten, passed.data(), passed.size());
  if (text.size() > kFormatStringLimit) text.resize(kFormatStringLimit);
  return text;
}

}  // namespace

std::u16string FormatString(const std::u16string& _format, const std::u16string& _a) {
  return Format(_format, {FormatArg(_a)});
}

std::u16string FormatString(const std::u16string& _format, int _a) { return Format(_format, {FormatArg(_a)}); }

std::u16string FormatString(const std::u16string& _format, const std::u16string& _a, const std::u16string& _b) {
  return Format(_format, {FormatArg(_a), FormatArg(_b)});
}

std::u16string FormatString(const std::u16string& _format, int _a, int _b) {
  return Format(_format, {FormatArg(_a), FormatArg(_b)});
}

std::u16string FormatString(const std::u16string& _format, const std::u16string& _a, int _b) {
  return Format(_format, {FormatArg(_a), FormatArg(_b)});
}

std::u16string FormatString(const std::u16string& _format, int _a, const std::u16string& _b) {
  return Format(_format, {FormatArg(_a), FormatArg(_b)});
}

}  // namespace vq::misc::script

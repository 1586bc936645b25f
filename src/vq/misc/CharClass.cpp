/*
 * Answers class and case questions from sorted range tables by binary search, with ASCII case
 * mapping done arithmetically before any table is consulted. A case range shifts its members by a
 * fixed delta; a class range is a plain inclusive span.
 */
#include "vq/misc/CharClass.h"

#include <algorithm>
#include <cstdint>

namespace vq::misc {
namespace {

struct CaseRange {
  char16_t first;
  char16_t last;
  std::int32_t delta;
  std::uint8_t stride;  // 2 where upper and lower case alternate character by character
};

struct CharRange {
  char16_t first;
  char16_t last;
};

#include "vq/misc/CharClassTables.inc"

template <std::size_t N>
char16_t Map(const CaseRange (&_table)[N], char16_t _c) {
  const CaseRange* end = _table + N;
  // upper_bound finds the first range starting past _c, so only the range just before it can hold
  // _c; this relies on the table being sorted by first with no overlaps.
  const CaseRange* r = std::upper_bound(_table, end, _c, [](char16_t c, const CaseRange& e) { return c < e.first; });
  if (r == _table) return _c;
  --r;
  // With stride 2 only characters at even offsets from first move: in a range starting at 0x0100,
  // 0x0102 is shifted by delta while 0x0101 stays itself.
  if (_c > r->last || (_c - r->first) % r->stride != 0) return _c;
  return static_cast<char16_t>(_c + r->delta);
}

template <std::size_t N>
bool InClass(const CharRange (&_table)[N], char16_t _c) {
  const CharRange* end = _table + N;
  const CharRange* r = std::upper_bound(_table, end, _c, [](char16_t c, const CharRange& e) { return c < e.first; });
  return r != _table && _c <= (r - 1)->last;
}

}  // namespace

char16_t CharToUpper(char16_t _c) {
  // 'a' (0x61) minus 32 gives 'A' (0x41).
  if (_c < 0x80) return (_c >= u'a' && _c <= u'z') ? static_cast<char16_t>(_c - 32) : _c;
  return Map(kToUpper, _c);
}

char16_t CharToLower(char16_t _c) {
  if (_c < 0x80) return (_c >= u'A' && _c <= u'Z') ? static_cast<char16_t>(_c + 32) : _c;
  return Map(kToLower, _c);
}

bool IsCharLetter(char16_t _c) { return InClass(kLetters, _c); }
bool IsCharDigit(char16_t _c) { return InClass(kDigits, _c); }
bool IsCharAlphaNumeric(char16_t _c) { return IsCharLetter(_c) || IsCharDigit(_c); }
bool IsCharPunctuation(char16_t _c) { return InClass(kPunctuation, _c); }

bool IsClassicPunctuation(char16_t _c) {
  return _c > 0x20 && _c < 0x7F && !((_c >= u'0' && _c <= u'9') || (_c >= u'A' && _c <= u'Z') || (_c >= u'a' && _c <= u'z'));
}

bool EqualsWithoutCase(std::u16string_view _a, std::u16string_view _b) {
  if (_a.size() != _b.size()) return false;
  for (std::size_t i = 0; i < _a.size(); ++i) {
    // Units that are already equal skip both lookups.
    if (_a[i] != _b[i] && CharToUpper(_a[i]) != CharToUpper(_b[i])) return false;
  }
  return true;
}

}  // namespace vq::misc

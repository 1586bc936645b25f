// Character classes and case mapping from fixed tables, so that comparing names and
// filtering typed text behave the same whatever locale the game runs under. The tables
// cover the Basic Multilingual Plane; wide text is UTF-16 and is taken unit by unit, so a
// surrogate is never a letter and maps to itself.
#pragma once
#include <string_view>

namespace vq::misc {

// Unicode's simple one-to-one mappings: a character without one maps to itself
// (U+00DF sharp s stays, U+0131 dotless i goes to I).
char16_t CharToUpper(char16_t _c);
char16_t CharToLower(char16_t _c);

// Letters of every script (general categories L*).
bool IsCharLetter(char16_t _c);
// Decimal digits of every script (general category Nd).
bool IsCharDigit(char16_t _c);
bool IsCharAlphaNumeric(char16_t _c);
// Punctuation and symbols of every script (general categories P* and S*): the class of the
// user's locale.
bool IsCharPunctuation(char16_t _c);
// The classic "C" locale's punctuation: the printable ASCII characters that are neither
// letters, digits nor the space.
bool IsClassicPunctuation(char16_t _c);

// Same length, and every pair of characters equal once both are upper-cased.
bool EqualsWithoutCase(std::u16string_view _a, std::u16string_view _b);

}  // namespace vq::misc

/*
 * Checks the engine's UTF-16 character helpers: simple case mapping, character classes and
 * case-blind comparison. Hand-picked cases cover Latin, the Turkish i forms, a title-case digraph,
 * Cyrillic, Greek sigma, circled and fullwidth letters, CJK and a lone surrogate; one test
 * compares every non-surrogate unit of the Basic Multilingual Plane with the C library's locale
 * data.
 */
#include <gtest/gtest.h>

#include <locale.h>
#include <wctype.h>

#include <string>

#include "vq/misc/CharClass.h"

using namespace vq::misc;

TEST(CharClass, CaseMappingsOfSeveralScripts) {
  struct Case {
    char16_t c, upper, lower;
  };
  // Each case gives the expected upper and lower form; a character with no one-unit mapping maps
  // to itself, as sharp s, the CJK character and the lone high surrogate show.
  const Case cases[] = {
      {u'a', u'A', u'a'},           {u'Z', u'Z', u'z'},           {u'5', u'5', u'5'},
      {u'\u00e9', u'\u00c9', u'\u00e9'},  // é
      {u'\u00ff', u'\u0178', u'\u00ff'},  // ÿ goes to Ÿ outside Latin-1
      {u'\u00df', u'\u00df', u'\u00df'},  // sharp s has no one-character capital mapping
      {u'\u0131', u'I', u'\u0131'},       // dotless i
      {u'\u0130', u'\u0130', u'i'},       // capital I with dot
      {u'\u0101', u'\u0100', u'\u0101'},  {u'\u0100', u'\u0100', u'\u0101'},  // alternating pairs
      {u'\u01c5', u'\u01c4', u'\u01c6'},  // title-case digraph
      {u'\u0436', u'\u0416', u'\u0436'},  {u'\u0416', u'\u0416', u'\u0436'},  // Cyrillic zhe
      {u'\u03c2', u'\u03a3', u'\u03c2'},  {u'\u03c3', u'\u03a3', u'\u03c3'},  // final and medial sigma
      {u'\u24d0', u'\u24b6', u'\u24d0'},  // circled a
      {u'\uff41', u'\uff21', u'\uff41'},  // fullwidth a
      {u'\u4e2d', u'\u4e2d', u'\u4e2d'},  {char16_t(0xD83D), char16_t(0xD83D), char16_t(0xD83D)},  // CJK, a surrogate
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CharToUpper(c.c), c.upper) << std::hex << int(c.c);
    EXPECT_EQ(CharToLower(c.c), c.lower) << std::hex << int(c.c);
  }
}

// The tables are Unicode's simple mappings; glibc's C.UTF-8 locale carries the same data,
// so every character of the plane is checked against it.
TEST(CharClass, CaseTablesMatchUnicodeSimpleMappingsOverTheWholePlane) {
  // Without an installed C.UTF-8 locale the test stops here rather than comparing against the
  // plain C locale.
  locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  ASSERT_NE(utf8, nullptr);
  int mismatches = 0;
  for (unsigned c = 0; c < 0x10000; ++c) {
    // Units 0xD800 to 0xDFFF are surrogates, not characters, so the locale has no mapping to
    // compare with.
    if (c >= 0xD800 && c < 0xE000) continue;
    const char16_t ch = static_cast<char16_t>(c);
    const wint_t up = towupper_l(c, utf8);
    const wint_t low = towlower_l(c, utf8);
    // A mapping outside the plane cannot be held in one char16_t, so the expected result is then
    // the character itself.
    const char16_t expectedUp = up < 0x10000 ? static_cast<char16_t>(up) : ch;
    const char16_t expectedLow = low < 0x10000 ? static_cast<char16_t>(low) : ch;
    if (CharToUpper(ch) != expectedUp || CharToLower(ch) != expectedLow) {
      // Only the first nine mismatches are reported one by one so a broken table does not flood
      // the output; the count still covers every one.
      if (++mismatches < 10) ADD_FAILURE() << "U+" << std::hex << c;
    }
  }
  EXPECT_EQ(mismatches, 0);
  freelocale(utf8);
}

TEST(CharClass, ClassesOfSeveralScripts) {
  struct Case {
    char16_t c;
    bool letter, digit, punctuation, classicPunctuation;
  };
  // In these cases classic punctuation holds only for the ASCII marks; the guillemet, em dash and
  // euro sign are punctuation but not classic.
  const Case cases[] = {
      {u'a', true, false, false, false},        {u'Q', true, false, false, false},
      {u'7', false, true, false, false},        {u' ', false, false, false, false},
      {u'\n', false, false, false, false},      {u'!', false, false, true, true},
      {u'~', false, false, true, true},         {u'$', false, false, true, true},
      {u'\u00e9', true, false, false, false},   {u'\u0416', true, false, false, false},
      {u'\u4e2d', true, false, false, false},   {u'\u0663', false, true, false, false},  // Arabic-Indic three
      {u'\u00b2', false, false, false, false},  // superscript two is no decimal digit
      {u'\u00ab', false, false, true, false},   {u'\u2014', false, false, true, false},  // « and em dash
      {u'\u20ac', false, false, true, false},   {u'\u00a0', false, false, false, false},  // euro, no-break space
      {char16_t(0xD83D), false, false, false, false},  {u'\u0301', false, false, false, false},  // surrogate, combining accent
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsCharLetter(c.c), c.letter) << std::hex << int(c.c);
    EXPECT_EQ(IsCharDigit(c.c), c.digit) << std::hex << int(c.c);
    // Alphanumeric must be exactly letter or digit, so the superscript two, which is neither, is
    // not alphanumeric.
    EXPECT_EQ(IsCharAlphaNumeric(c.c), c.letter || c.digit) << std::hex << int(c.c);
    EXPECT_EQ(IsCharPunctuation(c.c), c.punctuation) << std::hex << int(c.c);
    EXPECT_EQ(IsClassicPunctuation(c.c), c.classicPunctuation) << std::hex << int(c.c);
  }
}

TEST(CharClass, EqualsWithoutCase) {
  struct Case {
    std::u16string a, b;
    bool equal;
  };
  // Final and medial sigma both equal capital sigma; sharp s does not equal SS because its simple
  // mapping has no one-unit capital; strings of different length are never equal.
  const Case cases[] = {
      {u"abc", u"ABC", true},
      {u"abc", u"ABCD", false},
      {u"", u"", true},
      {u"abc", u"abd", false},
      {u"\u00c9lan", u"\u00e9LAN", true},
      {u"\u041f\u0440\u0438\u0432\u0435\u0442", u"\u043f\u0420\u0418\u0412\u0415\u0422", true},
      {u"\u03c3\u03c2", u"\u03a3\u03a3", true},
      {u"stra\u00dfe", u"STRASSE", false},
      {u"\U0001F600", u"\U0001F600", true},
      {u"\U0001F600", u"\U0001F601", false},
  };
  // Both argument orders are checked, so the comparison must give the same answer either way.
  for (const Case& c : cases) {
    EXPECT_EQ(EqualsWithoutCase(c.a, c.b), c.equal);
    EXPECT_EQ(EqualsWithoutCase(c.b, c.a), c.equal);
  }
}

/*
 * Compares Format and FormatW with expected text for conversions, flags, widths, star arguments
 * and length prefixes, including which string width %s, %hs and %ls take in each. It also checks
 * that a letter outside ASCII after a percent stays as text, that missing or mismatched arguments
 * print nothing, and that the UTF converters round-trip and put U+FFFD in place of malformed
 * input.
 */
#include <gtest/gtest.h>

#include <string>

#include "vq/misc/Format.h"
#include "vq/misc/Utf.h"

using vq::misc::Format;
using vq::misc::FormatW;

TEST(Format, NarrowConversions) {
  // %5i right-aligns -7 in five columns, %-4d pads 3 on the right and %04d pads 9 with zeros to
  // four digits.
  EXPECT_EQ(Format("%d|%5i|%-4d|%04d", 42, -7, 3, 9), "42|   -7|3   |0009");
  EXPECT_EQ(Format("%u %x %X %o", 4000000000u, 255, 255, 8), "4000000000 ff FF 10");
  EXPECT_EQ(Format("%u", -1), "4294967295");  // a 32-bit value keeps its Windows image
  EXPECT_EQ(Format("%.3f %g %e", 1.5, 0.25, 100.0), "1.500 0.25 1.000000e+02");
  EXPECT_EQ(Format("%s/%.2s/%5s/%-3s|", "abc", "xyz", "ab", "q"), "abc/xy/   ab/q  |");
  EXPECT_EQ(Format("%c%c", 'o', 'k'), "ok");
  EXPECT_EQ(Format("100%% %ls", u"wide"), "100% wide");
  // The star takes the width or precision from the argument before the value: width 4 for 7,
  // precision 1 for 2.25. Since 2.25 is exact in binary, the expected 2.2 shows the tie going to
  // the even digit.
  EXPECT_EQ(Format("%*d|%.*f", 4, 7, 1, 2.25), "   7|2.2");
  EXPECT_EQ(Format("%I64d %lld %hd", 5, 6, 7), "5 6 7");
  EXPECT_EQ(Format("%s", std::string("owned")), "owned");
}

TEST(Format, WideFormatTreatsPercentSAsWide) {
  // In FormatW a plain %s takes a wide string and %hs a narrow one, while %ls takes a wide string
  // in both functions.
  EXPECT_EQ(FormatW(u"%s and %hs, %ls: %d", u"wide", "narrow", u"ж", 5), u"wide and narrow, ж: 5");
  EXPECT_EQ(FormatW(u"%c", char16_t(u'я')), u"я");
}

TEST(Format, LetterOutsideAsciiIsNeverAConversion) {
  // Each of these letters has the low byte of a conversion letter.
  for (const char16_t letter : {u'\u0173', u'\u0164', u'\u0169', u'\u0178', u'\u0166'}) {
    const std::u16string format = std::u16string(u"%") + letter + u"|%d";
    EXPECT_EQ(FormatW(format, 7), std::u16string(u"%") + letter + u"|7") << int(letter);
  }
  EXPECT_EQ(Format("%\xC5\xB3|%d", 7), "%\xC5\xB3|7");
}

// %n is printed as text and not performed, and the %d after it still takes 3. An unknown
// conversion such as %q is kept, and a lone trailing percent is dropped.
TEST(Format, MissingOrMismatchedArgumentsPrintNothing) {
  struct Case {
    std::string got;
    const char* expected;
  } cases[] = {
      {Format("a%db%sc"), "abc"},
      {Format("%d-%d", 1), "1-"},
      {Format("%s", 12), ""},
      {Format("%d", "text"), ""},
      {Format("%n%d", 3), "%n3"},
      {Format("%s", static_cast<const char*>(nullptr)), "(null)"},
      {Format("trailing %"), "trailing "},
      {Format("%q", 1), "%q"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST(Utf, RoundTripsAndReplacesMalformedInput) {
  const std::string text = "A\xD0\x96\xE2\x82\xAC\xF0\x9F\x98\x80";  // A Ж € 😀
  const std::u16string wide = vq::misc::Utf8ToUtf16(text);
  EXPECT_EQ(wide, u"A\u0416\u20AC\U0001F600");
  EXPECT_EQ(vq::misc::Utf16ToUtf8(wide), text);
  EXPECT_EQ(vq::misc::Utf8ToUtf16("\xC0\x80x\xFF"), u"\uFFFDx\uFFFD");  // overlong form, stray byte
  EXPECT_EQ(vq::misc::Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

/*
 * Tests the text conversions between UTF-8, the narrow "Ansi" form and UTF-16, XML escaping, the
 * fixed forms ValueText writes for numbers, vectors, polygons and colours, and the small
 * wide-character StringFormat.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/TestSupport.h"
#include "vq/misc/StringFormat.h"
#include "vq/misc/Unicode.h"
#include "vq/misc/ValueText.h"

using namespace vq::misc;

TEST(TextConversion, ConvertsEveryDirection) {
  EXPECT_EQ(Utf8ToUnicode(""), u"");
  EXPECT_EQ(UnicodeToUtf8(u""), "");
  // The Ansi form takes and gives the same bytes as UTF-8 here, in both directions, including a
  // character that needs two UTF-16 units.
  EXPECT_EQ(AnsiToUnicode("\xD0\x96x\xF0\x9F\x98\x80"), u"\u0416x\U0001F600");
  EXPECT_EQ(UnicodeToAnsi(u"\u0416x\U0001F600"), "\xD0\x96x\xF0\x9F\x98\x80");
  // An invalid byte becomes U+FFFD, and the rest of the text is kept.
  EXPECT_EQ(Utf8ToUnicode("a\xFF" "b"), u"a\uFFFDb");
  EXPECT_EQ(Utf8ToAnsi("\xC3\xA9"), "\xC3\xA9");
  EXPECT_EQ(AnsiToUtf8("plain"), "plain");
  EXPECT_EQ(Utf8ToUnicode(std::string("ab\0cd", 5)), u"ab");  // texts end at their terminator
  const std::string big(70000, 'z');
  // More than 65535 units come through whole.
  EXPECT_EQ(Utf8ToUnicode(big).size(), big.size());
}

TEST(TextConversion, EscapesForXml) {
  EXPECT_EQ(XmlEscape("a<b & 'c'"), "a&lt;b &amp; &apos;c&apos;");
  // Tab, newline and carriage return are written as hex references, while other bytes above 0x7F
  // pass through.
  EXPECT_EQ(XmlEscape("\t\n\r\"x>"), "&#x09;&#x0A;&#x0D;&quot;x&gt;");
  EXPECT_EQ(XmlEscape("\xC3\xA9"), "\xC3\xA9");
  EXPECT_EQ(UnicodeToXmlText(u"<\u00e9>"), "&lt;\xC3\xA9&gt;");
  EXPECT_EQ(AnsiToXmlText("&"), "&amp;");
}

TEST(ValueText, WritesThreeDecimalsOnlyForFractions) {
  struct Case {
    float value;
    const char* text;
  } cases[] = {{0.0f, "0"}, {0.001f, "0.001"}, {0.0001f, "0.000"}, {2.5f, "2.500"},
               {1.0f, "1"}, {-0.25f, "-0.250"}, {-3.0f, "-3"}};
  for (const Case& c : cases) EXPECT_STREQ(FloatToString(c.value), c.text) << c.value;
  EXPECT_STREQ(IntToString(-42), "-42");
  EXPECT_STREQ(BoolToString(false), "false");
  EXPECT_STREQ(ShortVectorToString(-3, 7), "-3 7");
  EXPECT_STREQ(RectToString(1.0f, 2.5f, 3.0f, 0.25f), "1 2.500 3 0.250");
  EXPECT_STREQ(RectToString(Rect<float>(1.0f, 2.5f, 3.0f, 0.25f)), "1 2.500 3 0.250");
  EXPECT_STREQ(VectorToString(Vector<float>(0.5f, 2.0f)), "0.500 2");
  EXPECT_STREQ(IntVectorToString(Vector<int>(-4, 9)), "-4 9");
  EXPECT_STREQ(PolyToString(Poly<4>(Vector<float>(0, 0), Vector<float>(1.5f, 0), Vector<float>(1, 2), Vector<float>(0, 2))),
               "0 0 1.500 0 1 2 0 2");
  // Colours are written as signed 32-bit numbers: 0x80FF0000 is 2164195328, and subtracting 2^32
  // gives -2130771968. The second colour is 0xFF0000FF read the same way.
  EXPECT_STREQ(ColorToString(vq::graphics::Color(0x80FF0000u)), "-2130771968");
  EXPECT_STREQ(ColorToString(vq::graphics::Color(0, 0, 255)), "-16776961");
}

TEST(StringFormat, FormatsTheSmallWideSyntax) {
  struct Case {
    std::u16string got;
    const char16_t* expected;
  };
  // Every case also checks that the returned count equals the length actually written.
  auto run = [](const char16_t* _format, auto... _args) {
    char16_t buffer[64];
    const int n = StringFormat(buffer, 64, _format, _args...);
    EXPECT_EQ(static_cast<std::size_t>(n), std::u16string(buffer).size());
    return std::u16string(buffer);
  };
  const Case cases[] = {
      {run(u"%03i", 7), u"007"},
      {run(u"%5s", u"ab"), u"   ab"},
      {run(u"%05s", u"ab"), u"   ab"},
      {run(u"100%%"), u"100%"},
      {run(u"%li/%d", 12, 3), u"12/3"},
      {run(u"%.2f", 1.5), u"1.50"},
      {run(u"%x!", 5), u"x!"},
      {run(u"%s and %s", u"one"), u"one and "},
      {run(u"%4i", -3), u"  -3"},
      {run(u"end%"), u"end"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST(StringFormat, StopsAtTheEndOfTheBuffer) {
  char16_t buffer[6];
  EXPECT_EQ(StringFormat(buffer, 0, u"abc"), 0);
  // The capacity includes the terminator: 6 leaves room for 5 characters, and 0 writes nothing.
  EXPECT_EQ(StringFormat(buffer, 6, u"%s", u"abcdefgh"), 5);
  EXPECT_EQ(std::u16string(buffer), u"abcde");
  EXPECT_EQ(StringFormat(buffer, 4, u"%f", 123456.0), 3);
  EXPECT_EQ(std::u16string(buffer), u"123");
  k47test::AssertionRecorder asserts;
  // "%u" is reported through an assertion and writes one character.
  EXPECT_EQ(StringFormat(buffer, 6, u"%u", 5), 1);
  EXPECT_TRUE(asserts.Saw("0"));
}

// Argument scores and extracted values of the built-in parameter types, wide texts, and the
// text conversion rings.
#include <cstring>
#include <string>

#include "LuaTestFixture.h"
#include "TestClasses.h"
#include "vq/misc/Utf.h"

namespace k47test {
namespace {

// Each instantiation returns its argument, so a script sees how a Lua value converts to T and
// back.
template <class T>
T Echo(T _value) {
  return _value;
}
std::string g_Joined;
// Nine wide texts at once are joined with "|" into one string, so one check shows all nine arrived
// intact and in order.
void JoinNine(const char16_t* _a, const char16_t* _b, const char16_t* _c, const char16_t* _d, const char16_t* _e,
              const char16_t* _f, const char16_t* _g, const char16_t* _h, const char16_t* _i) {
  g_Joined.clear();
  for (const char16_t* text : {_a, _b, _c, _d, _e, _f, _g, _h, _i}) g_Joined += vq::misc::Utf16ToUtf8(text) + "|";
}
// Gives 1 for a null text, telling nil apart from the empty text, which gives 0.
int IsNull(const char* _text) { return _text == nullptr ? 1 : int(std::strlen(_text)); }
// Gives -1 for null, otherwise the count of UTF-16 units.
int WideLength(const char16_t* _text) { return _text ? int(vq::misc::WideLength(_text)) : -1; }
// Narrows on the native side: 65535 becomes the short -1.
short EchoShort(int _value) { return short(_value); }
bool IsNpos(std::size_t _position) { return _position == std::string::npos; }
std::size_t Npos() { return std::string::npos; }
// A value beyond 32 bits; the test expects scripts to receive 4294967295.
unsigned long Huge() { return 5000000000ul; }

class ConversionsTest : public LuaTest {
 protected:
  void SetUp() override {
    LuaTest::SetUp();
    Bind([](vexbind::CHost& _host) {
      _host.Bind(vexbind::Namespace("c")
                     .AddFunction(vexbind::Function("Int", &Echo<int>))
                     .AddFunction(vexbind::Function("Unsigned", &Echo<unsigned>))
                     .AddFunction(vexbind::Function("Short", &Echo<short>))
                     .AddFunction(vexbind::Function("Float", &Echo<float>))
                     .AddFunction(vexbind::Function("Bool", &Echo<bool>))
                     .AddFunction(vexbind::Function("Char", &Echo<char>))
                     .AddFunction(vexbind::Function("WChar", &Echo<char16_t>))
                     .AddFunction(vexbind::Function("Text", &IsNull))
                     .AddFunction(vexbind::Function("Wide", &WideLength))
                     .AddFunction(vexbind::Function("ShortResult", &EchoShort))
                     .AddFunction(vexbind::Function("Nine", &JoinNine))
                     .AddFunction(vexbind::Function("Size", &Echo<std::size_t>))
                     .AddFunction(vexbind::Function("IsNpos", &IsNpos))
                     .AddFunction(vexbind::Function("Npos", &Npos))
                     .AddFunction(vexbind::Function("Huge", &Huge)));
    });
  }
};

TEST_F(ConversionsTest, BuiltInParametersConvertLuaValues) {
  struct Case {
    const char* call;
    const char* result;
  };
  // Ints truncate toward zero; NaN, the infinities and 1e300 all give the lowest int; Unsigned
  // wraps -1 but gives 0 for 1e300; Short(65537) wraps to 1; 1e300 as a float is inf.
  const Case cases[] = {
      {"c.Int(2.7)", "2"},
      {"c.Int(-2.7)", "-2"},
      {"c.Int(true)", "1"},
      {"c.Int(0/0)", "-2147483648"},
      {"c.Int(1/0)", "-2147483648"},
      {"c.Int(1e300)", "-2147483648"},
      {"c.Unsigned(-1)", "4294967295"},
      {"c.Unsigned(4294967295)", "4294967295"},
      {"c.Unsigned(1e300)", "0"},
      {"c.Short(65537)", "1"},
      {"c.ShortResult(65535)", "-1"},
      {"c.Float(1e300)", "inf"},
      {"c.Float(0.5)", "0.5"},
      {"c.Bool(0.5)", "false"},
      {"c.Bool(1.5)", "true"},
      {"c.Bool(false)", "false"},
      {"c.Char('A')", "A"},
      {"c.Char('A') == 'A'", "true"},
      {"c.WChar('\\195\\169') == '\\195\\169'", "true"},
      {"c.Text(nil)", "1"},
      {"c.Text('')", "0"},
      {"c.Wide(nil)", "-1"},
      {"c.Wide('h\\195\\169llo')", "5"},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(c.call), c.result) << c.call;
  EXPECT_TRUE(Errors().empty()) << LastError();
}

// The engine's texts end at their first zero byte: a script's text holding one would reach it
// cut there, naming something else (the file before the zero), so it is refused whole, for a
// narrow and a wide text parameter alike, and the function is not called.
TEST_F(ConversionsTest, ATextHoldingAZeroByteIsRefusedWhole) {
  // Byte positions count from 1: in 'a\0bc' the zero is byte 2 of 4.
  ExpectReports({
      {"c.Text('a\\0bc')", "c.Text: a text holding a zero byte (byte 2 of 4) is refused: the engine would read it cut there\n"},
      {"c.Wide('\\0')", "c.Wide: a text holding a zero byte (byte 1 of 1) is refused: the engine would read it cut there\n"},
      {"c.Wide('abc\\0')", "c.Wide: a text holding a zero byte (byte 4 of 4) is refused: the engine would read it cut there\n"},
  });
  // Texts without a zero byte still convert after the refusals.
  ExpectResults({{"c.Text(nil)", "1"}, {"c.Wide('h\\195\\169llo')", "5"}});
}

TEST_F(ConversionsTest, SizesAndPositionsAreThirtyTwoBitForScripts) {
  // Scripts see sizes as 32-bit: 4294967296 and NaN give 0, both -1 and 4294967295 mean npos, and
  // npos and Huge come back as 4294967295.
  ExpectResults({
      {"c.Size(0)", "0"},
      {"c.Size(4294967295)", "4294967295"},
      {"c.IsNpos(4294967295)", "true"},
      {"c.IsNpos(-1)", "true"},
      {"c.IsNpos(4294967294)", "false"},
      {"c.Size(4294967296)", "0"},
      {"c.Size(0/0)", "0"},
      {"c.Npos()", "4294967295"},
      {"c.Huge()", "4294967295"},
  });
  EXPECT_TRUE(Errors().empty()) << LastError();
}

TEST_F(ConversionsTest, RefusedValuesScoreNoMatch) {
  // Wrong type, wrong character count or wrong argument count: a numeric text is not turned into
  // an int, and one or two arguments too many or too few match nothing.
  const char* calls[] = {"c.Int('5')", "c.Text(5)", "c.Char('ab')", "c.Char('')", "c.Bool('x')", "c.Wide(5)",
                         "c.Int({})",  "c.Int()",   "c.Int(1, 2)"};
  for (const char* call : calls) {
    // Cleared per call, so the count of one checks only this call's report.
    Errors().clear();
    EXPECT_EQ(Eval(call), "nil") << call;
    ASSERT_EQ(Errors().size(), 1u) << call;
    EXPECT_NE(Errors()[0].find("Caused by: no one can be used."), std::string::npos) << call;
  }
}

TEST_F(ConversionsTest, NineWideTextArgumentsArriveIntact) {
  Run("c.Nine('1', '2', '3', '4', '5', '6', '7', '8', '\\195\\169')");
  // The ninth text's two-byte character comes out as the same two bytes.
  EXPECT_EQ(g_Joined, "1|2|3|4|5|6|7|8|\xC3\xA9|");
  // Converting the nine texts registers no temporaries that outlive the call.
  EXPECT_EQ(Host().GetTemporaryCount(), 0u);
}

// Sixteen converted texts are kept at once: the 2000-character text converted first must still
// read whole after fifteen more conversions; null converts to null and the empty text to an empty
// wide text.
TEST(ConversionRingTest, KeepsSixteenTextsOfAnyLength) {
  const std::string longText(2000, 'x');
  const char16_t* first = vexbind::MultiByteToWide(longText.c_str());
  const char16_t* others[15];
  for (const char16_t*& other : others) other = vexbind::MultiByteToWide("y");
  EXPECT_EQ(vq::misc::WideLength(first), 2000u);
  EXPECT_EQ(std::string(vexbind::WideToMultiByte(u"\u00e9")), "\xC3\xA9");
  EXPECT_EQ(vexbind::WideToMultiByte(nullptr), nullptr);
  EXPECT_EQ(std::u16string(vexbind::MultiByteToWide("")), u"");
}

}  // namespace
}  // namespace k47test

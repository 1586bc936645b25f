// The fixed-capacity string classes of vq as scripts use them.
#include <string>

#include "MiscBindFixture.h"

namespace k47test {
namespace {

using FixedStringBindTest = BoundLuaTest;

TEST_F(FixedStringBindTest, TextSearchConcatenationAndEquality) {
  // w is built from the UTF-8 bytes of é, so its text and tostring give those same bytes back.
  Run("a = vq.StringA24('abcabc') w = vq.StringW28('h\\195\\169llo')");
  // A failed find gives 4294967295, the not-found position as a 32-bit unsigned number; an empty
  // search from 4 in 'abcabc' gives 4. == with a plain string is false because Lua does not call
  // __eq for a string, but calling __eq directly compares the text, and 23 characters fill
  // StringA24 just as 119 fill StringA120.
  ExpectResults({
      {"vq.StringA24().empty()", "true"},
      {"vq.StringA24().c_str()", ""},
      {"vq.StringA24(nil).empty()", "true"},
      {"a.empty()", "false"},
      {"a.find('c', 0)", "2"},
      {"a.find('c', 3)", "5"},
      {"a.find('x', 0)", "4294967295"},
      {"a.find('', 4)", "4"},
      {"tostring(a) == a.c_str()", "true"},
      {"w.c_str()", "h\xC3\xA9llo"},
      {"tostring(w)", "h\xC3\xA9llo"},
      {"w.find('l', 0)", "2"},
      {"(vq.StringA24('ab') + vq.StringA24('cd')).c_str()", "abcd"},
      {"(vq.StringA24('ab') + 'cd').c_str()", "abcd"},
      {"(vq.StringW60('ab') + 'cd').c_str()", "abcd"},
      {"vq.StringA24('ab') == vq.StringA24('ab')", "true"},
      {"vq.StringA24('ab') == vq.StringA24('ac')", "false"},
      {"vq.StringA24('ab') == vq.StringA32('ab')", "false"},
      {"vq.StringA24('ab') == 'ab'", "false"},
      {"getmetatable(a).__eq(a, 'abcabc')", "true"},
      {"getmetatable(a).__eq(a, 'abcab')", "false"},
      {"vq.StringA24(string.rep('x', 23)).c_str() == string.rep('x', 23)", "true"},
      {"vq.StringA120(string.rep('y', 119)).c_str() == string.rep('y', 119)", "true"},
  });
  EXPECT_TRUE(Errors().empty()) << LastError();
}

TEST_F(FixedStringBindTest, EveryClassIsBound) {
  // Nine classes are checked; StringA112 is not one of them and reads as nil.
  for (const char* name :
       {"StringA24", "StringA32", "StringA40", "StringA56", "StringA88", "StringA120", "StringW28", "StringW60",
        "StringW124"}) {
    EXPECT_EQ(Eval(std::string("vq.") + name + "('id').c_str()"), "id") << name;
  }
  EXPECT_EQ(Eval("vq.StringA112"), "nil");
}

// A cut text would name something else, so the binding refuses it (no development report):
// built from a script string, implicitly for a parameter, or as the sum of two strings.
TEST_F(FixedStringBindTest, OverlongTextIsRefusedNotCut) {
  // 20 plus 2 characters is 22, within the 23 that StringA24 holds, so the sum keeps all of it.
  ExpectResults({
      {"vq.StringA24(string.rep('x', 23)).c_str() == string.rep('x', 23)", "true"},
      {"(vq.StringA24(string.rep('a', 20)) + vq.StringA24('bc')).c_str() == string.rep('a', 20) .. 'bc'", "true"},
  });
  // 20 plus 5 is 25, over 23, so __add refuses it; a widget's name of 88 characters is refused by
  // its constructor at 87.
  ExpectReports({
      {"vq.StringA24(string.rep('x', 24))", "vq.StringA24 constructor: a text of 24 characters does not fit in 23\n"},
      {"vq.StringW28(string.rep('x', 100000))",
       "vq.StringW28 constructor: a text of 100000 characters does not fit in 27\n"},
      {"local s = vq.StringA24(string.rep('a', 20)) + vq.StringA24('bcdef')",
       "vq.StringA24.__add: a text of 25 characters does not fit in 23\n"},
      {"local w = vq.gui.CWidget(string.rep('i', 88), 0, 0)",
       "vq.gui.CWidget constructor: a text of 88 characters does not fit in 87\n"},
  });
}

TEST_F(FixedStringBindTest, SearchAtOrPastTheEndFindsNothing) {
  // 'abc' has length 3, so a search from 3 or from 7 finds nothing, and a nil search text finds
  // nothing either.
  ExpectResults({
      {"vq.StringA24('abc').find('c', 7)", "4294967295"},
      {"vq.StringA24('abc').find('c', 3)", "4294967295"},
      {"vq.StringA24('abc').find('c', 2)", "2"},
      {"vq.StringA24().find('x', 0)", "4294967295"},
      {"vq.StringA24('abc').find(nil, 0)", "4294967295"},
      {"vq.StringA24('abc').find('c', 2)", "2"},
  });
}

TEST_F(FixedStringBindTest, WrongArgumentsFailToMatch) {
  // A number, a table, a missing start or a file handle as the search text, and a number added to
  // a string, each give exactly one "Can't match" report.
  for (const char* chunk : {"vq.StringA24(5)", "vq.StringA24({})", "vq.StringA24('a').find('a')",
                            "vq.StringA24('a').find(io.stdout, 0)", "return vq.StringA24('a') + 5"}) {
    Errors().clear();
    Host().Run(chunk);
    ASSERT_EQ(Errors().size(), 1u) << chunk;
    EXPECT_NE(Errors()[0].find("Can't match"), std::string::npos) << chunk << ": " << Errors()[0];
  }
}

}  // namespace
}  // namespace k47test

// std.string and std.wstring as scripts use them: constructors, members, operators, overload
// choices, positions, and what becomes of bad positions, lengths and texts.
#include <string>

#include "LuaTestFixture.h"
#include "vq/lua/StdLuaBind.h"

// The engine string these tests hand out by reference is a global of the test program.
VEXBIND_LIVES_WITH_PROCESS(std::string);

namespace k47test {
namespace {

// Engine functions that take and give the engine's strings.
std::string g_Received;
std::u16string g_ReceivedWide;
void TakeText(const std::string& _text) { g_Received = _text; }
void TakeWideText(const std::u16string& _text) { g_ReceivedWide = _text; }
// Builds the five bytes "ab", a zero byte, then "cd" through the (pointer, count) constructor. A
// constructor taking the pointer alone would stop at the zero and give only "ab".
std::string ZeroInside() { return std::string("ab\0cd", 5); }
// EngineText and ConstEngineText share this string. It keeps its value from one test to the next,
// so a test that changes it through a script sets it again first.
std::string g_EngineText = "engine";
// Returns a non-const reference, so a script gets the engine's own string and can change it in
// place.
std::string& EngineText() { return g_EngineText; }
// Returns the same string through a const reference. Scripts see it typed as "std.string const",
// where only const members match.
const std::string& ConstEngineText() { return g_EngineText; }

class StringClassesTest : public LuaTest {
 protected:
  void SetUp() override {
    LuaTest::SetUp();
    // BindStd publishes the std namespace that the scripts below use. The eng namespace then gives
    // scripts the free functions above.
    Bind([](vexbind::CHost& _host) {
      vexbind::std_bind::BindStd(&_host);
      _host.Bind(vexbind::Namespace("eng")
                     .AddFunction(vexbind::Function("TakeText", &TakeText))
                     .AddFunction(vexbind::Function("TakeWideText", &TakeWideText))
                     .AddFunction(vexbind::Function("ZeroInside", &ZeroInside))
                     .AddFunction(vexbind::Function("EngineText", &EngineText))
                     .AddFunction(vexbind::Function("ConstEngineText", &ConstEngineText)));
    });
  }
};

TEST_F(StringClassesTest, ConstructorsAndNpos) {
  // t is a global that the copying constructors below read from.
  Run("t = std.string('text')");
  // npos prints as 4294967295, which is unsigned(-1) in 32 bits. A count past the text, as in
  // ('abc', 99), is cut to the text's length, and a count of -1 becomes npos, so it means "to the
  // end". nil constructs an empty string, and a string a script constructs is owned by Lua. In the
  // wide string, the two bytes after 'h' form one character, so size() is 2, and printing converts
  // that character back to the same bytes.
  ExpectResults({
      {"std.string.npos", "4294967295"},
      {"std.wstring.npos", "4294967295"},
      {"std.string().empty()", "true"},
      {"std.string(t)", "text"},
      {"std.string('abc')", "abc"},
      {"std.string('abc', 2)", "ab"},
      {"std.string('abc', 99)", "abc"},
      {"std.string(t, 1)", "ext"},
      {"std.string(t, 1, 2)", "ex"},
      {"std.string(t, 1, -1)", "ext"},
      {"std.string(3, 'z')", "zzz"},
      {"std.string(nil)", ""},
      {"__get_typeex(std.string('x'))", "std.string owned"},
      {"std.wstring('h\\195\\169')", "h\xC3\xA9"},
      {"std.wstring('h\\195\\169').size()", "2"},
      {"std.wstring(2, '\\195\\169')", "\xC3\xA9\xC3\xA9"},
      {"std.wstring(std.wstring('abc'), 1)", "bc"},
  });
  // Every expectation above had to run without a report; LastError shows the first one that did
  // not.
  EXPECT_TRUE(Errors().empty()) << LastError();
}

// The members in the order of their table, each with a form scripts write.
TEST_F(StringClassesTest, MembersFollowTheStandardLibrary) {
  // s holds the eleven characters "hello world", and t the two letters "lo" that several calls
  // search for or insert.
  Run("s = std.string('hello world'); t = std.string('lo')");
  // Some worked cases. append(t, 1, 5) starts at the 'o' of "lo" and cuts the count of 5 to the
  // one character left, giving "abo". erase(1, -1) erases to the end because -1 is npos.
  // find_last_not_of('dl', -1) skips 'd' at 10 and 'l' at 9 and stops at 'r', position 8. rfind('o
  // ', 5) finds "o " starting at 4, which is not past 5. rfind(t, 2) finds nothing, since "lo"
  // starts at 3. compare(6, 99, t) compares "world" with "lo", which is positive because 'w' sorts
  // after 'l'.
  ExpectResults({
      {"std.string('ab').append('cd')", "abcd"},
      {"std.string('ab').append('cdef', 2)", "abcd"},
      {"std.string('ab').append(t, 1, 5)", "abo"},
      {"std.string('ab').append(t)", "ablo"},
      {"std.string('ab').append(2, 'x')", "abxx"},
      {"std.string('ab').assign('cd')", "cd"},
      {"std.string('ab').assign(3, 'y')", "yyy"},
      {"s.at(4)", "o"},
      {"s.c_str()", "hello world"},
      {"s.capacity() >= s.size()", "true"},
      {"s.compare(std.string('hello world'))", "0"},
      {"s.compare('hello') > 0", "true"},
      {"s.compare(0, 5, 'hello')", "0"},
      {"s.compare(6, 99, t) > 0", "true"},
      {"std.string('abcdef').erase(1, 2)", "adef"},
      {"std.string('abcdef').erase(1, -1)", "a"},
      {"s.find('o', 0)", "4"},
      {"s.find('o', 5)", "7"},
      {"s.find('ox', 0, 1)", "4"},
      {"s.find(t, 0)", "3"},
      {"s.find('xyz', 0)", "4294967295"},
      {"s.find_first_of('ow', 0)", "4"},
      {"s.find_first_not_of('hel', 0)", "4"},
      {"s.find_last_of('lo', -1)", "9"},
      {"s.find_last_not_of('dl', -1)", "8"},
      {"std.string('ad').insert(1, 'bc')", "abcd"},
      {"std.string('ad').insert(1, 'bcx', 2)", "abcd"},
      {"std.string('ad').insert(1, t)", "alod"},
      {"std.string('ad').insert(1, s, 6, 3)", "aword"},
      {"std.string('ad').insert(1, 2, '-')", "a--d"},
      {"s.length()", "11"},
      {"s.max_size()", "268435455"},
      {"std.string('abcdef').replace(1, 2, 'X')", "aXdef"},
      {"std.string('abcdef').replace(1, 2, t)", "alodef"},
      {"std.string('abcdef').replace(1, 2, 'XYZ', 2)", "aXYdef"},
      {"std.string('abcdef').replace(1, 2, 3, '.')", "a...def"},
      {"s.rfind('or', -1)", "7"},
      {"s.rfind('o ', 5)", "4"},
      {"s.rfind('lo', 99)", "3"},
      {"s.rfind('low', 99, 2)", "3"},
      {"s.rfind(t, 2)", "4294967295"},
      {"s.substr(6, 5)", "world"},
      {"s.substr(6, -1)", "world"},
      {"s.size()", "11"},
      {"s.empty()", "false"},
  });
  // The changing members run on globals so their effects can be read afterwards. resize(3, '-')
  // pads "x" with two dashes, and reserve(100) raises the capacity to at least 100.
  Run("u = std.string('abc'); u.push_back('d'); u.reserve(100); v = std.string('x'); v.resize(3, '-')");
  // swap exchanges the two strings' contents, so w reads "two" and x reads "one".
  Run("w = std.string('one'); x = std.string('two'); w.swap(x); c = std.string('gone'); c.clear()");
  ExpectResults({{"u", "abcd"}, {"u.capacity() >= 100", "true"}, {"v", "x--"}, {"w", "two"}, {"x", "one"},
                 {"c.empty()", "true"}});
  EXPECT_TRUE(Errors().empty()) << LastError();
}

TEST_F(StringClassesTest, OperatorsGiveNewStrings) {
  // s and t are two distinct objects with equal text, so == between them compares contents, not
  // identity.
  Run("s = std.string('ab'); t = std.string('ab')");
  // + and .. both build a new std.string, whichever side the Lua string stands on. s == 'ab' is
  // false because Lua calls __eq only when both operands are userdata (or both tables), so
  // userdata against a string is unequal without any call. Called directly, the metamethod
  // compares the text in either order and answers false for nil.
  ExpectResults({
      {"s + 'x'", "abx"},
      {"'x' + s", "xab"},
      {"s .. 'x'", "abx"},
      {"'x' .. s", "xab"},
      {"s .. t", "abab"},
      {"s + t", "abab"},
      {"__get_type(s .. 'x') .. ' ' .. __get_type('x' + s)", "std.string std.string"},
      {"s == t", "true"},
      {"s == std.string('ab')", "true"},
      {"s == 'ab'", "false"},
      {"s ~= std.string('x')", "true"},
      {"getmetatable(s).__eq(s, 'ab')", "true"},
      {"getmetatable(s).__eq('ab', s)", "true"},
      {"getmetatable(s).__eq(s, nil)", "false"},
      {"tostring(s)", "ab"},
      {"s", "ab"},
  });
  EXPECT_TRUE(Errors().empty()) << LastError();
}

// Which overload a call chooses, or why none is chosen.
TEST_F(StringClassesTest, OverloadChoices) {
  // s and w hold the same six letters, so the byte and wide versions can be compared side by side;
  // t is a one-letter std.string.
  Run("s = std.string('banana'); w = std.wstring('banana'); t = std.string('n')");
  // 'an' has two characters, so only the const char* rfind fits, and it finds the last "an" at 3.
  // A std.string argument picks the std.string overload, which finds the last 'a' at 5. Each
  // append returns its string, so calls chain: "x" becomes "xab".
  ExpectResults({
      {"s.rfind('an', 5)", "3"},
      {"s.rfind(std.string('a'), 5)", "5"},
      {"w.rfind('a', 4)", "3"},
      {"s.find('n', 0)", "2"},
      {"std.string('x').append('a').append('b')", "xab"},
      {"std.string('x').append(t)", "xn"},
      {"s.at(0)", "b"},
  });
  EXPECT_TRUE(Errors().empty()) << LastError();
  // A one-letter Lua string converts both to char and to const char*, so rfind('a', 5) fits two
  // overloads equally well and is refused. find with no position fits none, because every bound
  // find takes a position. resize is bound only with its fill character. push_back takes a char,
  // and neither a number nor a two-letter text converts to one. No __concat takes a number.
  ExpectReports({
      {"s.rfind('a', 5)",
       "Can't match method to call 'std.string.rfind', candidates are:\nrfind(char, unsigned) const\n"
       "rfind(const char*, unsigned) const\nParameters are:\n* string\n* number\nCaused by: ambiguity.\n"},
      {"s.find('x')",
       "Can't match method to call 'std.string.find', candidates are:\nfind(const char*, unsigned) const\n"
       "find(const char*, unsigned, unsigned) const\nfind(const std.string&, unsigned) const\n"
       "Parameters are:\n* string\nCaused by: no one can be used.\n"},
      {"s.resize(3)",
       "Can't match method to call 'std.string.resize', candidates are:\nresize(unsigned, char)\n"
       "Parameters are:\n* number\nCaused by: no one can be used.\n"},
      {"s.push_back(65)",
       "Can't match method to call 'std.string.push_back', candidates are:\npush_back(char)\n"
       "Parameters are:\n* number\nCaused by: no one can be used.\n"},
      {"s.push_back('ab')",
       "Can't match method to call 'std.string.push_back', candidates are:\npush_back(char)\n"
       "Parameters are:\n* string\nCaused by: no one can be used.\n"},
      {"x = s .. 5",
       "Can't match method to call 'std.string.__concat', candidates are:\n__concat(const std.string&, const "
       "std.string&) const\n__concat(const std.string&, const char*) const\n__concat(const char*, const "
       "std.string&) const\nParameters are:\n* custom class: std.string\n* number\nCaused by: no one can be used.\n"},
  });
}

TEST_F(StringClassesTest, SelfResultsReferToTheStringAndKeepItAlive) {
  // append returns a reference to s itself, not a copy, so r.append('c') also grows s. Its type
  // therefore lacks the "owned" mark that a constructed string carries.
  Run("s = std.string('a'); r = s.append('b'); r.append('c')");
  ExpectResults({{"s", "abc"}, {"__get_typeex(r)", "std.string"}});
  // A weak table sees what the collector keeps: the string stays while a reference to it
  // lives, each reference made from a reference keeps only the string, and all go at last.
  Run("weak = setmetatable({}, {__mode = 'v'}); weak.string = std.string('x'); r = weak.string.append('y') "
      "for i = 1, 5 do r = r.append('z'); weak[i] = r end");
  Collect();
  // Five references were stored in weak[1] to weak[5]. Only the one that r still holds survives,
  // so the count is 1, and through it the string "xyzzzzz" survives too.
  ExpectResults({{"weak.string", "xyzzzzz"}, {"r.append('!')", "xyzzzzz!"}, {"(function() local n = 0 for i = 1, 5 do if weak[i] then n = n + 1 end end return n end)()", "1"},
                 {"weak[5] == r", "true"}});
  // With r cleared, nothing holds the string any longer, so the next collection removes it from
  // the weak table.
  Run("r = nil");
  Collect();
  ExpectResults({{"weak.string", "nil"}});
  EXPECT_TRUE(Errors().empty()) << LastError();
}

TEST_F(StringClassesTest, LuaStringsStandForEngineStrings) {
  // Sets the shared global again, because an earlier test may have appended to it.
  g_EngineText = "engine";
  // A plain Lua string is accepted where the engine takes const std::string& or const
  // std::u16string&. For the wide one, the UTF-8 bytes are converted to UTF-16, as the next
  // comparison shows.
  Run("eng.TakeText('plain'); eng.TakeWideText('wide \\195\\169')");
  EXPECT_EQ(g_Received, "plain");
  EXPECT_EQ(g_ReceivedWide, u"wide \u00e9");
  // std.string and std.wstring objects pass to the same engine functions as the engine types they
  // wrap.
  Run("eng.TakeText(std.string('object')); eng.TakeWideText(std.wstring('w'))");
  EXPECT_EQ(g_Received, "object");
  EXPECT_EQ(g_ReceivedWide, u"w");
  Run("eng.EngineText().append('!')");
  EXPECT_EQ(g_EngineText, "engine!") << "a reference result is the engine's own string";
  ExpectResults({{"__get_typeex(eng.ConstEngineText())", "std.string const"}});
  // Clears earlier reports so that the size check below counts only the refused call.
  Errors().clear();
  // Through the const reference no non-const append matches, so the call is reported and the
  // engine string keeps "engine!".
  Run("eng.ConstEngineText().append('?')");
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0].find("Can't match method to call 'std.string.append const'"), 0u) << Errors()[0];
  EXPECT_EQ(g_EngineText, "engine!");
  // The host holds no temporary left over from the conversions in these calls.
  EXPECT_EQ(Host().GetTemporaryCount(), 0u);
}

// Text that is no plain text: zero bytes, nil, counts past the end, non-ASCII bytes.
TEST_F(StringClassesTest, UnusualTextsGiveDefinedResults) {
  // ZeroInside's string keeps all five bytes, but tostring and c_str stop at the zero byte at
  // index 2, while at(3) still reads 'c' beyond it. nil stands for the empty text: append and
  // insert leave "ab" as it was, compare finds "ab" greater, and find of the empty text from 1
  // answers 1. A count of 99 or -1 (npos) is cut to the two letters of "cd". A start of -1 lies
  // past the end, so find answers npos. A byte that begins no valid UTF-8 sequence comes back as
  // the replacement character before 'x'. A three-byte sequence makes one wide character.
  ExpectResults({
      {"eng.ZeroInside().size()", "5"},
      {"tostring(eng.ZeroInside())", "ab"},
      {"eng.ZeroInside().c_str()", "ab"},
      {"eng.ZeroInside().at(3)", "c"},
      {"std.string('ab').append(nil)", "ab"},
      {"std.string('ab').insert(1, nil)", "ab"},
      {"std.string('ab').compare(nil) > 0", "true"},
      {"std.string('ab').find(nil, 1)", "1"},
      {"std.string('ab').append('cd', 99)", "abcd"},
      {"std.string('ab').append('cd', -1)", "abcd"},
      {"std.string('ab').find('b', -1)", "4294967295"},
      {"std.wstring('\\255x')", "\xEF\xBF\xBDx"},
      {"std.wstring('\\226\\130\\172').size()", "1"},
      {"std.wstring('\\226\\130\\172').at(0)", "\xE2\x82\xAC"},
      {"std.wstring(nil).size()", "0"},
  });
  // In the reports that follow, bytes are counted from one, so the zero in 'a\0b' is byte 2 of 3.
  EXPECT_TRUE(Errors().empty()) << LastError();
  // A script's text that holds a zero byte would become a string cut there: it is refused.
  ExpectReports({
      {"s = std.string('a\\0b')", "std.string constructor: a text holding a zero byte (byte 2 of 3) is refused: the engine would read it cut there\n"},
      {"s = std.wstring('a\\0b')", "std.wstring constructor: a text holding a zero byte (byte 2 of 3) is refused: the engine would read it cut there\n"},
      {"s = std.string('x').append('a\\0b')", "std.string.append: a text holding a zero byte (byte 2 of 3) is refused: the engine would read it cut there\n"},
  });
}

// What the standard members would throw is reported under the member's name; the script goes on.
TEST_F(StringClassesTest, BadPositionsAndLengthsAreReported) {
  // Both strings are three characters long, so position 3 is already out of range for at.
  Run("s = std.string('abc'); w = std.wstring('abc')");
  // at needs a position below the length, so 3 fails. The other positions reported lie past the
  // length. Negative numbers wrap to unsigned: -2 becomes 4294967294 and -1 becomes 4294967295.
  // 1e12 wraps modulo 2^32 to 3567587328. append(268435455, 'x') on "abc" asks for 3 + 268435455 =
  // 268435458 characters, past the maximum.
  ExpectReports({
      {"x = s.at(99)", "std.string.at: position 99 is out of range (length 3)\n"},
      {"x = s.at(3)", "std.string.at: position 3 is out of range (length 3)\n"},
      {"x = s.substr(99, 1)", "std.string.substr: position 99 is out of range (length 3)\n"},
      {"x = s.erase(4, 1)", "std.string.erase: position 4 is out of range (length 3)\n"},
      {"x = s.insert(-2, 'x')", "std.string.insert: position 4294967294 is out of range (length 3)\n"},
      {"x = s.replace(9, 1, 'x')", "std.string.replace: position 9 is out of range (length 3)\n"},
      {"x = s.compare(9, 1, 'x')", "std.string.compare: position 9 is out of range (length 3)\n"},
      {"x = s.append(s, 9, 1)", "std.string.append: position 9 is out of range (length 3)\n"},
      {"x = std.string(s, 4)", "std.string constructor: position 4 is out of range (length 3)\n"},
      {"x = std.string(1e12, 'x')", "std.string constructor: length 3567587328 exceeds the maximum 268435455\n"},
      {"x = std.wstring(-1, 'x')", "std.wstring constructor: length 4294967295 exceeds the maximum 268435455\n"},
      {"s.reserve(-1)", "std.string.reserve: length 4294967295 exceeds the maximum 268435455\n"},
      {"s.resize(268435456, 'x')", "std.string.resize: length 268435456 exceeds the maximum 268435455\n"},
      {"x = s.append(268435455, 'x')", "std.string.append: length 268435458 exceeds the maximum 268435455\n"},
      {"x = w.at(3)", "std.wstring.at: position 3 is out of range (length 3)\n"},
  });
  // Each refused assignment left x unset and s unchanged, and the script carried on.
  ExpectResults({{"s", "abc"}, {"x", "nil"}});
}

// Positions in strings: the four kinds, moving, comparing, reading and writing through them.
TEST_F(StringClassesTest, PositionsWalkTheCharacters) {
  // other is a second string, so the reports below can mix positions from two containers.
  Run("s = std.string('abc'); other = std.string('xy')");
  // The end position is reached as _end because end is a reserved word in Lua and cannot follow a
  // dot. begin() and rbegin() are different kinds and are never equal. A const string hands out
  // the const kinds. A wide string's position reads a whole multi-byte character as one value.
  ExpectResults({
      {"s.begin().value", "a"},
      {"s.rbegin().value", "c"},
      {"(s.begin() + 2).value", "c"},
      {"(s.rbegin() + 1).value", "b"},
      {"(s._end() - 1).value", "c"},
      {"s.begin() + s.size() == s._end()", "true"},
      {"s.begin() < s._end()", "true"},
      {"s.rbegin() < s.rend()", "true"},
      {"s._end() <= s._end()", "true"},
      {"s._end() > s.begin()", "true"},
      {"s.begin() == s.rbegin()", "false"},
      {"__get_type(s.begin())", "std.string.iterator"},
      {"__get_type(s.rend())", "std.string.reverse_iterator"},
      {"__get_type(__const(std.string('x')).begin())", "std.string.const_iterator"},
      {"__get_type(__const(std.string('x')).rbegin())", "std.string.const_reverse_iterator"},
      {"__const(std.string('q')).begin().value", "q"},
      {"std.wstring('\\195\\169').begin().value", "\xC3\xA9"},
  });
  // j = i makes j the same object as i, so j.inc() moves i to 'b'. k = i + 0 is a new position at
  // 'b', which k.inc() moves to 'c' while i stays put.
  Run("i = s.begin(); j = i; j.inc(); k = i + 0; k.inc()");
  ExpectResults({{"i.value", "b"}, {"k.value", "c"}, {"i == j", "true"}});
  // Assigning a one-character text to value writes it into s, turning "abc" into "xbc".
  Run("s.begin().value = 'x'");
  ExpectResults({{"s", "xbc"}});
  // erase of one position returns the position of the character that followed it, here 'b'.
  Run("r = std.string('abc'); e = r.erase(r.begin())");
  ExpectResults({{"e.value", "b"}, {"r", "bc"}});
  // Erasing the whole range returns the end position of the now empty string.
  Run("r2 = std.string('abc'); e2 = r2.erase(r2.begin(), r2._end())");
  ExpectResults({{"e2 == r2._end()", "true"}, {"r2.empty()", "true"}});
  // The reverse positions of "xy" yield 'y' then 'x', so "ab" becomes "abyx".
  Run("a = std.string('ab'); a.insert(a._end(), other.rbegin(), other.rend())");
  ExpectResults({{"a", "abyx"}});
  // Inserting a's own full range at its start doubles it: "abyx" before "abyx".
  Run("a.insert(a.begin(), a.begin(), a._end())");
  ExpectResults({{"a", "abyxabyx"}});
  // insert returns the position of the inserted 'b'. The second insert then adds two '!' at the
  // end.
  Run("b = std.string('ac'); n = b.insert(b.begin() + 1, 'b'); b.insert(b._end(), 2, '!')");
  ExpectResults({{"b", "abc!!"}, {"n.value", "b"}});
  // "x" followed by "xy" is "xxy", and assigning its own reverse range gives "yxx".
  Run("c = std.string('x'); c.append(other.begin(), other._end()); c.assign(c.rbegin(), c.rend())");
  ExpectResults({{"c", "yxx"}});
  EXPECT_TRUE(Errors().empty()) << LastError();

  // value takes only a one-character text, and a const position has no setter. _end() and rend()
  // hold no character. begin() + 4 on three characters lands one past the end position (begin() +
  // 3). Positions from two strings cannot be compared, and erase needs a position inside s that is
  // not its end. After clear, i lies beyond the new length 0.
  ExpectReports({
      {"s.begin().value = 'xy'",
       "FreePropertyClass::PerformNewIndexOperator: can't convert params to call setter.\nParameters are:\n* string\n"},
      {"__const(std.string('q')).begin().value = 'x'",
       "FreePropertyClass::PerformNewIndexOperator: can't assign - no setter "
       "available.\n"},
      {"x = s._end().value", "std.string.iterator.value: the position is at the end"},
      {"x = s.rend().value", "std.string.reverse_iterator.value: the position is at the end"},
      {"s._end().inc()", "std.string.iterator.inc: the position is at the end"},
      {"s.begin().dec()", "std.string.iterator.dec: the position is at the start"},
      {"s.rbegin().dec()", "std.string.reverse_iterator.dec: the position is at the start"},
      {"x = s.begin() + 4", "std.string.iterator.__add: the position would leave the container"},
      {"x = s.begin() - 1", "std.string.iterator.__sub: the position would leave the container"},
      {"x = s.begin() == other.begin()", "std.string.iterator.__eq: the positions belong to two containers"},
      {"x = s.erase(other.begin())", "std.string.erase: the position belongs to another container"},
      {"x = s.erase(s._end())", "std.string.erase: the position is at the end"},
      {"x = s.erase(s._end(), s.begin())", "std.string.erase: the range ends before it starts"},
      {"s.insert(s.begin(), other._end(), other.begin())", "std.string.insert: the range ends before it starts"},
      {"i = s._end(); s.clear(); x = i.value",
       "std.string.iterator.value: the position is no longer inside its "
       "container"},
  });
  // Two positions cannot be subtracted from each other: the only __sub takes an int.
  ExpectReports({{"x = s.begin() - s.begin()",
                  "Can't match method to call 'std.string.iterator.__sub', candidates are:\n__sub(const "
                  "std.string.iterator&, int) const\nParameters are:\n* custom class: std.string.iterator\n* custom "
                  "class: std.string.iterator\nCaused by: no one can be used.\n"}});
  // Host().Run answers false on failure; no constructor is bound for a position.
  EXPECT_FALSE(Host().Run("x = std.string.iterator()")) << "positions are made only by their string";
}

}  // namespace
}  // namespace k47test

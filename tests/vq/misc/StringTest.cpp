/*
 * Tests the fixed-capacity String templates. It covers the stored image (an 8-byte header followed
 * by zero-filled characters), the 16-bit hash that equality uses before it compares characters,
 * search, removal and resizing, and how overfilling is cut and reported. Assertions and log lines
 * are caught with AssertionRecorder and LogCapture. A replaced global operator new counts heap
 * allocations while armed, so the last test can show that its string operations make none.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "support/TestSupport.h"
#include "vq/misc/String.h"

using vq::BasicString;
using vq::String;

namespace {

// Counts heap allocations while armed, to show that string operations never allocate.
bool g_CountAllocations = false;
// Read only by OperationsNeverAllocate, which sets it to zero before arming the counter.
int g_Allocations = 0;

}  // namespace

// The program's own allocation functions, to count what strings allocate: GCC takes a replaced
// operator delete's free for a mismatch with new once it inlines both.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t _size) {
  // Only armed calls are counted. Size 0 asks malloc for one byte, so a null return always means
  // out of memory, and new then throws bad_alloc as it must.
  if (g_CountAllocations) ++g_Allocations;
  if (void* p = std::malloc(_size ? _size : 1)) return p;
  throw std::bad_alloc();
}
// Both delete forms just free, since every block came from the malloc above.
void operator delete(void* _p) noexcept { std::free(_p); }
void operator delete(void* _p, std::size_t) noexcept { std::free(_p); }
#pragma GCC diagnostic pop

namespace {

// The characters start 8 bytes into the object, and every byte from there to the end is zero. So
// construction clears the whole buffer, not only the first character. N is the capacity, which the
// header reports as max_size.
template <class Char, int N>
void ExpectFreshImage() {
  String<Char, N> s;
  const auto* bytes = reinterpret_cast<const unsigned char*>(&s);
  EXPECT_EQ(reinterpret_cast<const unsigned char*>(s.c_str()) - bytes, 8) << N;
  EXPECT_EQ(s.size, 0u);
  EXPECT_EQ(s.max_size, N);
  EXPECT_EQ(s.hash, 0u);
  for (std::size_t i = 8; i < sizeof(s); ++i) ASSERT_EQ(bytes[i], 0) << "capacity " << N << " byte " << i;
}

TEST(String, EveryCapacityHasTheStoredImageZeroFilled) {
  ExpectFreshImage<char, 24>();
  ExpectFreshImage<char, 32>();
  ExpectFreshImage<char, 40>();
  ExpectFreshImage<char, 56>();
  ExpectFreshImage<char, 88>();
  ExpectFreshImage<char, 112>();
  ExpectFreshImage<char, 120>();
  ExpectFreshImage<char16_t, 28>();
  ExpectFreshImage<char16_t, 60>();
  ExpectFreshImage<char16_t, 124>();
}

TEST(String, HashTable) {
  struct Case {
    const char* bytes;
    vq::u32 count;
    vq::u16 expected;
  } cases[] = {
      {"", 0, 1},               // 0 is mapped to 1
      {"\0\0", 2, 1},           // a sum of 0 also gives 1
      {"a", 1, 0x0061},         // the odd byte pairs with a zero
      {"ab", 2, 0x6261},        // little-endian word
      {"abc", 3, 0xB193},       // 0x6261 rotated right by one, plus 0x0063
      {"abcd", 4, 0x1593},      // the sum wraps at 16 bits
  };
  for (const auto& c : cases) EXPECT_EQ(BasicString::CalcHash(c.bytes, c.count), c.expected) << c.bytes;
  EXPECT_EQ(vq::StringA24("abc").GetHash(), 0xB193);
  // Wide strings hash 16-bit units: 0x0061 rotated right by one is 0x8030, and adding 0x0062 gives
  // 0x8092.
  EXPECT_EQ(vq::StringW28(u"ab").GetHash(), 0x8092);  // words 0x0061, 0x0062
}

TEST(String, EqualsDecidesBySizeHashThenCharacters) {
  const vq::StringA24 abcd("abcd"), cbbd("cbbd"), abcd2("abcd"), abc("abc");
  // The hash stays 0 until something needs it.
  EXPECT_EQ(abcd.hash, 0u);
  // The sizes differ, so this is decided without hashing or comparing characters.
  EXPECT_FALSE(abcd == abc);
  EXPECT_TRUE(abcd == abcd2);
  // Equality computes and keeps the hash of both, even through const strings.
  EXPECT_NE(abcd.hash, 0u);
  EXPECT_NE(abcd2.hash, 0u);
  // "cb" is 0x6263, which rotates to 0xB131. Adding "bd", 0x6462, gives 0x11593, which wraps to
  // 0x1593, the same as "abcd". With size and hash equal, only the characters can tell the two
  // apart.
  ASSERT_EQ(cbbd.GetHash(), abcd.GetHash());  // a real collision
  EXPECT_FALSE(abcd == cbbd);
  EXPECT_TRUE(abcd != cbbd);
  EXPECT_TRUE(vq::StringW60(u"\u0416x") == vq::StringW60(u"\u0416x"));
  EXPECT_FALSE(vq::StringW60(u"\u0416x") == vq::StringW60(u"\u0417x"));
}

TEST(String, CopiesKeepTheHashAndChangesDropIt) {
  vq::StringA88 a("name");
  a.UpdateHash();
  const vq::StringA88 copy = a;
  // A copy carries the cached hash, but += and assignment reset it to 0, so a hash from older text
  // is never compared.
  EXPECT_EQ(copy.hash, a.hash);
  vq::StringA88 appended = a;
  appended += vq::StringA88("x");
  EXPECT_EQ(appended.hash, 0u);
  EXPECT_STREQ(appended.c_str(), "namex");
  vq::StringA88 assigned = a;
  assigned = "other";
  EXPECT_EQ(assigned.hash, 0u);
}

TEST(String, ComparesWithTextsAndOrders) {
  const vq::StringA32 b("b");
  EXPECT_TRUE(b == "b");
  EXPECT_TRUE(b != "ba");
  EXPECT_TRUE(b != "");
  // Compare returns -1, 0 or 1, not a character difference.
  EXPECT_EQ(b.Compare(1, "a"), 1);
  EXPECT_EQ(b.Compare(1, "c"), -1);
  EXPECT_EQ(b.Compare(1, "b"), 0);
  // Bytes compare as unsigned, so 0xC3 sorts above 'z'.
  EXPECT_EQ(vq::StringA32("\xC3\xA9").Compare(1, "z"), 1);  // unsigned characters
  EXPECT_TRUE(vq::StringA32("a") < b);
  EXPECT_TRUE(b > vq::StringA32("a"));
  EXPECT_TRUE(b <= vq::StringA32("b"));
  EXPECT_TRUE(vq::StringA32("ab") + vq::StringA32("cd") == "abcd");
  EXPECT_TRUE(vq::StringA24().empty());
  EXPECT_EQ(vq::StringA24("").GetSize(), 0u);
}

// The offset is where the search starts. An empty text is found at the offset itself, and a text
// longer than the string is never found.
TEST(String, FindTable) {
  const vq::StringA24 s("abcabc");
  struct Case {
    const char* text;
    vq::u32 offset;
    vq::u32 expected;
  } cases[] = {
      {"c", 0, 2}, {"c", 3, 5}, {"x", 0, BasicString::npos}, {"", 4, 4},
      {"abc", 0, 0}, {"abc", 3, 3}, {"abc", 1, 3}, {"cabca", 0, BasicString::npos},
  };
  for (const auto& c : cases) EXPECT_EQ(s.find(c.text, c.offset), c.expected) << c.text << " @" << c.offset;
  // Wide offsets and results count 16-bit units, not bytes.
  EXPECT_EQ(vq::StringW28(u"\u0416\u0416a").find(u"a", 1), 2u);
  EXPECT_EQ(BasicString::npos, 4294967295u);
}

TEST(String, FindPastTheEndIsReportedAndFindsNothing) {
  k47test::AssertionRecorder asserts;
  // Offset 7 is past the three characters. Offset 0 in an empty string also fails "_off < size",
  // so both are reported and both return npos.
  EXPECT_EQ(vq::StringA24("abc").find("a", 7), BasicString::npos);
  EXPECT_EQ(vq::StringA24().find("a", 0), BasicString::npos);
  EXPECT_TRUE(asserts.Saw("_off < size"));
}

// Remove drops the characters from index from up to, but not including, to: 1..3 on "abcdef" drops
// "bc" and leaves "adef". A start at or past the size, or after the end, is reported and leaves
// the text unchanged.
TEST(String, RemoveAndResize) {
  struct RemoveCase {
    vq::u32 from, to;
    const char* expected;
    bool reported;
  } removes[] = {
      {1, 3, "adef", false}, {2, 2, "abcdef", false}, {0, 6, "", false},
      {2, 100, "ab", false},  // the end is clamped to the text
      {6, 7, "abcdef", true}, {4, 2, "abcdef", true},
  };
  for (const auto& c : removes) {
    k47test::AssertionRecorder asserts;
    vq::StringA24 s("abcdef");
    s.Remove(1, c.from, c.to);
    EXPECT_STREQ(s.c_str(), c.expected) << c.from << "-" << c.to;
    EXPECT_EQ(s.GetSize(), std::strlen(c.expected));
    EXPECT_EQ(asserts.Count() > 0, c.reported) << c.from << "-" << c.to;
  }

  vq::StringA24 s("ab");
  s.Resize(1, 5, 'x');
  EXPECT_STREQ(s.c_str(), "abxxx");
  s.Resize(1, 1);
  EXPECT_STREQ(s.c_str(), "a");
  // Growing with no fill character keeps size 3 but puts '\0' at index 1, so c_str reads "a" while
  // GetSize reports 3.
  s.Resize(1, 3);
  EXPECT_EQ(s.GetSize(), 3u);
  EXPECT_EQ(s[1], '\0');
}

// Every way of overfilling a string: the change is reported, cut at the capacity, terminated,
// and nothing behind the string is touched.
TEST(String, OverflowIsReportedCutAndNeverWritesPastTheCapacity) {
  // The canary sits directly behind the string, so any write past its capacity changes it.
  struct Guarded {
    vq::StringA88 s;
    char canary[8] = "canary";
  };
  // 87 characters fill a StringA88 exactly, since one of its 88 slots holds the terminator.
  const std::string fits(87, 'f'), tooLong(88, 'L'), wayTooLong(300, 'W');
  struct Case {
    const char* name;
    void (*apply)(vq::StringA88&, const std::string&);
    const std::string* text;
    const char* report;
  } cases[] = {
      {"assign", [](vq::StringA88& s, const std::string& t) { s = t.c_str(); }, &tooLong, "len + 1 <= max_size"},
      {"assign far", [](vq::StringA88& s, const std::string& t) { s = t.c_str(); }, &wayTooLong,
       "len + 1 <= max_size"},
      {"append", [](vq::StringA88& s, const std::string& t) { s = "x"; s += vq::StringA88(t.c_str()); }, &fits,
       "size + _right->size < max_size"},
      {"append raw", [](vq::StringA88& s, const std::string& t) { s = "xy"; s.AppendRaw(1, t.c_str()); }, &fits,
       "sz + 1 < max_size"},
      {"assign count", [](vq::StringA88& s, const std::string& t) { s.Assign(1, t.c_str(), 200); }, &wayTooLong,
       "_chars_to_copy + 1 <= max_size"},
      {"resize", [](vq::StringA88& s, const std::string&) { s.Resize(1, 88, 'r'); }, &fits, "_new_size < max_size"},
  };
  // Every case ends at exactly 87 characters, terminated, with the canary unchanged. For example,
  // "x" followed by 87 'f' is one character too many, and the last one is cut.
  for (const auto& c : cases) {
    Guarded g;
    k47test::AssertionRecorder asserts;
    c.apply(g.s, *c.text);
    EXPECT_TRUE(asserts.Saw(c.report)) << c.name;
    EXPECT_EQ(g.s.GetSize(), 87u) << c.name;
    EXPECT_EQ(std::strlen(g.s.c_str()), 87u) << c.name;
    EXPECT_STREQ(g.canary, "canary") << c.name;
  }
}

// A narrow overflow is logged with the whole source text, while a text that fits logs nothing.
TEST(String, NarrowOverflowIsLoggedAndAFittingTextIsNot) {
  k47test::LogCapture log;
  const std::string fits(87, 'f'), tooLong(88, 'L');
  {
    vq::StringA88 s(fits.c_str());
    EXPECT_EQ(s.GetSize(), 87u);
  }
  EXPECT_FALSE(log.Contains("RawAssign"));
  k47test::AssertionRecorder asserts;
  vq::StringA88 s(tooLong.c_str());
  EXPECT_TRUE(log.Contains("[vq][3]: BasicString::RawAssign (len + 1 > max_size): " + tooLong + "\n"));
  EXPECT_EQ(std::string(s.c_str()), tooLong.substr(0, 87));
}

TEST(String, WideOverflowIsCutAtTheCapacity) {
  k47test::AssertionRecorder asserts;
  std::u16string text(40, u'\u0416');
  // 40 units into a capacity of 28 keeps the first 27.
  vq::StringW28 s(text.c_str());
  EXPECT_TRUE(asserts.Saw("len + 1 <= max_size"));
  EXPECT_EQ(std::u16string(s.c_str()), text.substr(0, 27));
}

TEST(String, NullTextAssignsTheEmptyString) {
  k47test::AssertionRecorder asserts;
  vq::StringA24 s("abc");
  s = static_cast<const char*>(nullptr);
  EXPECT_TRUE(s.empty());
  // The null is reported once, by exactly one assertion.
  EXPECT_EQ(asserts.Count(), 1u);
}

TEST(String, LoadedImagesAreCheckedBeforeUse) {
  vq::StringA24 good("abc");
  // A checked image must have the capacity the caller names, a size below that capacity and a
  // terminator at index size. Size 24 fails for capacity 24, and size 2 on "abc" fails because
  // index 2 holds 'c'.
  EXPECT_TRUE(good.IsValidImage(1, 24));
  EXPECT_FALSE(good.IsValidImage(1, 88));
  vq::StringA24 longSize = good;
  longSize.size = 24;
  EXPECT_FALSE(longSize.IsValidImage(1, 24));
  vq::StringA24 unterminated = good;
  unterminated.size = 2;
  EXPECT_FALSE(unterminated.IsValidImage(1, 24));
}

TEST(String, OperationsNeverAllocate) {
  vq::StringA88 a("alpha"), b("beta");
  vq::StringW60 w(u"wide");
  bool equal = false;
  vq::u32 found = 0;
  g_Allocations = 0;
  // Counting is armed only around the block, so building a, b and w is not counted, but everything
  // made and destroyed inside the block is.
  g_CountAllocations = true;
  {
    vq::StringA88 c = a + b;
    c += a;
    c.AppendRaw(1, "raw");
    c.Resize(1, 30, '-');
    c.Remove(1, 2, 5);
    c = "assigned";
    equal = (c == a) || (c == "x");
    // "ign" starts at index 3 of "assigned" and "d" at index 2 of "wide", so found is 5. None of
    // the comparisons hold, so equal stays false.
    found = c.find("ign", 1) + w.find(u"d", 0);
    vq::StringW60 w2 = w;
    w2 += w;
    equal = equal || w2 == w;
  }
  g_CountAllocations = false;
  EXPECT_EQ(g_Allocations, 0);
  EXPECT_FALSE(equal);
  EXPECT_EQ(found, 2u + 3u);
}

}  // namespace

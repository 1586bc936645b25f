/*
 * Checks that CStringTable takes its strings from the loose files under properties/: a compiled
 * image (strings.bindump, or strings.xml.bin_utf16le) when the image passes its checks, otherwise
 * strings.xml. It also checks that "$id" references in other texts are expanded. Before each test
 * the fixture moves into a fresh temporary folder and sets a preferred language, and it undoes
 * both afterwards, so each CGamePack opened on "game.pack" reads only what the test wrote there. A
 * missing id gives a fixed "has not found" text instead of a failure.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "support/TestSupport.h"
#include "vq/diag/Message.h"
#include "vq/misc/GamePack.h"
#include "vq/misc/StringImage.h"
#include "vq/misc/StringTable.h"
#include "vq/misc/sys/Language.h"

using vq::misc::CGamePack;
using vq::misc::CStringTable;
namespace strings = vq::misc::strings;

namespace {

class StringTableTest : public ::testing::Test {
 protected:
  // The folder is changed before mkdir runs, so properties/ and every relative path the tests
  // write end up inside the temporary folder.
  void SetUp() override {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    m_OldCwd = cwd;
    ASSERT_EQ(chdir(m_Dir.Path().c_str()), 0);
    ASSERT_EQ(system("mkdir -p properties"), 0);
    vq::diag::message::Supress(true);
    vq::misc::sys::SetUserPreferredLanguage("xx");
  }
  void TearDown() override {
    vq::misc::sys::SetUserPreferredLanguage(nullptr);
    vq::diag::message::Supress(false);
    // The old folder comes back here, before m_Dir is destroyed along with the fixture.
    ASSERT_EQ(chdir(m_OldCwd.c_str()), 0);
  }
  // Wraps the given elements in the XML declaration and a <strings> root, so a test only writes
  // its <s> elements.
  static void Xml(const std::string& _body) {
    k47test::WriteFile("properties/strings.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<strings>" + _body + "</strings>");
  }
  // Reinterprets the 32-bit words as raw bytes in native order, four per word, so the file holds
  // exactly the image BuildImage produced.
  static std::string Bytes(const std::vector<vq::u32>& _image) {
    return std::string(reinterpret_cast<const char*>(_image.data()), _image.size() * 4);
  }

  k47test::TempDir m_Dir;
  std::string m_OldCwd;
};

}  // namespace

TEST_F(StringTableTest, CompilesTheXmlAndExpandsReferences) {
  // Elements with no id, and one spelled ID, sit among the numbered ones. Id 8 stays absent below
  // even though an element follows ID='7'.
  Xml("<s id='12'>twelve</s><s id='3'>three</s><s id='0'>zero</s>"
      "<s>no id yet</s><s ID='7'>first</s><s>second</s><s id='9'>caf\xC3\xA9 &amp; co</s>");
  CGamePack pack("game.pack");
  CStringTable table;
  table.Load(pack);
  EXPECT_EQ(std::u16string(table.GetString(12)), u"twelve");
  EXPECT_EQ(std::u16string(table.GetString(7)), u"first");
  EXPECT_EQ(std::u16string(table.GetString(9)), u"caf\u00e9 & co");
  EXPECT_EQ(std::u16string(table.GetString(8)), u"String \"$8\" has not found!");
  // "$$" writes one "$". A "$" with no digits after it reads as id 0, so "$x" gives "zerox". A
  // number too large for an int is clamped to 2147483647 and then looked up like any other id.
  struct Case {
    const char16_t* text;
    const char16_t* expanded;
  } cases[] = {
      {u"$12 and $3.", u"twelve and three."},
      {u"$$5", u"$5"},
      {u"$x", u"zerox"},
      {u"end $3", u"end three"},
      {u"$99999999999999999999", u"String \"$2147483647\" has not found!"},
      {u"plain", u"plain"},
  };
  for (const Case& c : cases) EXPECT_EQ(table.FormatByStringsID(c.text), c.expanded);
  // A null text expands to the empty string.
  EXPECT_EQ(table.FormatByStringsID(static_cast<const char*>(nullptr)), u"");
}

TEST_F(StringTableTest, UsesAValidImageInPlace) {
  const std::string dump = Bytes(strings::BuildImage({{5, u"five"}, {1, u"one"}}, strings::kDumpMagic));
  k47test::WriteFile("properties/strings.bindump", dump);
  CGamePack pack("game.pack");
  CStringTable table;
  table.Load(pack);
  EXPECT_EQ(std::u16string(table.GetString(1)), u"one");
  EXPECT_EQ(std::u16string(table.GetString(5)), u"five");

  // With the dump gone, a second Load on the same table picks up the compiled file and its id 2.
  ASSERT_EQ(std::remove("properties/strings.bindump"), 0);
  k47test::WriteFile("properties/strings.xml.bin_utf16le",
                     Bytes(strings::BuildImage({{2, u"two"}}, strings::kCompiledMagic)));
  table.Load(pack);
  EXPECT_EQ(std::u16string(table.GetString(2)), u"two");
}

TEST_F(StringTableTest, DamagedImagesFallBackToTheXml) {
  Xml("<s id='1'>from xml</s>");
  const std::string good = Bytes(strings::BuildImage({{1, u"from dump"}}, strings::kDumpMagic));
  // Copies the good image and overwrites one 32-bit word at a byte offset. Going by the case
  // names, offset 0 holds the magic, 4 the count and 12 the first string's offset.
  auto patch = [&](std::size_t _at, vq::u32 _value) {
    std::string image = good;
    std::memcpy(&image[_at], &_value, 4);
    return image;
  };
  struct Case {
    const char* name;
    std::string image;
  } cases[] = {
      {"compiled magic in the dump", patch(0, strings::kCompiledMagic)},
      {"count past the end", patch(4, 1000)},
      {"offset past the end", patch(12, 4096)},
      {"odd offset", patch(12, 17)},
      {"offset inside the records", patch(12, 8)},
      {"no terminator", good.substr(0, good.size() - 4)},
      {"shorter than its header", good.substr(0, 6)},
  };
  // Each damaged image needs a fresh table and log capture: the XML string must win, and the
  // corruption line must be logged.
  for (const Case& c : cases) {
    k47test::WriteFile("properties/strings.bindump", c.image);
    k47test::LogCapture log;
    CGamePack pack("game.pack");
    CStringTable table;
    table.Load(pack);
    EXPECT_EQ(std::u16string(table.GetString(1)), u"from xml") << c.name;
    EXPECT_TRUE(log.Contains("strings.bindump is corrupted or contains wrong encoding.")) << c.name;
  }
}

TEST_F(StringTableTest, NoSourceLeavesAnEmptyTableAndOneLogLine) {
  k47test::LogCapture log;
  CGamePack pack("game.pack");
  CStringTable table;
  table.Load(pack);
  // With neither an image nor an XML file, Load logs one failure line with this prefix and leaves
  // every lookup unanswered.
  EXPECT_TRUE(log.Contains("[StringTable][3]: Failed to load StringTable data"));
  EXPECT_EQ(std::u16string(table.GetString(7)), u"String \"$7\" has not found!");
}

TEST_F(StringTableTest, LocalStringsCompareTheirExpansions) {
  Xml("<s id='1'>Hello</s>");
  // The singleton is loaded with no pack argument, so it reads the loose files written above.
  vq::misc::g_StringTable::Instance().Load();  // loose files only: no game.pack in this folder
  // A CLocalString expands its text when it is built. Equality compares expansions, and raw text
  // on the right is expanded too, so "$2!" becomes a not-found text and does not match.
  const vq::misc::CLocalString a(u"$1!");
  const vq::misc::CLocalString b(u"Hello!");
  EXPECT_EQ(std::u16string(a.c_str()), u"Hello!");
  EXPECT_TRUE(a == b);
  EXPECT_TRUE(a == u"$1!");
  EXPECT_FALSE(a == u"$2!");
}

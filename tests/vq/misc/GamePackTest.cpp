/*
 * Exercises CGamePack, which serves named files from a game.pack image in the working folder and
 * from loose files there, preferring the pack over loose files and, within each, a copy under
 * "!langs/<code>/". Each fixture test runs in its own temporary folder with "de" as the preferred
 * language. Helpers write loose files, build images through pack::BuildImage and age folder times.
 * The tests cover lookup order, language fallback, refusal of damaged images, loose name rules,
 * the mapping limit, remembered folder listings and when they are dropped, prefix enumeration, and
 * the names BuildImage refuses.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "support/TestSupport.h"
#include "vq/misc/FileWatcher.h"
#include "vq/misc/GamePack.h"
#include "vq/misc/PackWriter.h"
#include "vq/misc/sys/FileSystem.h"
#include "vq/misc/sys/Language.h"
#include "vq/misc/sys/MemMap.h"

using vq::u32;
using vq::misc::CGamePack;
namespace pack = vq::misc::pack;

namespace {

// Runs each test in a fresh working folder with a fixed language, since the pack looks up
// loose files relative to the working folder.
class GamePackTest : public ::testing::Test {
 protected:
  // Saves the current folder for TearDown; after the chdir, relative names such as "game.pack" and
  // "Data" resolve inside the temporary folder.
  void SetUp() override {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    m_OldCwd = cwd;
    ASSERT_EQ(chdir(m_Dir.Path().c_str()), 0);
    vq::misc::sys::SetUserPreferredLanguage("de");
  }
  void TearDown() override {
    vq::misc::sys::SetUserPreferredLanguage(nullptr);
    ASSERT_EQ(chdir(m_OldCwd.c_str()), 0);
  }
  void Loose(const std::string& _name, const std::string& _data) {
    const std::string path = m_Dir.File(_name);
    // Creates the parent folders through the shell first, so nested names like "clips/sub/c.xml"
    // can be written in one call.
    ASSERT_EQ(system(("mkdir -p \"$(dirname '" + path + "')\"").c_str()), 0);
    k47test::WriteFile(path, _data);
  }
  void Pack(const std::vector<pack::Entry>& _entries) {
    std::string image, error;
    ASSERT_TRUE(pack::BuildImage(_entries, image, error)) << error;
    k47test::WriteFile(m_Dir.File("game.pack"), image);
  }
  // Gives a folder of the working folder the times of data installed an hour ago, so its
  // listing may be remembered.
  static void Settle(const char* _folder) {
    // times[0] is the access time and times[1] the modification time; both become the current time
    // minus 3600 seconds.
    timespec times[2] = {};
    ASSERT_EQ(clock_gettime(CLOCK_REALTIME, &times[0]), 0);
    times[0].tv_sec -= 3600;
    times[1] = times[0];
    ASSERT_EQ(utimensat(AT_FDCWD, _folder, times, 0), 0) << _folder;
  }
  // "Data/a.txt" holding "a", in folders whose listings may be remembered.
  void SettledDataFolder() {
    Loose("Data/a.txt", "a");
    Settle("Data");
    Settle(".");
  }
  // Copies the bytes before handing the pointer back with Release; "<absent>" marks a null result,
  // which an empty file also gives.
  static std::string Read(const CGamePack& _pack, const char* _name) {
    u32 size = 0;
    const void* data = _pack.GetFile(_name, &size);
    if (!data) return "<absent>";
    std::string text(static_cast<const char*>(data), size);
    _pack.Release(data);
    return text;
  }

  k47test::TempDir m_Dir;
  std::string m_OldCwd;
};

}  // namespace

// Each bit of present puts the file in one place: 1 the language copy in the pack, 2 the pack, 4
// the loose language copy, 8 the loose file, so 1 to 15 covers every non-empty set. For 6 the pack
// wins and is not localized; for 12 the loose language copy wins and is localized.
TEST_F(GamePackTest, FindsTheFirstOfTheFourPlacesInOrder) {
  const char* name = "properties/a.xml";
  const std::string localized = std::string("!langs/de/") + name;
  for (int present = 1; present < 16; ++present) {
    k47test::TempDir dir;
    ASSERT_EQ(chdir(dir.Path().c_str()), 0);
    // other.txt keeps the pack non-empty when neither pack bit is set.
    std::vector<pack::Entry> entries{{"other.txt", "x"}};
    if (present & 1) entries.push_back({localized, "lang-pack"});
    if (present & 2) entries.push_back({name, "pack"});
    std::string image, error;
    ASSERT_TRUE(pack::BuildImage(entries, image, error));
    k47test::WriteFile(dir.File("game.pack"), image);
    ASSERT_EQ(system(("mkdir -p " + dir.File("properties") + " " + dir.File("!langs/de/properties")).c_str()), 0);
    if (present & 4) k47test::WriteFile(dir.File(localized), "lang-loose");
    if (present & 8) k47test::WriteFile(dir.File(name), "loose");

    const CGamePack gamePack("game.pack");
    ASSERT_TRUE(gamePack.IsLoaded());
    const char* expected = (present & 1) ? "lang-pack" : (present & 2) ? "pack" : (present & 4) ? "lang-loose" : "loose";
    EXPECT_EQ(Read(gamePack, name), expected) << present;
    EXPECT_TRUE(gamePack.Access(name)) << present;
    const bool localizedExpected = (present & 1) || (!(present & 2) && (present & 4));
    EXPECT_EQ(gamePack.IsLocalized(name), localizedExpected) << present;
  }
  ASSERT_EQ(chdir(m_Dir.Path().c_str()), 0);
}

TEST_F(GamePackTest, RegionalLanguageFallsBackToItsBaseCode) {
  // "en-US" falls back to "en", so t.txt comes from "!langs/en/"; the log still shows the code as
  // it was set. The last read shows a backslash matching a stored forward slash.
  vq::misc::sys::SetUserPreferredLanguage("en-US");
  Pack({{"!langs/en/t.txt", "english"}, {"t.txt", "plain"}, {"dir/x.txt", "x"}});
  k47test::LogCapture log;
  const CGamePack gamePack("game.pack");
  EXPECT_TRUE(log.Contains("[gamepack][1]: User preferred language: en-US"));
  EXPECT_STREQ(gamePack.GetLanguage(), "en");
  EXPECT_EQ(Read(gamePack, "t.txt"), "english");
  EXPECT_EQ(Read(gamePack, "dir\\x.txt"), "x");
}

TEST_F(GamePackTest, LongLocalizedNamesAreNotSearchedInTheLanguageRange) {
  const std::string name101(101, 'n');  // "!langs/de/" + 101 = 111 characters
  const std::string name100(100, 'm');  // 110 characters: still searched
  Pack({{"!langs/de/" + name101, "lang"}, {name101, "plain"}, {"!langs/de/" + name100, "lang"}, {name100, "plain"}});
  const CGamePack gamePack("game.pack");
  // The language copy of the 101-character name would be 111 long, past the 110 that are searched,
  // so the plain entry is served although the pack holds both.
  EXPECT_EQ(Read(gamePack, name101.c_str()), "plain");
  EXPECT_EQ(Read(gamePack, name100.c_str()), "lang");
}

TEST_F(GamePackTest, DamagedPacksAreRefusedAndLooseFilesStillServe) {
  std::string good, error;
  ASSERT_TRUE(pack::BuildImage({{"a.txt", "aa"}, {"b.txt", "bbbb"}}, good, error));
  // Returns a copy of the good image with four bytes at _at overwritten by _value in host byte
  // order.
  auto patch = [&](std::size_t _at, u32 _value) {
    std::string image = good;
    std::memcpy(&image[_at], &_value, 4);
    return image;
  };
  // Directory records follow the header, 128 bytes each. As the cases use them, the hash lies at
  // +4, the name at +8 for 112 bytes, the size at +120 and the offset at +124.
  const std::size_t rec0 = pack::kHeaderSize, rec1 = pack::kHeaderSize + 128;
  std::string unsorted = good;
  // Swapping the two whole records keeps each intact but puts b.txt before a.txt.
  std::swap_ranges(unsorted.begin() + rec0, unsorted.begin() + rec1, unsorted.begin() + rec1);
  std::string unterminated = good;
  // Fills the whole 112-byte name field, leaving no terminating zero.
  std::memset(&unterminated[rec0 + 8], 'x', 112);
  struct Case {
    const char* name;
    std::string image;
  } cases[] = {
      {"wrong magic", patch(0, 0x01505157)},
      {"size one byte off", patch(8, static_cast<u32>(good.size() + 1))},
      {"truncated", good.substr(0, good.size() - 1)},
      {"count too large", patch(4, 0x10000000)},
      {"offset past the end", patch(rec1 + 124, static_cast<u32>(good.size()))},
      {"size past the end", patch(rec1 + 120, 0xFFFFFFF0)},
      {"offset inside the directory", patch(rec0 + 124, 8)},
      {"unsorted directory", unsorted},
      {"name without terminator", unterminated},
      {"wrong hash", patch(rec0 + 4, 0x12345)},
      {"header only", good.substr(0, 6)},
  };
  // The loose a.txt shows that a refused pack leaves loose lookups working, while b.txt, held only
  // in the pack, is absent.
  Loose("a.txt", "loose a");
  for (const Case& c : cases) {
    k47test::WriteFile(m_Dir.File("game.pack"), c.image);
    k47test::LogCapture log;
    k47test::AssertionRecorder asserts;
    const CGamePack gamePack("game.pack");
    EXPECT_FALSE(gamePack.IsLoaded()) << c.name;
    EXPECT_TRUE(log.Contains("[gamepack][3]: game.pack is invalid")) << c.name;
    EXPECT_EQ(Read(gamePack, "a.txt"), "loose a") << c.name;
    EXPECT_EQ(Read(gamePack, "b.txt"), "<absent>") << c.name;
  }
}

// Loose lookups ignore case and treat backslashes as slashes; a name that climbs out with ".." is
// not found.
TEST_F(GamePackTest, LooseFilesAcceptBackslashesAndAnyCase) {
  Loose("sounds/Short.OGG", "ogg");
  const CGamePack gamePack("game.pack");
  EXPECT_EQ(Read(gamePack, "sounds/short.ogg"), "ogg");
  EXPECT_EQ(Read(gamePack, "SOUNDS\\short.ogg"), "ogg");
  EXPECT_TRUE(gamePack.Access("sounds\\SHORT.ogg"));
  EXPECT_FALSE(gamePack.Access("sounds/missing.ogg"));
  EXPECT_FALSE(gamePack.Access("../x/sounds/short.ogg"));
}

TEST_F(GamePackTest, AnEmptyLooseFileExistsButCannotBeRead) {
  Loose("empty.txt", "");
  const CGamePack gamePack("game.pack");
  EXPECT_TRUE(gamePack.Access("empty.txt"));
  EXPECT_EQ(Read(gamePack, "empty.txt"), "<absent>");
}

TEST_F(GamePackTest, ReleaseKeepsThePackAndFreesLooseMappings) {
  Pack({{"in.txt", "packed"}});
  Loose("out.txt", "loose");
  const CGamePack gamePack("game.pack");
  u32 size = 0;
  const void* packed = gamePack.GetFile("in.txt", &size);
  ASSERT_NE(packed, nullptr);
  EXPECT_EQ(gamePack.GetFileSize(packed), 6u);
  // Releasing a pointer into the pack leaves the pack loaded, so the same entry reads again.
  gamePack.Release(packed);
  EXPECT_EQ(Read(gamePack, "in.txt"), "packed");

  // Every slot is taken and given back, so the loose file can still be mapped afterwards.
  std::vector<const void*> held;
  {
    k47test::AssertionRecorder asserts;
    // Asks for more mappings than exist and stops at the first refusal. The pack holds one slot,
    // so kMaxMappings - 1 loose mappings succeed, and the refusal raises an assertion recorded as
    // "0".
    for (int i = 0; i < vq::misc::sys::kMaxMappings + 8; ++i) {
      const void* data = gamePack.GetFile("out.txt", &size);
      if (!data) break;
      held.push_back(data);
    }
    EXPECT_EQ(held.size(), static_cast<std::size_t>(vq::misc::sys::kMaxMappings - 1));  // the pack holds one
    EXPECT_TRUE(asserts.Saw("0"));
  }
  // Giving every mapping back frees the slots, so out.txt can be mapped again.
  for (const void* data : held) gamePack.Release(data);
  EXPECT_EQ(Read(gamePack, "out.txt"), "loose");
}

// Small loose files are read, larger ones mapped: both give every byte and their size.
TEST_F(GamePackTest, LooseFilesOnEitherSideOfTheReadLimitGiveAllTheirBytes) {
  const u32 limit = vq::misc::sys::kReadWholeFileLimit;
  // read.bin is exactly at the limit and mapped.bin one byte over; the different last byte shows
  // that both paths deliver the final byte.
  std::string read(limit, 'r'), mapped(limit + 1, 'm');
  read.back() = 'R';
  mapped.back() = 'M';
  Loose("read.bin", read);
  Loose("mapped.bin", mapped);
  const CGamePack gamePack("game.pack");
  for (const auto& [name, bytes] : {std::pair{"read.bin", &read}, std::pair{"mapped.bin", &mapped}}) {
    u32 size = 0;
    const void* data = gamePack.GetFile(name, &size);
    ASSERT_NE(data, nullptr) << name;
    EXPECT_EQ(size, bytes->size()) << name;
    EXPECT_EQ(gamePack.GetFileSize(data), bytes->size()) << name;
    EXPECT_TRUE(std::string(static_cast<const char*>(data), size) == *bytes) << name;
    gamePack.Release(data);
  }
}

// With a language and no "!langs" folder every look-up first misses the language copy:
// the working folder is read once for it, not once per look-up.
TEST_F(GamePackTest, MissingLanguageFolderIsLookedForInARememberedListing) {
  // Settling "." after writing 51 files lets its listing be remembered before the pack is opened.
  for (int i = 0; i < 50; ++i) Loose("file" + std::to_string(i) + ".txt", "x");
  Loose("sprite.png", "png");
  Settle(".");
  const unsigned before = vq::misc::sys::GetFolderReadCount();
  const CGamePack gamePack("game.pack");
  for (int i = 0; i < 10; ++i) EXPECT_EQ(Read(gamePack, "sprite.png"), "png");
  EXPECT_EQ(vq::misc::sys::GetFolderReadCount() - before, 1u);
}

TEST_F(GamePackTest, LooseFilesAddedOrRemovedAfterALookupAreSeen) {
  SettledDataFolder();
  const CGamePack gamePack("game.pack");
  // The miss happens while Data has settled times; adding B.TXT then gives Data a fresh
  // modification time, and the next look-up must find the file.
  EXPECT_EQ(Read(gamePack, "data/b.txt"), "<absent>");
  Loose("Data/B.TXT", "b");
  EXPECT_EQ(Read(gamePack, "data/b.txt"), "b");
  EXPECT_TRUE(gamePack.Access("DATA/b.txt"));
  Settle("Data");
  EXPECT_EQ(Read(gamePack, "data/b.txt"), "b");
  ASSERT_EQ(unlink("Data/B.TXT"), 0);
  EXPECT_EQ(Read(gamePack, "data/b.txt"), "<absent>");
  EXPECT_FALSE(gamePack.Access("data/b.txt"));
}

// A change the file watcher sees also drops the remembered listings, even where the
// folder's own times say nothing changed.
TEST_F(GamePackTest, AChangeSeenByTheFileWatcherDropsRememberedListings) {
  SettledDataFolder();
  const CGamePack gamePack("game.pack");
  EXPECT_EQ(Read(gamePack, "data/A.TXT"), "a");
  // The first read filled the remembered listings, so repeating it must not read any folder.
  const unsigned remembered = vq::misc::sys::GetFolderReadCount();
  EXPECT_EQ(Read(gamePack, "data/A.TXT"), "a");
  EXPECT_EQ(vq::misc::sys::GetFolderReadCount(), remembered);
  // A polling watcher with interval 0 checks on each IsFilesChanged call, and the read after its
  // report must give the new text.
  vq::misc::CFileWatcher watcher(false, 0);
  ASSERT_TRUE(watcher.WatchFile(u"Data/a.txt"));
  k47test::WriteFile(m_Dir.File("Data/a.txt"), "changed");
  EXPECT_TRUE(watcher.IsFilesChanged());
  EXPECT_EQ(Read(gamePack, "data/A.TXT"), "changed");
  EXPECT_GT(vq::misc::sys::GetFolderReadCount(), remembered);
}

TEST_F(GamePackTest, EnumeratesNamesBeginningWithAPrefix) {
  // Gathers the names passed through the user pointer and checks that the return value counts
  // them; sorting removes any dependence on listing order.
  auto collect = [](const CGamePack& _pack, const char* _prefix) {
    std::vector<std::string> names;
    const int n = _pack.EnumFiles(_prefix, [](void* u, const char* name) {
      static_cast<std::vector<std::string>*>(u)->push_back(name);
    }, &names);
    EXPECT_EQ(n, static_cast<int>(names.size()));
    std::sort(names.begin(), names.end());
    return names;
  };
  Loose("clips/a.xml", "1");
  Loose("clips/b.xml", "2");
  Loose("clips/sub/c.xml", "3");
  {
    const CGamePack loose("game.pack");
    // Loose enumeration lists files directly in the named folder, skipping those in sub, and an
    // empty prefix gives nothing.
    EXPECT_EQ(collect(loose, "clips"), (std::vector<std::string>{"clips/a.xml", "clips/b.xml"}));
    EXPECT_TRUE(collect(loose, "").empty());
  }
  Pack({{"clips/a.xml", "1"}, {"clips/b.xml", "2"}, {"!langs/de/clips/z.xml", "3"}, {"clipsx.xml", "4"}, {"z.txt", ""}});
  const CGamePack packed("game.pack");
  // In the pack, clipsx.xml and the language entry do not begin with "clips/", while an empty
  // prefix matches all five entries, the empty z.txt included.
  EXPECT_EQ(collect(packed, "clips/"), (std::vector<std::string>{"clips/a.xml", "clips/b.xml"}));
  EXPECT_EQ(collect(packed, "").size(), 5u);
  EXPECT_EQ(packed.GetFileOffset("nothing", nullptr), 0xFFFFFFFFu);
}

TEST(PackWriter, RefusesNamesThePackCannotHold) {
  std::string image, error;
  // A 112-character name, a duplicate and an empty name are refused; 111 characters is accepted,
  // and Validate returns null for the accepted image.
  EXPECT_FALSE(pack::BuildImage({{std::string(112, 'a'), ""}}, image, error));
  EXPECT_FALSE(pack::BuildImage({{"a", ""}, {"a", "x"}}, image, error));
  EXPECT_FALSE(pack::BuildImage({{"", "x"}}, image, error));
  EXPECT_TRUE(pack::BuildImage({{std::string(111, 'a'), ""}, {"b\\c", "x"}}, image, error));
  EXPECT_EQ(pack::Validate(image.data(), image.size()), nullptr);
}

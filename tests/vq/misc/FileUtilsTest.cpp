/*
 * Checks the file helpers: a file's CRC, gzip compression round trips and failure on a cut stream,
 * path joining and splitting, folder creation and owner-only rights (with links, and a link
 * swapped in during the walk), time and date text, and GUID strings. Each test works in its own
 * temporary folder; ScopedEnv and TimeZone change environment variables only for a test's scope
 * and put them back after.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "support/TestSupport.h"
#include "vq/misc/FileCrc.h"
#include "vq/misc/Path.h"
#include "vq/misc/Utf.h"
#include "vq/misc/sys/FileSystem.h"
#include "vq/misc/sys/Guid.h"
#include "vq/misc/sys/Time.h"

using vq::misc::Utf8ToUtf16;

namespace {
// The file functions take UTF-16 paths, so the UTF-8 test paths are converted here.
std::u16string W(const std::string& _s) { return Utf8ToUtf16(_s); }

// Only the permission bits (mask 0777) are returned, or -1 when stat fails, so a missing file
// equals no mode and ASSERT_GE(Mode(...), 0) checks that a file exists.
int Mode(const std::string& _path) {
  struct stat info {};
  return stat(_path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 0777) : -1;
}

// Sets an environment variable (or removes it, for null) for the lifetime of the object.
class ScopedEnv {
 public:
  // Both the old value and whether the variable existed are kept, so the destructor can tell an
  // empty value from an absent one.
  ScopedEnv(const char* _name, const char* _value) : m_Name(_name) {
    const char* old = std::getenv(_name);
    m_Had = old != nullptr;
    if (old) m_Old = old;
    if (_value) setenv(_name, _value, 1); else unsetenv(_name);
  }
  ~ScopedEnv() {
    if (m_Had) setenv(m_Name.c_str(), m_Old.c_str(), 1); else unsetenv(m_Name.c_str());
  }

 private:
  std::string m_Name;
  bool m_Had = false;
  std::string m_Old;
};

// Sets TZ for the lifetime of the object.
class TimeZone {
 public:
  // tzset must follow each TZ change so that mktime sees the new zone; the destructor restores TZ
  // first and only then calls tzset again.
  explicit TimeZone(const char* _zone) {
    m_Zone.emplace("TZ", _zone);
    tzset();
  }
  ~TimeZone() {
    m_Zone.reset();
    tzset();
  }

 private:
  // Held in an optional so the destructor can restore TZ before its second tzset.
  std::optional<ScopedEnv> m_Zone;
};
}  // namespace

TEST(FileCrc, MatchesTheStoredChecksumForm) {
  k47test::TempDir dir;
  k47test::WriteFile(dir.File("abc"), "abc");
  k47test::WriteFile(dir.File("empty"), "");
  EXPECT_EQ(vq::misc::CalcFileCRC(W(dir.File("abc")).c_str()), 0xCA6598D0u);
  // A missing file and an empty file give the same value, so the result alone does not tell them
  // apart.
  EXPECT_EQ(vq::misc::CalcFileCRC(W(dir.File("missing")).c_str()), 0xFFFFFFFFu);
  EXPECT_EQ(vq::misc::CalcFileCRC(W(dir.File("empty")).c_str()), 0xFFFFFFFFu);
}

TEST(Compress, RoundTripsAcrossTheBlockSize) {
  k47test::TempDir dir;
  // Sizes 0, 32768 and 32769 are the empty file and the edge the test name points at; 100000 spans
  // several multiples of 32768.
  for (std::size_t size : {std::size_t(0), std::size_t(32768), std::size_t(32769), std::size_t(100000)}) {
    std::string data(size, '\0');
    // A varying byte pattern, so the compressor has real work and any byte out of place shows in
    // the comparison.
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 7919) >> 3);
    k47test::WriteFile(dir.File("src"), data);
    ASSERT_TRUE(vq::misc::Compress(W(dir.File("src")).c_str(), W(dir.File("src.gz")).c_str())) << size;
    ASSERT_TRUE(vq::misc::Uncompress(W(dir.File("src.gz")).c_str(), W(dir.File("back")).c_str())) << size;
    EXPECT_EQ(k47test::ReadFile(dir.File("back")), data) << size;
    // Both written files are left readable and writable by the owner only.
    EXPECT_EQ(Mode(dir.File("src.gz")), 0600);
    EXPECT_EQ(Mode(dir.File("back")), 0600);
  }
}

TEST(Compress, ACutGzipFailsAndLeavesNoPartialTarget) {
  k47test::TempDir dir;
  std::string data(200000, 'q');
  for (std::size_t i = 0; i < data.size(); i += 3) data[i] = static_cast<char>(i);
  k47test::WriteFile(dir.File("src"), data);
  ASSERT_TRUE(vq::misc::Compress(W(dir.File("src")).c_str(), W(dir.File("src.gz")).c_str()));
  const std::string gz = k47test::ReadFile(dir.File("src.gz"));
  // Only half of the compressed bytes: Uncompress must fail and must not leave a partial output
  // file behind.
  k47test::WriteFile(dir.File("cut.gz"), gz.substr(0, gz.size() / 2));
  EXPECT_FALSE(vq::misc::Uncompress(W(dir.File("cut.gz")).c_str(), W(dir.File("out")).c_str()));
  EXPECT_FALSE(vq::misc::sys::IsFileExists(dir.File("out")));
  // A missing source, or a target in a folder that does not exist, makes Compress and Uncompress
  // return false.
  EXPECT_FALSE(vq::misc::Compress(W(dir.File("missing")).c_str(), W(dir.File("x.gz")).c_str()));
  EXPECT_FALSE(vq::misc::Uncompress(W(dir.File("missing.gz")).c_str(), W(dir.File("y")).c_str()));
  EXPECT_FALSE(vq::misc::Compress(W(dir.File("src")).c_str(), W(dir.File("no/folder/x.gz")).c_str()));
}

TEST(Path, RemovesTheLastComponent) {
  struct Case {
    const char16_t* path;
    bool result;
    const char16_t* after;
  } cases[] = {
      {u"a/b/c", true, u"a/b"}, {u"a/b/", false, u"a/b/"}, {u"abc", true, u""},
      {u"a\\b", true, u"a"},    {u"x", false, u"x"},       {u"/a", true, u""},
  };
  // A backslash separates like a slash; a path ending in a separator is refused and kept as it
  // was.
  for (const Case& c : cases) {
    std::u16string path = c.path;
    EXPECT_EQ(vq::misc::sys::RemoveLastPathComponent(path), c.result) << vq::misc::Utf16ToUtf8(c.path);
    EXPECT_EQ(path, c.after) << vq::misc::Utf16ToUtf8(c.path);
  }
}

TEST(Path, JoinsAndSplitsPaths) {
  EXPECT_EQ(vq::misc::AppendPath(u"a/b", u"c.xml"), u"a/b/c.xml");
  EXPECT_EQ(vq::misc::AppendPath(u"a/b/", u"\\c"), u"a/b/c");
  // 600 units plus a slash plus "y" give 602, so the join is not cut to a short buffer.
  EXPECT_EQ(vq::misc::AppendPath(std::u16string(600, u'x'), u"y").size(), 602u);
  // An absolute second path replaces the first instead of being appended.
  EXPECT_EQ(vq::misc::sys::CombinePath(u"a", u"/abs/f"), u"/abs/f");
  EXPECT_EQ(std::u16string(vq::misc::PathFindExtension(u"dir.d/file.tar.gz")), u".gz");
  EXPECT_EQ(std::u16string(vq::misc::PathFindExtension(u"dir.d/file")), u"");
  EXPECT_EQ(std::u16string(vq::misc::PathFindFileName(u"a/b\\c.txt")), u"c.txt");
  EXPECT_EQ(vq::misc::GetExtension("a.b.png"), "png");
  EXPECT_EQ(vq::misc::GetExtension("a."), "");
  // A name with no dot comes back whole, while a trailing dot gives an empty extension.
  EXPECT_EQ(vq::misc::GetExtension("noext"), "noext");
}

TEST(Path, FoldersAndFilesAreTheUsersOnly) {
  k47test::TempDir dir;
  const std::string deep = dir.File("Company/Product/saves");
  // Every missing level is made with mode 0700, and calling again on an existing folder still
  // returns true.
  ASSERT_TRUE(vq::misc::sys::CreateFolder(W(deep).c_str()));
  EXPECT_EQ(Mode(dir.File("Company")), 0700);
  EXPECT_EQ(Mode(deep), 0700);
  EXPECT_TRUE(vq::misc::sys::CreateFolder(W(deep).c_str()));  // already there

  k47test::WriteFile(deep + "/profile.xml", "p");
  ASSERT_EQ(chmod((deep + "/profile.xml").c_str(), 0666), 0);
  ASSERT_EQ(chmod(dir.File("Company").c_str(), 0777), 0);
  // With inheritance the folder goes back to 0700 and the file below it to 0600, even after both
  // were opened to everyone.
  vq::misc::SetNamedFullAccess(W(dir.File("Company")).c_str(), true);
  EXPECT_EQ(Mode(dir.File("Company")), 0700);
  EXPECT_EQ(Mode(deep + "/profile.xml"), 0600);

  std::vector<std::u16string> list;
  // The pattern lists the entries of Product with full paths, here only the saves folder; "*.none"
  // matches nothing.
  vq::misc::sys::GetFolderContent(list, W(dir.File("Company/Product/*")).c_str());
  EXPECT_EQ(list, std::vector<std::u16string>{W(deep)});
  list.clear();
  vq::misc::sys::GetFolderContent(list, W(dir.File("Company/Product/*.none")).c_str());
  EXPECT_TRUE(list.empty());
}

// Owner-only access never takes away what the owner could do: a program below a folder given
// with inheritance stays runnable, and a link below it is not followed.
TEST(Path, OwnerOnlyAccessKeepsWhatTheOwnerCouldDo) {
  k47test::TempDir dir;
  const std::string top = dir.File("top");
  ASSERT_EQ(mkdir(top.c_str(), 0755), 0);
  ASSERT_EQ(mkdir((top + "/bin").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(dir.File("beside").c_str(), 0755), 0);
  struct CFile {
    const char* name;
    int before;
    int after;
  };
  // The rule these rows show: a file with the owner's execute bit ends at 0700 and any other file
  // at 0600, group execute included; the file beside the folder is reached only through the link
  // and stays 0755.
  const CFile files[] = {
      {"top/bin/tool", 0755, 0700}, {"top/bin/owner_runs", 0100, 0700}, {"top/notes.txt", 0644, 0600},
      {"top/locked", 0000, 0600},   {"top/group_only", 0070, 0600},     {"beside/program", 0755, 0755},
  };
  for (const CFile& file : files) {
    k47test::WriteFile(dir.File(file.name), "#!/bin/sh\n");
    ASSERT_EQ(chmod(dir.File(file.name).c_str(), mode_t(file.before)), 0) << file.name;
  }
  ASSERT_EQ(symlink(dir.File("beside").c_str(), (top + "/link").c_str()), 0);
  vq::misc::SetNamedFullAccess(W(top).c_str(), true);
  EXPECT_EQ(Mode(top), 0700);
  EXPECT_EQ(Mode(top + "/bin"), 0700);
  EXPECT_EQ(Mode(dir.File("beside")), 0755) << "reached through a link";
  for (const CFile& file : files) EXPECT_EQ(Mode(dir.File(file.name)), file.after) << file.name;

  // Without inheritance only the folder itself.
  ASSERT_EQ(chmod((top + "/bin").c_str(), 0755), 0);
  ASSERT_EQ(chmod(top.c_str(), 0777), 0);
  vq::misc::SetNamedFullAccess(W(top).c_str(), false);
  EXPECT_EQ(Mode(top), 0700);
  EXPECT_EQ(Mode(top + "/bin"), 0755);
}

// A name below the folder that another program exchanges between a file and a link while the
// rights are set: whatever it is when looked at, the file the link names keeps its mode.
TEST(Path, OwnerOnlyAccessChangesWhatItLookedAtThoughALinkIsSwappedIn) {
  k47test::TempDir dir;
  const std::string top = dir.File("top");
  ASSERT_EQ(mkdir(top.c_str(), 0755), 0);
  k47test::WriteFile(dir.File("outside"), "a file of another program's");
  ASSERT_EQ(chmod(dir.File("outside").c_str(), 0644), 0);
  k47test::WriteFile(top + "/file", "a file of the folder's");
  ASSERT_EQ(symlink(dir.File("outside").c_str(), (top + "/link").c_str()), 0);
  std::atomic<bool> done{false};
  // The other thread keeps exchanging the names of the file and the link with renameat2, so either
  // name may be a file or a link at any moment of the walk.
  std::thread exchanger([&] {
    while (!done) ::renameat2(AT_FDCWD, (top + "/file").c_str(), AT_FDCWD, (top + "/link").c_str(), RENAME_EXCHANGE);
  });
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  // The rights are set again and again until the outside file's mode changes or a second has
  // passed; a changed mode ends the loop early and fails the check below.
  while (Mode(dir.File("outside")) == 0644 && std::chrono::steady_clock::now() < end)
    vq::misc::SetNamedFullAccess(W(top).c_str(), true);
  done = true;
  exchanger.join();
  EXPECT_EQ(Mode(dir.File("outside")), 0644) << "a link swapped in after the look was followed";
  EXPECT_EQ(Mode(top), 0700);
}

// The system follows a link that ends a name when slashes or "/." come after it, O_NOFOLLOW or
// not: such a name still leaves the link, and the folder and file it points to, as they are. A
// folder named so is changed as without the ending; a file named so is no folder, which the
// system refuses too.
TEST(Path, OwnerOnlyAccessLeavesALinkAsItIsWhateverEndsItsName) {
  k47test::TempDir dir;
  const std::string tree = dir.File("tree");
  const std::string outside = dir.File("outside");
  ASSERT_EQ(mkdir(tree.c_str(), 0755), 0);
  ASSERT_EQ(mkdir(outside.c_str(), 0755), 0);
  k47test::WriteFile(outside + "/file", "another program's");
  ASSERT_EQ(chmod((outside + "/file").c_str(), 0644), 0);
  ASSERT_EQ(symlink(outside.c_str(), (tree + "/dl").c_str()), 0);
  // Every one of these endings after the link's name must leave the outside folder and its file as
  // they were.
  for (const char* ending : {"/", "//", "/.", "/./", "/./.", "/.//."}) {
    vq::misc::SetNamedFullAccess(W(tree + "/dl" + ending).c_str(), true);
    EXPECT_EQ(Mode(outside), 0755) << "dl" << ending;
    EXPECT_EQ(Mode(outside + "/file"), 0644) << "dl" << ending;
  }
  ASSERT_EQ(mkdir((tree + "/real").c_str(), 0755), 0);
  k47test::WriteFile(tree + "/real/notes", "n");
  ASSERT_EQ(chmod((tree + "/real/notes").c_str(), 0644), 0);
  // A real folder named with "/." is changed as the folder itself: it becomes 0700 and its file
  // 0600.
  vq::misc::SetNamedFullAccess(W(tree + "/real/.").c_str(), true);
  EXPECT_EQ(Mode(tree + "/real"), 0700);
  EXPECT_EQ(Mode(tree + "/real/notes"), 0600);
  ASSERT_EQ(chmod((tree + "/real/notes").c_str(), 0644), 0);
  // A file named with a trailing slash is no folder, so its mode stays 0644.
  vq::misc::SetNamedFullAccess(W(tree + "/real/notes/").c_str(), false);
  EXPECT_EQ(Mode(tree + "/real/notes"), 0644) << "a file named as a folder";
}

TEST(TimeText, UsesTheRawFieldsAndRoundTripsInSummerAndWinter) {
  // The zone has summer time, so June and January get different offsets from mktime with tm_isdst
  // -1; the probe's isdst of 1 in June shows the zone data is installed.
  TimeZone zone("Europe/Berlin");
  std::tm summer {};
  summer.tm_year = 110; summer.tm_mon = 5; summer.tm_mday = 12;
  summer.tm_hour = 14; summer.tm_min = 30; summer.tm_sec = 5; summer.tm_isdst = -1;
  std::tm winter = summer;
  winter.tm_mon = 0;
  std::tm probe = summer;
  std::mktime(&probe);
  ASSERT_EQ(probe.tm_isdst, 1) << "the time zone database is needed for this test";
  for (std::tm t : {summer, winter}) {
    const vq::s64 time = static_cast<vq::s64>(std::mktime(&t));
    std::string text;
    vq::misc::sys::TimeToText(time, text);
    vq::s64 back = 0;
    ASSERT_TRUE(vq::misc::sys::TextToTime(back, text.c_str())) << text;
    EXPECT_EQ(back, time) << text;
  }
  std::string text;
  vq::misc::sys::TimeToText(static_cast<vq::s64>(std::mktime(&summer)), text);
  // The text holds the raw tm fields: tm_year 110 as "0110" (years since 1900) and tm_mon 5 as
  // "05" (months from 0), joined by dots.
  EXPECT_EQ(text, "0110.05.12.14.30.05");
  vq::s64 ignored = 0;
  EXPECT_FALSE(vq::misc::sys::TextToTime(ignored, "garbage"));
  // A date without its time part is refused.
  EXPECT_FALSE(vq::misc::sys::TextToTime(ignored, "0110.05.12"));
  EXPECT_TRUE(vq::misc::sys::TimeToDateText(0, text));
  EXPECT_FALSE(text.empty());
}

TEST(DateText, TakesTheShortDateFormOfTheUsersLocale) {
  // A locale of our own whose short date form differs from "C": "%d.%m.%Y".
  k47test::TempDir dir;
  // A locale source whose short date form is "%d.%m.%Y"; localedef compiles it into the folder
  // k47date, and LOCPATH later points the C library at that folder.
  std::ofstream(dir.File("k47date.src"))
      << "LC_TIME\n"
         "abday \"Sun\";\"Mon\";\"Tue\";\"Wed\";\"Thu\";\"Fri\";\"Sat\"\n"
         "day \"Sunday\";\"Monday\";\"Tuesday\";\"Wednesday\";\"Thursday\";\"Friday\";\"Saturday\"\n"
         "abmon \"Jan\";\"Feb\";\"Mar\";\"Apr\";\"May\";\"Jun\";\"Jul\";\"Aug\";\"Sep\";\"Oct\";\"Nov\";\"Dec\"\n"
         "mon \"January\";\"February\";\"March\";\"April\";\"May\";\"June\";\"July\";\"August\";"
         "\"September\";\"October\";\"November\";\"December\"\n"
         "am_pm \"AM\";\"PM\"\nd_t_fmt \"%a %d %b %Y %T\"\nd_fmt \"%d.%m.%Y\"\nt_fmt \"%T\"\nt_fmt_ampm \"\"\n"
         "END LC_TIME\n";
  ASSERT_EQ(mkdir(dir.File("k47date").c_str(), 0700), 0);
  // Categories the source leaves out are only warned about (-c writes the locale anyway).
  const std::string command =
      "localedef -c -i '" + dir.File("k47date.src") + "' '" + dir.File("k47date") + "' >/dev/null 2>&1";
  // The exit status is ignored since warnings may make it nonzero; whether the LC_TIME file was
  // written decides instead.
  [[maybe_unused]] const int status = std::system(command.c_str());
  ASSERT_GE(Mode(dir.File("k47date/LC_TIME")), 0) << "localedef with the charmaps of the package locales is needed";

  const ScopedEnv path("LOCPATH", dir.Path().c_str());
  const vq::s64 time = 1276353005;  // 2010-06-12 14:30:05 UTC
  const struct {
    const char* all;
    const char* time;
    const char* text;
  } cases[] = {
      {"k47date", nullptr, "12.06.2010"},
      {nullptr, "k47date", "12.06.2010"},
      {"C", "k47date", "06/12/10"},  // LC_ALL comes first
      {"xx_NOWHERE", nullptr, "06/12/10"},  // an unknown locale falls back to "C"
  };
  for (const auto& c : cases) {
    // LANG is removed so only LC_ALL and LC_TIME decide the locale; all three are put back at the
    // end of each case.
    const ScopedEnv all("LC_ALL", c.all), lcTime("LC_TIME", c.time), lang("LANG", nullptr);
    std::string text;
    ASSERT_TRUE(vq::misc::sys::TimeToDateText(time, text));
    EXPECT_EQ(text, c.text) << (c.all ? c.all : "-") << " / " << (c.time ? c.time : "-");
  }
}

// Each of 100 strings must be 8 to 32 lowercase hex digits and differ from every earlier one.
TEST(Guid, IsHexWithoutSeparatorsAndNeverRepeats) {
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    const std::string text = vq::misc::CreateGUIDString();
    EXPECT_GE(text.size(), 8u);
    EXPECT_LE(text.size(), 32u);
    EXPECT_EQ(text.find_first_not_of("0123456789abcdef"), std::string::npos) << text;
    EXPECT_TRUE(seen.insert(text).second) << text;
  }
}

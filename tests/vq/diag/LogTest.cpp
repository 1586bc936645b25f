/*
 * Drives the CLog singleton through its prefix format and through when lines reach the file:
 * errors at once, other lines on Flush or after a flush delay. It also covers UTF-16 input, lines
 * kept while no file is open, and a file that cannot be opened. Several tests first close the
 * shared log and drop its kept lines, so that earlier tests leave nothing behind.
 */
#include <gtest/gtest.h>

#include <regex>

#include "support/TestSupport.h"
#include "vq/diag/Log.h"
#include "vq/misc/Utf.h"
#include "vq/misc/sys/Clock.h"

using vq::diag::CLog;

// The prefix shows elapsed hours, minutes, seconds and milliseconds. For example, 65042 ms is 0 h,
// 1 min, 5 s and 42 ms. Hours are not limited to two digits, so 100 hours print as 100.
TEST(LogPrefix, FormatsElapsedTimeChannelAndLevel) {
  struct Case {
    vq::u32 ms;
    const char* channel;
    int level;
    const char* expected;
  } cases[] = {
      {0, "log", 1, "[00:00:00:000][log][1]: "},
      {65042, "app", 1, "[00:01:05:042][app][1]: "},
      {3599999, "core", 3, "[00:59:59:999][core][3]: "},
      {100u * 3600000u + 1, "vq", 0, "[100:00:00:001][vq][0]: "},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CLog::FormatPrefix(c.ms, c.channel, c.level), c.expected) << c.ms;
}

TEST(Log, FirstLineIsLogCreated) {
  k47test::LogCapture log;
  const std::string text = log.Text();
  // The first line must carry an elapsed time under 100 ms.
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(^\[00:00:00:0\d\d\]\[log\]\[1\]: log created\n)")))
      << text;
}

TEST(Log, OnlyErrorLinesFlushByThemselves) {
  k47test::LogCapture log;
  // Flushing first makes the measured size include everything written before this point.
  CLog::Instance()->Flush();
  const std::size_t before = k47test::ReadFile(log.Path()).size();
  CLog::Instance()->Write("app", 2, "a warning %d", 7);
  EXPECT_EQ(k47test::ReadFile(log.Path()).size(), before) << "warning reached the disk unflushed";
  // A level 3 line flushes at once and takes the buffered warning with it.
  CLog::Instance()->Write("app", 3, "an error");
  const std::string onDisk = k47test::ReadFile(log.Path());
  EXPECT_NE(onDisk.find("[app][2]: a warning 7\n"), std::string::npos);
  EXPECT_NE(onDisk.find("[app][3]: an error\n"), std::string::npos);
}

TEST(Log, WideLinesAreWrittenAsUtf8) {
  k47test::LogCapture log;
  // In WriteW, both %s and %ls take UTF-16 strings. The output is UTF-8, so U+0416 becomes the two
  // bytes D0 96.
  CLog::Instance()->WriteW("font", 1, u"glyph %s missing in %ls (%d)", u"\u0416", u"шрифт", 3);
  EXPECT_TRUE(log.Contains("[font][1]: glyph \xD0\x96 missing in шрифт (3)\n")) << log.Text();
}

// Passes as long as writing, flushing and closing a log that never opened do not fail.
TEST(Log, UnwritableFolderDropsLinesWithoutFailing) {
  CLog::Instance()->Open(u"/nonexistent-k47-folder/sub/log.vqlog");
  EXPECT_FALSE(CLog::Instance()->IsOpen());
  CLog::Instance()->Write("app", 3, "dropped %s", "line");
  CLog::Instance()->Flush();
  CLog::Instance()->Close();
}

TEST(Log, CloseWritesLogDestroyed) {
  k47test::TempDir dir;
  const std::string path = dir.File("log.vqlog");
  CLog::Instance()->Open(vq::misc::Utf8ToUtf16(path).c_str());
  CLog::Instance()->Close();
  EXPECT_NE(k47test::ReadFile(path).find("[log][1]: log destroyed\n"), std::string::npos);
}

TEST(Log, LinesWrittenBeforeItOpensAreWrittenFirst) {
  CLog& log = *CLog::Instance();
  // Closing the log and dropping its kept lines first leaves only this test's lines to be kept.
  log.Close();
  log.DiscardKeptLines();
  log.Write("gamepack", 3, "game.pack is invalid");
  log.Write("core", 3, "CSettings::LoadXml failed on file %s", "game.xml");
  k47test::TempDir dir;
  const std::string path = dir.File("log.vqlog");
  log.Open(vq::misc::Utf8ToUtf16(path).c_str());
  log.Write("app", 1, "app init complete...");
  log.Close();
  const std::string text = k47test::ReadFile(path);
  // Kept lines come first, in the order they were written, ahead of the log created line.
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(^\[00:00:00:0\d\d\]\[gamepack\]\[3\]: game.pack is invalid\n)"
                                                 R"(\[[0-9:]+\]\[core\]\[3\]: CSettings::LoadXml failed on file game.xml\n)"
                                                 R"(\[[0-9:]+\]\[log\]\[1\]: log created\n)"
                                                 R"(\[[0-9:]+\]\[app\]\[1\]: app init complete...\n)")))
      << text;
}

TEST(Log, KeptLinesGoToStderrWhenTheLogCannotOpen) {
  CLog& log = *CLog::Instance();
  log.Close();
  log.DiscardKeptLines();
  k47test::StderrCapture errors;
  log.Write("gamepack", 3, "game.pack is invalid");
  // The failed open reports its reason on stderr and writes the kept lines there.
  log.Open(u"/nonexistent-k47-folder/sub/log.vqlog");
  log.Write("app", 1, "a line with nowhere to go");
  const std::string text = errors.Text();
  EXPECT_NE(text.find("cannot open the log file \"/nonexistent-k47-folder/sub/log.vqlog\": No such file"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("[gamepack][3]: game.pack is invalid\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("nowhere to go"), std::string::npos) << "later lines are dropped";
  log.Close();
}

TEST(Log, BufferedLinesReachTheFileAfterTheFlushDelay) {
  k47test::LogCapture log;
  CLog::Instance()->Flush();
  CLog::Instance()->Write("app", 1, "a quiet info line");
  const vq::u32 now = vq::misc::sys::GetTickCount();
  // The line is not due yet at the time it was written; it becomes due once FlushDelayMs have
  // passed.
  CLog::Instance()->FlushIfDue(now);
  EXPECT_EQ(k47test::ReadFile(log.Path()).find("a quiet info line"), std::string::npos);
  CLog::Instance()->FlushIfDue(now + CLog::FlushDelayMs);
  EXPECT_NE(k47test::ReadFile(log.Path()).find("[app][1]: a quiet info line\n"), std::string::npos);
}

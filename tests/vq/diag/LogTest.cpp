#include <gtest/gtest.h>

#include <regex>

#include "support/TestSupport.h"
#include "vq/diag/Log.h"
#include "vq/misc/Utf.h"

using vq::diag::CLog;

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
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(^\[00:00:00:0\d\d\]\[log\]\[1\]: log created\n)")))
      << text;
}

TEST(Log, OnlyErrorLinesFlushByThemselves) {
  k47test::LogCapture log;
  CLog::Instance()->Flush();
  const std::size_t before = k47test::ReadFile(log.Path()).size();
  CLog::Instance()->Write("app", 2, "a warning %d", 7);
  EXPECT_EQ(k47test::ReadFile(log.Path()).size(), before) << "warning reached the disk unflushed";
  CLog::Instance()->Write("app", 3, "an error");
  const std::string onDisk = k47test::ReadFile(log.Path());
  EXPECT_NE(onDisk.find("[app][2]: a warning 7\n"), std::string::npos);
  EXPECT_NE(onDisk.find("[app][3]: an error\n"), std::string::npos);
}

TEST(Log, WideLinesAreWrittenAsUtf8) {
  k47test::LogCapture log;
  CLog::Instance()->WriteW("font", 1, u"glyph %s missing in %ls (%d)", u"\u0416", u"шрифт", 3);
  EXPECT_TRUE(log.Contains("[font][1]: glyph \xD0\x96 missing in шрифт (3)\n")) << log.Text();
}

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

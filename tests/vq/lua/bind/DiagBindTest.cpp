// vq.diag from scripts: log lines carry the script's text as data, the levels are the
// engine's, and message boxes are logged (caption first in the two-text forms).
#include <gtest/gtest.h>

#include <regex>

#include "support/TestSupport.h"
#include "vq/diag/Message.h"
#include "vq/lua/DiagLuaBind.h"
#include "vq/lua/LuaTestFixture.h"

namespace {

class DiagBindTest : public k47test::LuaTest {
 protected:
  void SetUp() override {
    LuaTest::SetUp();
    // Binds vq.diag into the host after the base SetUp, which the host needs first.
    vq::diag::BindDiag(Host());
  }
};

TEST_F(DiagBindTest, LevelsAreTheEngineLevels) {
  // The four levels map to 0 through 3, the same numbers the log lines print.
  ExpectResults({{"vq.diag.LogTrace", "0"},
                 {"vq.diag.LogInfo", "1"},
                 {"vq.diag.LogWarning", "2"},
                 {"vq.diag.LogError", "3"}});
}

TEST_F(DiagBindTest, LogWritesOneLineWithTheTextAsData) {
  struct Case {
    const char* chunk;
    const char* line;
  };
  // The format specifiers in the second case must come out as written, the wide case passes the
  // UTF-8 bytes of é through unchanged, and a nil name or text prints as empty.
  const Case cases[] = {
      {"vq.diag.LogA('lua', vq.diag.LogError, 'x')", "[lua][3]: x\n"},
      {"vq.diag.LogA('lua', 2, '%d%s%n %%')", "[lua][2]: %d%s%n %%\n"},
      {"vq.diag.LogW('wide', vq.diag.LogInfo, 'caf\\195\\169 %ls')", "[wide][1]: caf\xc3\xa9 %ls\n"},
      {"vq.diag.LogA(nil, vq.diag.LogTrace, nil)", "[][0]: \n"},
      {"vq.diag.LogW('w', 3, nil)", "[w][3]: \n"},
  };
  for (const Case& c : cases) {
    // A fresh capture for each case, so Contains only sees the line that case's chunk wrote.
    k47test::LogCapture log;
    Run(c.chunk);
    EXPECT_TRUE(log.Contains(c.line)) << c.chunk << "\n" << log.Text();
  }
  EXPECT_TRUE(Errors().empty()) << LastError();
}

TEST_F(DiagBindTest, AnErrorLineHasItsPrefixAndIsFlushedAtOnce) {
  k47test::LogCapture log;
  Run("vq.diag.LogA('lua', vq.diag.LogError, 'x')");
  // Read without flushing: a level-3 line is in the file already.
  const std::string text = k47test::ReadFile(log.Path());
  // The line starts with a time stamp of hours, minutes, seconds and milliseconds, then the name
  // and level.
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(\n\[\d\d:\d\d:\d\d:\d\d\d\]\[lua\]\[3\]: x\n)"))) << text;
}

TEST_F(DiagBindTest, MessageBoxesAreLoggedCaptionFirst) {
  struct Case {
    const char* chunk;
    const char* line;
  };
  const Case cases[] = {
      {"vq.diag.message.ShowA('only text')", "caption: Message\nmessage: only text"},
      {"vq.diag.message.ShowA('Cap', 'Text')", "caption: Cap\nmessage: Text"},
      {"vq.diag.message.ShowW('wide text')", "caption: Message\nmessage: wide text"},
      {"vq.diag.message.ShowW('WCap', 'WText')", "caption: WCap\nmessage: WText"},
  };
  // The quiet flag is set once before the loop; each case's caption and text are then looked for
  // in its own capture.
  Run("vq.diag.message.Supress(true)");
  for (const Case& c : cases) {
    k47test::LogCapture log;
    Run(c.chunk);
    EXPECT_TRUE(log.Contains(c.line)) << c.chunk << "\n" << log.Text();
  }
  EXPECT_TRUE(Errors().empty()) << LastError();
}

TEST_F(DiagBindTest, SupressSetsTheProcessWideQuietFlag) {
  // Both directions are checked on the C++ flag itself, so the script's call is seen to reach it.
  Run("vq.diag.message.Supress(false)");
  EXPECT_FALSE(vq::diag::g_MessagesSuppressed);
  Run("vq.diag.message.Supress(true)");
  EXPECT_TRUE(vq::diag::g_MessagesSuppressed);
}

TEST_F(DiagBindTest, WrongArgumentsAreReported) {
  // A third text fits neither ShowA overload, and 'high' is no number for the LogLevel parameter;
  // each report lists the candidates and the script's parameter types.
  ExpectReports({{"vq.diag.message.ShowA('a', 'b', 'c')",
                  "Can't match function to call vq.diag.message.ShowA, candidates are:\n"
                  "vq.diag.message.ShowA(const char*)\nvq.diag.message.ShowA(const char*, const char*)\n"
                  "Parameters are:\n* string\n* string\n* string\nCaused by: no one can be used.\n"},
                 {"vq.diag.LogA('lua', 'high', 'x')",
                  "Can't match function to call vq.diag.LogA, candidates are:\n"
                  "vq.diag.LogA(const char*, enum vq::diag::LogLevel, const char*)\n"
                  "Parameters are:\n* string\n* string\n* string\nCaused by: no one can be used.\n"}});
}

}  // namespace

// vq.replay from scripts drives the process's recorder and player; the sound binder
// installs no table.
#include <gtest/gtest.h>

#include "support/TestSupport.h"
#include "vq/lua/LuaTestFixture.h"
#include "vq/lua/ReplayLuaBind.h"
#include "vq/lua/SoundLuaBind.h"
#include "vq/lua/vexbind/impl/Push.h"
#include "vq/misc/Utf.h"
#include "vq/replay/Playback.h"
#include "vq/replay/Record.h"
#include "vq/replay/ReplayTestSupport.h"

namespace {

using vq::replay::g_Playback;

class ReplayBindTest : public k47test::LuaTest {
 protected:
  void SetUp() override {
    LuaTest::SetUp();
    vq::replay::BindReplay(Host());
    Run("rec = vq.replay.g_Record.Instance(); play = vq.replay.g_Playback.Instance()");
  }
  void TearDown() override {
    Run("rec = nil; play = nil");
    LuaTest::TearDown();
  }
  // Script text naming a file of the test's folder.
  std::string Quoted(const std::string& _name) const { return "'" + m_Dir.File(_name) + "'"; }

  k47test::TempDir m_Dir;
};

TEST_F(ReplayBindTest, InstancesReachTheOneRecorderAndPlayer) {
  ExpectResults({{"play.IsPlaying()", "false"},
                 {"(function() play.Start() return vq.replay.g_Playback.Instance().IsPlaying() end)()", "true"},
                 {"(function() vq.replay.g_Playback.Instance().Stop() return play.IsPlaying() end)()", "false"},
                 {"rec.IsRecording()", "false"},
                 {"(function() rec.Start() return vq.replay.g_Record.Instance().IsRecording() end)()", "true"},
                 {"(function() rec.Stop() return rec.IsRecording() end)()", "false"}});
  EXPECT_FALSE(g_Playback::Instance().IsPlaying());
  EXPECT_TRUE(Errors().empty()) << LastError();
}

TEST_F(ReplayBindTest, LoadEventsAnswersAndKeepsWhatAFailedLoadMustKeep) {
  k47test::WriteEventList(m_Dir.File("good"), "0 move 1 2\n5 move 3 4\n");
  k47test::WriteFile(m_Dir.File("short"), std::string("\x10\0\0\0\x05\0\0\0", 8));
  struct Case {
    std::string argument;
    const char* result;
    unsigned count;  // records loaded afterwards
  };
  const Case cases[] = {
      {Quoted("good"), "true", 2},
      {Quoted("missing"), "false", 2},  // not opened: the loaded records stay
      {"nil", "false", 2},
      {Quoted("short"), "false", 0},  // damaged: no records stay
  };
  k47test::LogCapture log;
  for (const Case& c : cases) {
    EXPECT_EQ(Eval("play.LoadEvents(" + c.argument + ")"), c.result) << c.argument;
    EXPECT_EQ(g_Playback::Instance().GetCount(), c.count) << c.argument;
  }
  EXPECT_TRUE(log.Contains("cannot open event file")) << log.Text();
  EXPECT_TRUE(log.Contains("damaged event file")) << log.Text();
  EXPECT_TRUE(Errors().empty()) << LastError();
}

TEST_F(ReplayBindTest, SaveEventsWritesTheRecordedEvents) {
  EXPECT_EQ(Eval("rec.SaveEvents(nil)"), "false");
  Run("rec.Start() rec.Stop()");
  vq::replay::g_Record::Instance().CaptureMouseMove(vq::misc::Vector<int>(1, 2), 0);
  Run("rec.Start()");
  vq::replay::g_Record::Instance().CaptureMouseMove(vq::misc::Vector<int>(3, 4), 0);
  Run("rec.Stop()");
  EXPECT_EQ(Eval("rec.SaveEvents(" + Quoted("saved") + ")"), "true");
  EXPECT_EQ(k47test::ReadFile(m_Dir.File("saved")).substr(0, 8), std::string("\x10\0\0\0\x01\0\0\0", 8));
}

// Found by the script fuzzer: each call reached a development assertion of the recorder or
// the player.
TEST_F(ReplayBindTest, StartingTwiceStoppingWhatDoesNotRunAndSavesThatCannotBeMadeAreRefused) {
  vq::replay::CRecord fresh;
  vexbind::i::PushByPtr<vq::replay::CRecord>(L(), &Host(), &fresh);
  lua_setglobal(L(), "fresh");
  const std::pair<std::string, std::string> cases[] = {
      {"play.Stop()", "vq.replay.CPlayback.Stop: the player is not playing\n"},
      {"play.Start() play.Start()", "vq.replay.CPlayback.Start: the player is playing already\n"},
      {"play.Stop() rec.Stop()", "vq.replay.CRecord.Stop: the recorder is not recording\n"},
      {"rec.Start() rec.Start()", "vq.replay.CRecord.Start: the recorder is recording already\n"},
      {"rec.SaveEvents(" + Quoted("while") + ")", "vq.replay.CRecord.SaveEvents: the recorder is still recording\n"},
      {"rec.Stop() fresh.SaveEvents(" + Quoted("empty") + ")", "vq.replay.CRecord.SaveEvents: nothing was recorded\n"},
      {"fresh.Start() fresh.Stop()", ""},
  };
  for (const auto& [chunk, report] : cases) {
    Errors().clear();
    Host().Run(chunk);
    EXPECT_EQ(LastError(), report) << chunk;
  }
  fresh.Start();
  fresh.CaptureMouseMove(vq::misc::Vector<int>(1, 2), 0);
  fresh.Stop();
  const std::pair<std::string, std::string> saves[] = {
      {"no/such/folder/x", "the folder of \"" + m_Dir.File("no/such/folder/x") + "\" does not exist"},
      {"", "\"" + m_Dir.Path() + "/\" is a folder"},
  };
  for (const auto& [file, reason] : saves) {
    Errors().clear();
    Host().Run("fresh.SaveEvents(" + Quoted(file) + ")");
    EXPECT_EQ(LastError(), "vq.replay.CRecord.SaveEvents: " + reason + "\n") << file;
  }
  EXPECT_EQ(Eval("fresh.SaveEvents(" + Quoted("saved") + ")"), "true");
  Run("fresh = nil");
}

TEST_F(ReplayBindTest, ClassesHaveNoConstructor) {
  Errors().clear();
  EXPECT_FALSE(Host().Run("vq.replay.CRecord()"));
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_NE(Errors()[0].find("attempt to call field 'CRecord' (a table value)"), std::string::npos) << Errors()[0];
}

using SoundBindTest = k47test::LuaTest;

TEST_F(SoundBindTest, InstallsNoTable) {
  vq::sound::BindSound(Host());
  ExpectResults({{"vq", "nil"}});
}

}  // namespace

// vq.replay from scripts drives the process's recorder and player; the sound binder
// installs no table.
#include <filesystem>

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

// Fixture for the replay binding: it binds vq.replay into the host and holds the recorder and
// player singletons in the script globals rec and play for every test.
class ReplayBindTest : public k47test::LuaTest {
 protected:
  void SetUp() override {
    LuaTest::SetUp();
    vq::replay::BindReplay(Host());
    // rec and play are fetched once here. The tests then read state through a fresh Instance()
    // call to show that both handles reach the same object.
    Run("rec = vq.replay.g_Record.Instance(); play = vq.replay.g_Playback.Instance()");
  }
  void TearDown() override {
    // The script's references to the singletons are dropped before the base fixture tears the host
    // down.
    Run("rec = nil; play = nil");
    LuaTest::TearDown();
  }
  // Script text naming a file of the test's folder.
  std::string Quoted(const std::string& _name) const { return "'" + m_Dir.File(_name) + "'"; }

  // Temporary folder holding every file the tests load or save.
  k47test::TempDir m_Dir;
};

TEST_F(ReplayBindTest, InstancesReachTheOneRecorderAndPlayer) {
  // Each case either starts through one handle and reads through another, or stops through one
  // handle and reads through another. The list ends with both the player and the recorder stopped.
  ExpectResults({{"play.IsPlaying()", "false"},
                 {"(function() play.Start() return vq.replay.g_Playback.Instance().IsPlaying() end)()", "true"},
                 {"(function() vq.replay.g_Playback.Instance().Stop() return play.IsPlaying() end)()", "false"},
                 {"rec.IsRecording()", "false"},
                 {"(function() rec.Start() return vq.replay.g_Record.Instance().IsRecording() end)()", "true"},
                 {"(function() rec.Stop() return rec.IsRecording() end)()", "false"}});
  // The player's state is checked from C++, so the script's Stop must have reached the singleton.
  EXPECT_FALSE(g_Playback::Instance().IsPlaying());
  EXPECT_TRUE(Errors().empty()) << LastError();
}

TEST_F(ReplayBindTest, LoadEventsAnswersAndKeepsWhatAFailedLoadMustKeep) {
  // The "good" file lists two move events, at times 0 and 5, so loading it gives 2 records.
  k47test::WriteEventList(m_Dir.File("good"), "0 move 1 2\n5 move 3 4\n");
  // Eight raw bytes that the player must treat as a damaged event file.
  k47test::WriteFile(m_Dir.File("short"), std::string("\x10\0\0\0\x05\0\0\0", 8));
  struct Case {
    std::string argument;
    const char* result;
    unsigned count;  // records loaded afterwards
  };
  // The cases run in order, and each count is what remains after the cases before it. The missing
  // file and nil leave the 2 records from "good", while the damaged file clears them to 0.
  const Case cases[] = {
      {Quoted("good"), "true", 2},
      {Quoted("missing"), "false", 2},  // not opened: the loaded records stay
      {"nil", "false", 2},
      {Quoted("short"), "false", 0},  // damaged: no records stay
  };
  // Captures log output over the whole loop, so both failure messages can be looked for
  // afterwards.
  k47test::LogCapture log;
  for (const Case& c : cases) {
    EXPECT_EQ(Eval("play.LoadEvents(" + c.argument + ")"), c.result) << c.argument;
    EXPECT_EQ(g_Playback::Instance().GetCount(), c.count) << c.argument;
  }
  EXPECT_TRUE(log.Contains("cannot open event file")) << log.Text();
  EXPECT_TRUE(log.Contains("damaged event file")) << log.Text();
  EXPECT_TRUE(Errors().empty()) << LastError();
}

// Calls out of turn, and saving a recording that is running or holds nothing, are refused.
TEST_F(ReplayBindTest, CallsOutOfTurnAreRefused) {
  // Cases run in order on shared state. The double Start leaves the recorder running, which is why
  // the next SaveEvents reports "still recording". The last case leaves the player running.
  ExpectReports({
      {"rec.Stop()", "vq.replay.CRecord.Stop: the recorder is not recording\n"},
      {"play.Stop()", "vq.replay.CPlayback.Stop: the player is not playing\n"},
      {"rec.Start() rec.Start()", "vq.replay.CRecord.Start: the recorder is recording already\n"},
      {"rec.SaveEvents(nil)", "vq.replay.CRecord.SaveEvents: the recorder is still recording\n"},
      {"play.Start() play.Start()", "vq.replay.CPlayback.Start: the player is playing already\n"},
  });
  Errors().clear();
  // Stops both, since the double-Start cases above left them running.
  Run("rec.Stop() play.Stop()");
  // The "nothing was recorded" refusal can only be provoked when the run above captured no events,
  // so the check depends on that.
  if (vq::replay::g_Record::Instance().GetEvents().empty()) {
    ExpectReports({{"rec.SaveEvents(nil)", "vq.replay.CRecord.SaveEvents: nothing was recorded\n"}});
    Errors().clear();
  }
  EXPECT_TRUE(Errors().empty()) << LastError();
}

TEST_F(ReplayBindTest, SaveEventsWritesTheRecordedEvents) {
  vq::replay::CRecord& record = vq::replay::g_Record::Instance();
  Run("rec.Start()");
  // One mouse move at (1, 2), time 0, is captured while recording, so the save has at least one
  // event.
  record.CaptureMouseMove(vq::misc::Vector<int>(1, 2), 0);
  Run("rec.Stop()");
  const std::size_t events = record.GetEvents().size();
  // A nil name gives false and raises no Lua error, since Errors stays empty at the end.
  EXPECT_EQ(Eval("rec.SaveEvents(nil)"), "false");
  EXPECT_EQ(Eval("rec.SaveEvents(" + Quoted("saved") + ")"), "true");
  EXPECT_EQ(Eval("play.LoadEvents(" + Quoted("saved") + ")"), "true");
  // Round trip: the player loads exactly as many records as the recorder held.
  EXPECT_EQ(g_Playback::Instance().GetCount(), events);
  EXPECT_TRUE(Errors().empty()) << LastError();
}

// Found by the script fuzzer: a file that cannot be written reached the recorder's development
// assertion; the save is refused first and writes nothing.
TEST_F(ReplayBindTest, SavesThatCannotBeMadeAreRefused) {
  vq::replay::CRecord& record = vq::replay::g_Record::Instance();
  Run("rec.Start()");
  record.CaptureMouseMove(vq::misc::Vector<int>(1, 2), 0);
  Run("rec.Stop()");
  // Each pair is a name under m_Dir and the expected reason. The empty name resolves to the folder
  // itself.
  const std::pair<std::string, std::string> saves[] = {
      {"no/such/folder/x", "the folder of \"" + m_Dir.File("no/such/folder/x") + "\" does not exist"},
      {"", "\"" + m_Dir.Path() + "/\" is a folder"},
  };
  for (const auto& [file, reason] : saves) {
    Errors().clear();
    // Host().Run is called directly, so the exact report can be compared through LastError.
    Host().Run("rec.SaveEvents(" + Quoted(file) + ")");
    EXPECT_EQ(LastError(), "vq.replay.CRecord.SaveEvents: " + reason + "\n") << file;
  }
  Errors().clear();
  // None of the refused saves created the missing folders.
  EXPECT_FALSE(std::filesystem::exists(m_Dir.File("no")));
}

TEST_F(ReplayBindTest, ClassesHaveNoConstructor) {
  Errors().clear();
  // CRecord is a table in Lua, not a callable, so calling it fails with exactly one error.
  EXPECT_FALSE(Host().Run("vq.replay.CRecord()"));
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_NE(Errors()[0].find("attempt to call field 'CRecord' (a table value)"), std::string::npos) << Errors()[0];
}

using SoundBindTest = k47test::LuaTest;

TEST_F(SoundBindTest, InstallsNoTable) {
  // Binding sound on a fresh host leaves the global vq unset.
  vq::sound::BindSound(Host());
  ExpectResults({{"vq", "nil"}});
}

}  // namespace

// The demo's main script edited on disk while the game runs, as the scripters' guide invites:
// the state "main" runs the file again, and the demo's replay still opens Options, plays
// level1 to its end and leaves the same images, saves and log as a play without edits.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "demo/DemoFolder.h"
#include "demo/DemoPlay.h"
#include "support/ChildProcess.h"
#include "support/TestSupport.h"
#include "vq/lua/Lua.h"
#include "vq/misc/FileWatcher.h"

namespace {

namespace fs = std::filesystem;
using namespace k47test;

// When the scenario edits scripts/main.lua, in ms after Run: on the main menu just before
// Options is pressed, and in level1's room with the cup taken.
constexpr int kEditsAt[] = {4800, 12500};
// A one-line edit that says in the log that the file ran again. It collects the garbage at
// once, as the state's collector would in time: whatever the run let go of is gone.
constexpr char kEditLine[] =
    "\nDemoEdits = (DemoEdits or 0) + 1 collectgarbage() "
    "vq.diag.LogA('demo', vq.diag.LogInfo, 'main.lua ran again: ' .. DemoEdits)\n";

// Appends the line and waits until the state's watcher has seen the change (it looks once a
// second on a thread of its own, in real time, which the stepped game clock does not move);
// the game's update that follows runs the file again.
void EditMainScript(k47::CApp& _app) {
  std::ofstream("scripts/main.lua", std::ios::app) << kEditLine;
  vq::misc::CFileWatcher* watcher = _app.GetLua()->GetWatcher();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (watcher && !watcher->IsFilesChanged() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

K47_CHILD_SCENARIO(PlayDemoEditedWhileItRuns) {
  std::size_t done = 0;
  return demo::PlayGame(demo::DemoCheckpoints(), [&done](demo::CDemoPlayApp& _app, int _msSinceRun) {
    if (done < std::size(kEditsAt) && _msSinceRun >= kEditsAt[done]) {
      ++done;
      EditMainScript(_app);
    }
  });
}

}  // namespace

TEST(DemoLiveEdit, EditingTheMainScriptWhileTheGameRunsKeepsOptionsWorkingAndTheLevelPlayingToItsEnd) {
  CWorkingFolder folder(demo::AutoplayGameXml());
  demo::CopyDemo(fs::current_path());
  CChildProcess child(ScenarioCommand("PlayDemoEditedWhileItRuns"));
  const ProcessEnd end = child.Wait(600);
  ASSERT_TRUE(end.Exited) << child.Errors();
  EXPECT_EQ(end.ExitCode, 0) << child.Errors();

  const std::string outcome = ReadFile(demo::kOutcomeFile);
  EXPECT_EQ(outcome.substr(0, outcome.find("widgets")), demo::EveryCheckpointSame(demo::DemoCheckpoints()));
  demo::ExpectSavesAndLog(folder);
  const std::string log = demo::UserData(folder, "log.vqlog");
  EXPECT_NE(log.find("main.lua ran again: 1"), std::string::npos) << log;
  EXPECT_NE(log.find("main.lua ran again: 2"), std::string::npos) << log;
}

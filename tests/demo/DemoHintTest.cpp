// The hint at the pointer in the demo's level: it names the lamp while the pointer rests on
// it, and once the lamp puzzle is won and its window gone, the pointer rests on the bare wall
// where the window's last lamp was, and the hint is gone at once, without the mouse moving.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "demo/DemoFolder.h"
#include "demo/DemoPlay.h"
#include "quest/Cursor.h"
#include "support/ChildProcess.h"
#include "support/TestSupport.h"
#include "vq/misc/Utf.h"
#include "vq/replay/ReplayTestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace k47test;

// Times in ms of the replay, which starts a little after the frame the looks count from: the first run's player, Play at 512,284, the lamp at 230,500, then
// the puzzle's first and last lamp at 362,364 and 662,364, which light all four.
const char kLampReplay[] = R"(
500    char 'A'
700    keydown 10012
1400   move 512 284
1500   down 512 284 left
1550   up   512 284 left
3000   move 230 500
3700   down 230 500 left
3750   up   230 500 left
4200   move 362 364
4300   down 362 364 left
4350   up   362 364 left
4900   move 662 364
5000   down 662 364 left
5050   up   662 364 left
)";

constexpr int kOnTheLamp = 3400;
constexpr int kAfterTheWin = 5300;

K47_CHILD_SCENARIO(PlayLampPuzzle) {
  return demo::PlayGame({}, [](demo::CDemoPlayApp& _app, int _msSinceRun) {
    if (_msSinceRun != kOnTheLamp && _msSinceRun != kAfterTheWin) return;
    _app.Outcome() << "at " << _msSinceRun << " hint \""
                   << vq::misc::Utf16ToUtf8(qe::CCursor::Instance()->GetHintText()) << "\"\n";
    if (_msSinceRun == kAfterTheWin) _app.Stop();
  });
}

}  // namespace

TEST(DemoHint, TheLampsHintGoesWhenThePuzzleWindowClosesOverTheBareWall) {
  CWorkingFolder folder(demo::AutoplayGameXml());
  demo::CopyDemo(fs::current_path());
  WriteEventList("replay", kLampReplay);
  CChildProcess child(ScenarioCommand("PlayLampPuzzle"));
  const ProcessEnd end = child.Wait(600);
  ASSERT_TRUE(end.Exited) << child.Errors();
  EXPECT_EQ(end.ExitCode, 0) << child.Errors();
  const std::string outcome = ReadFile(demo::kOutcomeFile);
  EXPECT_EQ(outcome.substr(0, outcome.find("widgets")),
            "at " + std::to_string(kOnTheLamp) + " hint \"A lamp\"\nat " + std::to_string(kAfterTheWin) +
                " hint \"\"\n");
}

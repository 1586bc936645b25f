// The demo's "Profiles" dialog played by a replay of its own, as a player meets it: the first
// run's dialog refuses an empty name with a line saying so, then makes "Ann"; opened from the
// menu it refuses a name that is taken (in any case), goes back with Close, makes "Bob", lists
// both, and a click on "Ann" in the list makes her the player again. The saves the next start
// reads hold the two players, "Ann" current.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "demo/DemoFolder.h"
#include "demo/DemoPlay.h"
#include "support/ChildProcess.h"
#include "support/TestSupport.h"
#include "vq/replay/ReplayTestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace k47test;
using demo::Checkpoint;

// Times in ms after Run; the dialog's OK is at 397,528, its Close at 627,528, the first line
// of its list at 512,256; the menu's Profiles at 512,464 and Quit at 512,524.
const char kProfilesReplay[] = R"(
1000   move 397 528
1100   down 397 528 left
1150   up   397 528 left
2000   char 'A'
2100   char 'n'
2200   char 'n'
3000   move 397 528
3100   down 397 528 left
3150   up   397 528 left
4000   move 512 464
4100   down 512 464 left
4150   up   512 464 left
5000   char 'a'
5100   char 'n'
5200   char 'n'
6000   move 397 528
6100   down 397 528 left
6150   up   397 528 left
7000   move 627 528
7100   down 627 528 left
7150   up   627 528 left
8000   move 512 464
8100   down 512 464 left
8150   up   512 464 left
9000   char 'B'
9100   char 'o'
9200   char 'b'
10000  move 397 528
10100  down 397 528 left
10150  up   397 528 left
11000  move 512 464
11100  down 512 464 left
11150  up   512 464 left
12000  move 512 256
12100  down 512 256 left
12150  up   512 256 left
13000  move 512 524
13100  down 512 524 left
13150  up   512 524 left
)";

std::vector<Checkpoint> ProfilesCheckpoints() {
  return {{"profiles_empty", 1500, Checkpoint::FromRun},
          {"profiles_taken", 6500, Checkpoint::FromRun},
          {"profiles_list", 11500, Checkpoint::FromRun},
          {"profiles_chosen", 12500, Checkpoint::FromRun}};
}

K47_CHILD_SCENARIO(PlayProfiles) { return demo::PlayGame(ProfilesCheckpoints()); }

}  // namespace

TEST(DemoProfiles, TheDialogRefusesEmptyAndTakenNamesGoesBackAndChoosesAnExistingPlayer) {
  CWorkingFolder folder(demo::AutoplayGameXml());
  demo::CopyDemo(fs::current_path());
  WriteEventList("replay", kProfilesReplay);
  {
    CChildProcess child(ScenarioCommand("PlayProfiles"));
    const ProcessEnd end = child.Wait(600);
    ASSERT_TRUE(end.Exited) << child.Errors();
    EXPECT_EQ(end.ExitCode, 0) << child.Errors();
  }
  const std::string outcome = ReadFile(demo::kOutcomeFile);
  EXPECT_EQ(outcome.substr(0, outcome.find("widgets")), demo::EveryCheckpointSame(ProfilesCheckpoints()));

  const std::string saves = demo::UserData(folder, "saves/saves.xml");
  EXPECT_NE(saves.find("name=\"Ann\""), std::string::npos) << saves;
  EXPECT_NE(saves.find("name=\"Bob\""), std::string::npos) << saves;
  EXPECT_EQ(saves.find("name=\"ann\""), std::string::npos) << saves;
  CChildProcess loader(ScenarioCommand("LoadSaves"));
  const ProcessEnd end = loader.Wait(60);
  ASSERT_TRUE(end.Exited) << loader.Errors();
  EXPECT_EQ(ReadFile(demo::kOutcomeFile), "profiles 2 current Ann\n");
  const std::string log = demo::UserData(folder, "log.vqlog");
  EXPECT_EQ(log.find("][3]: "), std::string::npos) << log;
}

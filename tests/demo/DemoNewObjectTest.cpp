// A findable object added to a copy of the demo as the scripters' guide says ("Adding an
// object"): a picture of its own in gfx/, its surface and image in level1's resource group,
// an object element in the room, its hint's string in the plain strings.xml and in the German
// one, one more object to find. A replay of the test's own (a player already made) presses
// Play and rests the pointer on the new object: the room shows it, and the hint at the pointer
// is the string of the player's language.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "demo/DemoFolder.h"
#include "demo/DemoPlay.h"
#include "quest/Cursor.h"
#include "support/ChildProcess.h"
#include "support/TestSupport.h"
#include "vq/graphics/PngImage.h"
#include "vq/misc/Utf.h"
#include "vq/replay/ReplayTestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace k47test;
using demo::Checkpoint;
using demo::InsertAfter;

// The vase's centre in the room, which fills the screen from its top-left corner: left of the
// cup, right of the lamp, on the floor.
constexpr int kVaseX = 300;
constexpr int kVaseY = 560;
// When the frame is compared and the hint read, in ms after Run.
constexpr int kResting = 4000;

// The menu's Play at 512,284; then the pointer rests on the vase.
const char kVaseReplay[] = R"(
1000   move 512 284
1100   down 512 284 left
1150   up   512 284 left
3000   move 300 560
)";

// The guide's steps on the demo copy in the current folder.
void AddVaseAsTheGuideSays() {
  // A 48x64 picture, transparent around a purple body.
  Image vase;
  vase.Width = 48;
  vase.Height = 64;
  vase.Pixels.assign(vase.Width * vase.Height, 0);
  for (vq::u32 y = 8; y < 60; ++y)
    for (vq::u32 x = 10; x < 38; ++x) vase.Pixels[y * vase.Width + x] = 0xFF9030C0u;
  ASSERT_TRUE(WritePng("gfx/vase.png", vase));
  InsertAfter("properties/resources.xml", "<surfaces>", "\n    <surface path=\"gfx/vase.png\"/>");
  InsertAfter("properties/resources.xml", "<group id=\"level1\">", "\n    <image id=\"vase\" path=\"gfx/vase.png\"/>");
  InsertAfter("properties/quest.xml", "image_id=\"room\"/>",
              "\n        <object type=\"image\" id=\"vase\" hint=\"$27\" s1=\"quest.Take(self)\" offset=\"" +
                  std::to_string(kVaseX) + " " + std::to_string(kVaseY) +
                  "\" size=\"48 64\" angle=\"0\" color=\"-1\" image_id=\"vase\"/>");
  InsertAfter("properties/strings.xml", "<strings>", "\n  <string id=\"27\">A vase</string>");
  InsertAfter("!langs/de/properties/strings.xml", "<strings>", "\n  <string id=\"27\">Eine Vase</string>");
  std::string quest = ReadFile("scripts/game_engine/quest.lua");
  const std::string toFind = "to_find = 4";
  ASSERT_NE(quest.find(toFind), std::string::npos);
  quest.replace(quest.find(toFind), toFind.size(), "to_find = 5");
  WriteFile("scripts/game_engine/quest.lua", quest);
}

K47_CHILD_SCENARIO(PlayWithTheVase) {
  const char* checkpoint = std::getenv("K47_VASE_CHECKPOINT");
  std::vector<Checkpoint> checkpoints;
  if (checkpoint && *checkpoint) checkpoints.push_back({checkpoint, kResting, Checkpoint::FromRun});
  return demo::PlayGame(checkpoints, [](demo::CDemoPlayApp& _app, int _msSinceRun) {
    if (_msSinceRun != kResting + int(demo::kFrameMs)) return;
    _app.Outcome() << "hint " << vq::misc::Utf16ToUtf8(qe::CCursor::Instance()->GetHintText()) << "\n";
    _app.Stop();
  });
}

}  // namespace

TEST(DemoNewObject, AnObjectAddedAsTheGuideSaysShowsInTheRoomWithTheHintOfThePlayersLanguage) {
  const struct Case {
    const char* language;
    const char* hint;
    const char* checkpoint;  // the frame compared, or none
  } cases[] = {
      {"de_DE.UTF-8", "Eine Vase", "vase_de"},
      {"C", "A vase", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    CWorkingFolder folder(demo::AutoplayGameXml());
    demo::CopyDemo(fs::current_path());
    AddVaseAsTheGuideSays();
    WriteEventList("replay", kVaseReplay);
    // A player of an earlier run: the game opens on the main menu.
    WriteFile(folder.DataFolder(demo::kCompany, demo::kProduct) + "/saves/saves.xml",
              "<?xml version='1.0'?><Profiles current_profile_name='Ann'><profile name='Ann' guid='1f'/></Profiles>");
    CChildProcess child(ScenarioCommand("PlayWithTheVase"), {{"LC_ALL", c.language},
                                                             {"LC_MESSAGES", nullptr},
                                                             {"LANG", c.language},
                                                             {"K47_VASE_CHECKPOINT", c.checkpoint}});
    const ProcessEnd end = child.Wait(600);
    ASSERT_TRUE(end.Exited) << child.Errors();
    EXPECT_EQ(end.ExitCode, 0) << child.Errors();
    const std::string outcome = ReadFile(demo::kOutcomeFile);
    std::string expected = std::string("hint ") + c.hint + "\n";
    if (*c.checkpoint) expected = demo::EveryCheckpointSame({{c.checkpoint, kResting, Checkpoint::FromRun}}) + expected;
    EXPECT_EQ(outcome.substr(0, outcome.find("widgets")), expected);
    const std::string log = demo::UserData(folder, "log.vqlog");
    EXPECT_EQ(log.find("][3]: "), std::string::npos) << log;
  }
}

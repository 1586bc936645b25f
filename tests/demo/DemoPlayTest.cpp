// The whole demo played by its replay, headless, as the player would play it: the game's own
// start-up in a child process per run (the texture table and the game's singletons belong to
// a process), game time stepped by exactly 20 ms a frame, frames compared with the expected
// images at named checkpoints; then the saves (the achievement earned included), the log and
// the factories. The same replay gives the same images and saves from the quest XML, from the
// quest dump and from game.pack; k47_release plays it to the end with the same saves, from
// loose files and from game.pack. A game killed while it saves leaves readable saves.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "demo/DemoFolder.h"
#include "demo/DemoPlay.h"
#include "game/GameOptions.h"
#include "game/Profile.h"
#include "game/ProfileManager.h"
#include "game/RecordTable.h"
#include "support/TestSupport.h"
#include "vq/core/AudioManager.h"
#include "vq/diag/Message.h"
#include "vq/gui/StandardWidgetTable.h"
#include "vq/misc/Utf.h"
#include "vq/misc/sys/SafeSave.h"

namespace {

namespace fs = std::filesystem;
using namespace k47test;
using demo::kOutcomeFile;

int PlayDemo() { return demo::PlayGame(demo::DemoCheckpoints()); }

K47_CHILD_SCENARIO(PlayDemo) { return PlayDemo(); }

// The safe save's last step, dying by SIGKILL where a save would replace a "saves.xml" that
// exists: the new file is written whole beside it, the old one not yet replaced.
int KillWhenReplacingProfiles(const char* _from, const char* _to) {
  if (fs::path(_to).filename() == "saves.xml" && fs::exists(_to)) ::kill(::getpid(), SIGKILL);
  return std::rename(_from, _to);
}

K47_CHILD_SCENARIO(PlayDemoKilledWhileSaving) {
  vq::misc::sys::SetReplaceFileStep(&KillWhenReplacingProfiles);
  return PlayDemo();
}

// The player data as the next start reads it: the profiles and the records of the saves
// folder, into the outcome file.
K47_CHILD_SCENARIO(LoadSaves) {
  vq::diag::message::Supress(true);
  vq::core::CApplication app;
  app.GetSettings().LoadXml("properties/constants.xml");
  const std::u16string saves = app.GetAppDataFolder() + u"/saves";
  k47::g_GameOptions::Instance().SetSavesFolder(saves);
  k47::CProfileManager& profiles = k47::g_ProfileManager::Instance();
  profiles.SetSavesFolder(saves);
  profiles.Load();
  k47::CRecordTable& records = k47::g_RecordTable::Instance();
  records.SetSavesFolder(saves);
  records.Load();
  std::ofstream outcome(kOutcomeFile);
  const k47::CProfile* current = profiles.GetCurrentProfile();
  outcome << "profiles " << profiles.EnumProfiles() << " current "
          << (current ? vq::misc::Utf16ToUtf8(current->GetName()) : std::string("none")) << "\n";
  vq::core::CAudioManager::DestroyInstance();
  return 0;
}

// How a working folder is made from the demo: the loose folder, or with build/demo-data.
struct Variant {
  const char* id;
  std::function<void(const fs::path& _folder)> prepare;
};

const Variant kVariants[] = {
    {"LooseFilesAndQuestXml", demo::CopyDemo},
    {"LooseFilesAndQuestDump",
     [](const fs::path& _folder) {
       demo::CopyDemo(_folder);
       fs::copy_file(demo::kDemoData / "properties/quest.bindump", _folder / "properties/quest.bindump");
     }},
    {"GamePack", demo::PackedDemo},
};

// Test names carry the id already; gtest would otherwise print the variant's bytes.
void PrintTo(const Variant& _variant, std::ostream* _out) { *_out << _variant.id; }

// The names the factory knew, in any order: exactly the toolkit's and the quest engine's.
std::multiset<std::string> Names(const std::string& _outcome, const std::string& _kind) {
  std::istringstream lines(_outcome);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string first;
    if (words >> first && first == _kind)
      return {std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
  }
  return {};
}

std::multiset<std::string> ExpectedWidgetNames() {
  std::multiset<std::string> names = {"scene_widget", "objects_box_widget", "alpha_image_widget", "minigame_widget"};
  for (const auto& type : kStandardWidgetTypes) names.insert(type.name);
  return names;
}

}  // namespace

// One test per form of the data, so that the three whole-game runs go in parallel.
class DemoPlayFrom : public ::testing::TestWithParam<Variant> {};

TEST_P(DemoPlayFrom, TheReplayPlaysLevel1ToItsEndWithTheSameImages) {
  const Variant& variant = GetParam();
  CWorkingFolder folder(demo::AutoplayGameXml());
  variant.prepare(fs::current_path());
  std::string errors;
  const ProcessEnd end = demo::PlayInChild(errors);
  ASSERT_TRUE(end.Exited) << errors;
  EXPECT_EQ(end.ExitCode, 0) << errors;

  const std::string outcome = ReadFile(kOutcomeFile);
  EXPECT_EQ(outcome.substr(0, outcome.find("widgets")), demo::EveryCheckpointSame(demo::DemoCheckpoints()));
  EXPECT_EQ(Names(outcome, "widgets"), ExpectedWidgetNames()) << outcome;
  EXPECT_EQ(Names(outcome, "effects"), std::multiset<std::string>({"show_window_effect", "hide_window_effect"}))
      << outcome;
  demo::ExpectSavesAndLog(folder);
}

INSTANTIATE_TEST_SUITE_P(EveryFormOfTheData, DemoPlayFrom, ::testing::ValuesIn(kVariants),
                         [](const ::testing::TestParamInfo<Variant>& _info) { return std::string(_info.param.id); });

// Killed while it replaces the profiles' file, the game leaves the saves it had: the next
// start reads them without a damaged file.
TEST(DemoPlay, KillingTheGameWhileItSavesLeavesThePreviousSavesReadable) {
  CWorkingFolder folder(demo::AutoplayGameXml());
  demo::CopyDemo(fs::current_path());
  const fs::path saves = fs::path(folder.DataFolder(demo::kCompany, demo::kProduct)) / "saves";
  {
    CChildProcess child(ScenarioCommand("PlayDemoKilledWhileSaving"));
    const ProcessEnd end = child.Wait(600);
    ASSERT_FALSE(end.Exited) << child.Errors();
    ASSERT_EQ(end.Signal, SIGKILL) << child.Errors();
  }
  const std::string before = ReadFile((saves / "saves.xml").string());
  EXPECT_NE(before.find("current_profile_name=\"Ann\""), std::string::npos) << before;

  CChildProcess loader(ScenarioCommand("LoadSaves"));
  const ProcessEnd end = loader.Wait(60);
  ASSERT_TRUE(end.Exited) << loader.Errors();
  EXPECT_EQ(end.ExitCode, 0) << loader.Errors();
  EXPECT_EQ(ReadFile(kOutcomeFile), "profiles 1 current Ann\n");
  for (const auto& entry : fs::directory_iterator(saves))
    EXPECT_NE(entry.path().extension(), ".damaged") << entry.path();
  const std::string log = demo::UserData(folder, "log.vqlog");
  EXPECT_EQ(log.find("is damaged"), std::string::npos) << log;
}

TEST(DemoPlay, TheReleaseProgramPlaysTheReplayToItsEndWithTheSameSaves) {
  for (const Variant* variant : {&kVariants[0], &kVariants[2]}) {
    SCOPED_TRACE(variant->id);
    CWorkingFolder folder(demo::AutoplayGameXml());
    variant->prepare(fs::current_path());
    CChildProcess child({std::string(K47_BINARY_DIR) + "/k47_release"});
    const ProcessEnd end = child.Wait(600);
    ASSERT_TRUE(end.Exited) << child.Errors();
    EXPECT_EQ(end.ExitCode, 0) << child.Errors();
    demo::ExpectSavesAndLog(folder);
  }
}

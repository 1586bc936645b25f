// The whole demo played by its replay, headless, as the player would play it: the game's own
// start-up in a child process per run (the texture table and the game's singletons belong to
// a process), game time stepped by exactly 20 ms a frame, frames compared with the expected
// images at named checkpoints; then the saves (the achievement earned included), the log and
// the factories. The same replay gives the same images and saves from the quest XML, from the
// quest dump and from game.pack; k47_release plays it to the end with the same saves, from
// loose files and from game.pack. A game killed while it saves leaves readable saves.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/App.h"
#include "game/GameMain.h"
#include "game/GameOptions.h"
#include "game/LoadWindow.h"
#include "game/Profile.h"
#include "game/ProfileManager.h"
#include "game/RecordTable.h"
#include "demo/DemoFolder.h"
#include "support/SteppedClock.h"
#include "support/TestSupport.h"
#include "vq/core/AudioManager.h"
#include "vq/core/SystemIntegration.h"
#include "vq/diag/Message.h"
#include "vq/graphics/HiddenWindow.h"
#include "vq/graphics/PngImage.h"
#include "vq/gui/EffectFactory.h"
#include "vq/gui/StandardWidgetTable.h"
#include "vq/gui/WidgetFactory.h"
#include "vq/misc/Utf.h"
#include "vq/misc/sys/SafeSave.h"

namespace {

namespace fs = std::filesystem;
using namespace k47test;
using demo::kOutcomeFile;

constexpr double kFrameMs = 20;
// A run that does not reach the replay's Quit (an item it needs is damaged) stops here: past
// the replay's end (about 2000 frames with the intro) with room to spare.
constexpr int kMaxFrames = 2300;

// Named moments of the play, in milliseconds after the scripts' Run (the replay's time 0),
// each between two steps of tests/demo/level1.events.txt; "logo" is counted from the start.
struct Checkpoint {
  const char* name;
  int ms;
  bool fromStart;
};
const Checkpoint kCheckpoints[] = {
    {"logo", 2500, true},        {"profile", 2500, false}, {"menu", 4500, false},
    {"options", 8000, false},    {"room", 11500, false},   {"key", 15800, false},
    {"chest", 17800, false},     {"hall", 19500, false},   {"lamps", 25500, false},
    {"records", 29500, false},
};

// Reaches the hidden-window suite's frame read-back.
struct Capturer : HiddenWindowSuite<1024, 768> {
  using HiddenWindowSuite::Capture;
};

// The game with its clock stepped a frame at a time and its frames read at the checkpoints;
// what it saw goes to the outcome file of the working folder.
class CDemoPlayApp : public k47::CApp {
 public:
  explicit CDemoPlayApp(CSteppedClock& _clock) : m_Clock(_clock) {}

  void OnUpdate() override {
    m_Clock.Advance(kFrameMs);
    ++m_Frame;
    if (m_RunFrame < 0 && GetLoadState() == vq::core::LoadStateLoaded) m_RunFrame = m_Frame;
    if (m_Frame == kMaxFrames) Stop();
    k47::CApp::OnUpdate();
  }

  void Render(vq::graphics::CRenderer& _renderer) override {
    k47::CApp::Render(_renderer);
    for (const Checkpoint& checkpoint : kCheckpoints) {
      const int origin = checkpoint.fromStart ? 0 : m_RunFrame;
      if (origin < 0 || m_Frame != origin + int(checkpoint.ms / kFrameMs)) continue;
      const std::string result =
          CompareWithExpected(Capturer::Capture(_renderer), DataPath(std::string("demo/") + checkpoint.name + ".png"), 2);
      m_Outcome << "checkpoint " << checkpoint.name << " " << (result.empty() ? "same" : result) << "\n";
    }
  }

  void WriteOutcome() {
    m_Outcome << "widgets";
    for (const auto& key : vq::gui::g_WidgetFactory::Instance().GetKeys()) m_Outcome << " " << key.c_str();
    m_Outcome << "\neffects";
    for (const auto& key : vq::gui::g_EffectFactory::Instance().GetKeys()) m_Outcome << " " << vq::misc::Utf16ToUtf8(key);
    m_Outcome << "\n";
    std::ofstream(kOutcomeFile) << m_Outcome.str();
  }

 private:
  CSteppedClock& m_Clock;
  int m_Frame = 0;
  int m_RunFrame = -1;
  std::ostringstream m_Outcome;
};

// The game's run (k47::RunGame) with the test's application: unpaced, since game time is the
// stepped clock's, and message boxes logged only.
int PlayDemo() {
  vq::diag::message::Supress(true);
  CSteppedClock clock;
  CDemoPlayApp app(clock);
  const bool started = app.Init();
  if (started) {
    app.LimitFPS(0);
    app.SetMainWindow(k47::CreateLoadWindow(app.GetSettings()));
    app.Run();
  }
  app.WriteOutcome();
  app.DoShutdown();
  delete app.GetSystemIntegration();
  return started ? 0 : 1;
}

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

mode_t Mode(const fs::path& _path) {
  struct stat info {};
  ::stat(_path.c_str(), &info);
  return info.st_mode & 0777;
}

// The one profile's achievement file: the level's end completed "explorer", first of all.
void ExpectAchievementEarned(const fs::path& _saves) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(_saves))
    if (entry.path().extension() == ".ach") files.push_back(entry.path());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(Mode(files[0]), 0600u);
  const std::string profiles = ReadFile((_saves / "saves.xml").string());
  EXPECT_NE(profiles.find("\"" + files[0].stem().string() + "\""), std::string::npos) << "named by the profile's guid";
  const std::string achievements = ReadFile(files[0].string());
  EXPECT_NE(achievements.find("<Achievements score=\"100\" >"), std::string::npos) << achievements;
  EXPECT_NE(achievements.find("<ach id=\"explorer\" progress=\"1\" completion=\"1\" />"), std::string::npos)
      << achievements;
}

// What every run must leave behind: the player data the replay made, private, and a log
// without an error line or a missing script function.
void ExpectSavesAndLog(const CWorkingFolder& _folder) {
  const fs::path data = _folder.DataFolder(demo::kCompany, demo::kProduct);
  const fs::path saves = data / "saves";
  EXPECT_EQ(Mode(saves), 0700u);
  for (const char* file : {"saves.xml", "options.xml", "records.xml"}) {
    ASSERT_TRUE(fs::exists(saves / file)) << file;
    EXPECT_EQ(Mode(saves / file), 0600u) << file;
  }
  const std::string profiles = ReadFile((saves / "saves.xml").string());
  EXPECT_NE(profiles.find("current_profile_name=\"Ann\""), std::string::npos) << profiles;
  EXPECT_NE(profiles.find("points_count=\"600\""), std::string::npos) << profiles;
  EXPECT_NE(profiles.find("level_state=\"2\""), std::string::npos) << profiles;
  const std::string options = ReadFile((saves / "options.xml").string());
  EXPECT_NE(options.find("id=\"sound_volume\" value=\"18\""), std::string::npos) << options;
  EXPECT_NE(options.find("id=\"music_volume\" value=\"80\""), std::string::npos) << options;
  const std::string records = ReadFile((saves / "records.xml").string());
  EXPECT_NE(records.find("<record name=\"Ann\" score=\"600\""), std::string::npos) << records;
  ExpectAchievementEarned(saves);
  const std::string log = ReadFile((data / "log.vqlog").string());
  EXPECT_EQ(log.find("][3]: "), std::string::npos) << log;
  EXPECT_EQ(log.find("can't find function"), std::string::npos) << log;
  EXPECT_NE(log.find("[demo][1]: The menu banner plays video/loading.ogv"), std::string::npos) << log;
  EXPECT_NE(log.find("[demo][1]: The menu banner played to its end"), std::string::npos) << log;
}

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

  std::string expected;
  for (const Checkpoint& checkpoint : kCheckpoints) expected += std::string("checkpoint ") + checkpoint.name + " same\n";
  const std::string outcome = ReadFile(kOutcomeFile);
  EXPECT_EQ(outcome.substr(0, outcome.find("widgets")), expected);
  EXPECT_EQ(Names(outcome, "widgets"), ExpectedWidgetNames()) << outcome;
  EXPECT_EQ(Names(outcome, "effects"), std::multiset<std::string>({"show_window_effect", "hide_window_effect"}))
      << outcome;
  ExpectSavesAndLog(folder);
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
    ExpectSavesAndLog(folder);
  }
}

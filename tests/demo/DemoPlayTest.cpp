// The whole demo played by its replay, headless, as the player would play it: the game's own
// start-up in a child process per run (the texture table and the game's singletons belong to
// a process), game time stepped by exactly 20 ms a frame, frames compared with the expected
// images at named checkpoints; then the saves, the log and the factories. The same replay
// gives the same images and saves from the quest XML, from the quest dump and from game.pack;
// k47_release plays it to the end with the same saves.
#include <gtest/gtest.h>
#include <sys/stat.h>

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
#include "game/LoadWindow.h"
#include "demo/DemoFolder.h"
#include "support/SteppedClock.h"
#include "support/TestSupport.h"
#include "vq/core/SystemIntegration.h"
#include "vq/diag/Message.h"
#include "vq/graphics/HiddenWindow.h"
#include "vq/graphics/PngImage.h"
#include "vq/gui/EffectFactory.h"
#include "vq/gui/StandardWidgetTable.h"
#include "vq/gui/WidgetFactory.h"
#include "vq/misc/Utf.h"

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
    {"options", 8000, false},    {"room", 11500, false},   {"chest", 17800, false},
    {"hall", 19500, false},      {"lamps", 25500, false},  {"records", 29500, false},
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
K47_CHILD_SCENARIO(PlayDemo) {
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
  const std::string log = ReadFile((data / "log.vqlog").string());
  EXPECT_EQ(log.find("][3]: "), std::string::npos) << log;
  EXPECT_EQ(log.find("can't find function"), std::string::npos) << log;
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

TEST(DemoPlay, TheReleaseProgramPlaysTheReplayToItsEndWithTheSameSaves) {
  CWorkingFolder folder(demo::AutoplayGameXml());
  demo::CopyDemo(fs::current_path());
  CChildProcess child({std::string(K47_BINARY_DIR) + "/k47_release"});
  const ProcessEnd end = child.Wait(600);
  ASSERT_TRUE(end.Exited) << child.Errors();
  EXPECT_EQ(end.ExitCode, 0) << child.Errors();
  ExpectSavesAndLog(folder);
}

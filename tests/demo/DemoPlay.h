// The game played in a child process on the current folder, as DemoPlayTest.cpp's scenarios
// play it: its own start-up, game time stepped by exactly 20 ms a frame, the frames at named
// checkpoints compared with tests/data/demo/<checkpoint>.png, what it saw in the outcome file;
// and what a whole play of the demo's replay leaves in the user data folder.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "demo/DemoFolder.h"
#include "game/App.h"
#include "game/GameMain.h"
#include "game/LoadWindow.h"
#include "support/SteppedClock.h"
#include "support/TestSupport.h"
#include "vq/core/Settings.h"
#include "vq/core/SystemIntegration.h"
#include "vq/diag/Message.h"
#include "vq/graphics/HiddenWindow.h"
#include "vq/graphics/PngImage.h"
#include "vq/gui/EffectFactory.h"
#include "vq/gui/WidgetFactory.h"
#include "vq/misc/Utf.h"

namespace k47test::demo {

constexpr double kFrameMs = 20;
// A run that does not reach the replay's Quit (an item it needs is damaged) stops here: past
// the replay's end (about 2000 frames with the intro) with room to spare.
constexpr int kMaxFrames = 2300;

// A named moment of the play: milliseconds after the scripts' Run (the replay's time 0), or
// after the start, or the one frame that shows the loading window once everything is loaded.
struct Checkpoint {
  enum Origin { FromRun, FromStart, WhenLoaded };
  const char* name;
  int ms;
  Origin origin;
};

// Reaches the hidden-window suite's frame read-back.
struct Capturer : HiddenWindowSuite<1024, 768> {
  using HiddenWindowSuite::Capture;
};

// The game with its clock stepped a frame at a time and its frames read at the checkpoints;
// each frame, before the game's own update, the run's hook sees the time since Run (-1 before
// it). What it saw goes to the outcome file of the working folder.
class CDemoPlayApp : public k47::CApp {
 public:
  using FrameHook = std::function<void(CDemoPlayApp& _app, int _msSinceRun)>;

  CDemoPlayApp(CSteppedClock& _clock, std::vector<Checkpoint> _checkpoints, FrameHook _hook)
      : m_Clock(_clock), m_Checkpoints(std::move(_checkpoints)), m_Hook(std::move(_hook)) {}

  void OnUpdate() override {
    m_Clock.Advance(kFrameMs);
    ++m_Frame;
    if (m_RunFrame < 0 && GetLoadState() == vq::core::LoadStateLoaded) m_RunFrame = m_Frame;
    if (m_Frame == kMaxFrames) Stop();
    if (m_Hook) m_Hook(*this, m_RunFrame < 0 ? -1 : int((m_Frame - m_RunFrame) * kFrameMs));
    k47::CApp::OnUpdate();
  }

  void Render(vq::graphics::CRenderer& _renderer) override {
    k47::CApp::Render(_renderer);
    if (m_LoadedFrame < 0 && GetLoadState() == vq::core::LoadStateLoaded) m_LoadedFrame = m_Frame;
    for (const Checkpoint& checkpoint : m_Checkpoints) {
      const int origin = checkpoint.origin == Checkpoint::FromStart    ? 0
                         : checkpoint.origin == Checkpoint::WhenLoaded ? m_LoadedFrame
                                                                       : m_RunFrame;
      if (origin < 0 || m_Frame != origin + int(checkpoint.ms / kFrameMs)) continue;
      const std::string result =
          CompareWithExpected(Capturer::Capture(_renderer), DataPath(std::string("demo/") + checkpoint.name + ".png"), 2);
      m_Outcome << "checkpoint " << checkpoint.name << " " << (result.empty() ? "same" : result) << "\n";
    }
  }

  std::ostringstream& Outcome() { return m_Outcome; }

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
  std::vector<Checkpoint> m_Checkpoints;
  FrameHook m_Hook;
  int m_Frame = 0;
  int m_RunFrame = -1;
  int m_LoadedFrame = -1;
  std::ostringstream m_Outcome;
};

// The game's run (k47::RunGame) with the test's application: unpaced, since game time is the
// stepped clock's, and message boxes logged only.
inline int PlayGame(std::vector<Checkpoint> _checkpoints, CDemoPlayApp::FrameHook _hook = {}) {
  vq::diag::message::Supress(true);
  CSteppedClock clock;
  CDemoPlayApp app(clock, std::move(_checkpoints), std::move(_hook));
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

// The checkpoints of the demo's replay (tests/demo/level1.events.txt), each between two steps.
inline std::vector<Checkpoint> DemoCheckpoints() {
  return {{"logo", 2500, Checkpoint::FromStart}, {"loading", 0, Checkpoint::WhenLoaded},
          {"profile", 2500, Checkpoint::FromRun}, {"menu", 4500, Checkpoint::FromRun},
          {"options", 8000, Checkpoint::FromRun}, {"room", 11500, Checkpoint::FromRun},
          {"key", 15800, Checkpoint::FromRun},   {"chest", 17800, Checkpoint::FromRun},
          {"hall", 19500, Checkpoint::FromRun},  {"lamps", 25500, Checkpoint::FromRun},
          {"records", 29500, Checkpoint::FromRun}};
}

// The outcome's first lines when every checkpoint of the list showed its expected image.
inline std::string EveryCheckpointSame(const std::vector<Checkpoint>& _checkpoints) {
  std::string expected;
  for (const Checkpoint& checkpoint : _checkpoints) expected += std::string("checkpoint ") + checkpoint.name + " same\n";
  return expected;
}

inline mode_t Mode(const std::filesystem::path& _path) {
  struct stat info {};
  ::stat(_path.c_str(), &info);
  return info.st_mode & 0777;
}

// The one profile's achievement file: the level's end completed "explorer", first of all.
inline void ExpectAchievementEarned(const std::filesystem::path& _saves) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(_saves))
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

// What every play of the demo's replay must leave behind: the player data the replay made,
// private, and a log without an error line or a missing script function.
inline void ExpectSavesAndLog(const CWorkingFolder& _folder) {
  const std::filesystem::path data = _folder.DataFolder(kCompany, kProduct);
  const std::filesystem::path saves = data / "saves";
  EXPECT_EQ(Mode(saves), 0700u);
  for (const char* file : {"saves.xml", "options.xml", "records.xml"}) {
    ASSERT_TRUE(std::filesystem::exists(saves / file)) << file;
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

}  // namespace k47test::demo

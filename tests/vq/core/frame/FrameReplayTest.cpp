// Whole program: Alt+Ctrl+P pressed through the real SDL adapter plays the "replay" file of
// the working folder into the widgets, frame by frame, while the user's own input is ignored
// and the player's mark is drawn; pressed again it stops. The key never reaches the widgets.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>

#include "support/AppTestSupport.h"
#include "support/SteppedClock.h"
#include "vq/core/AudioManager.h"
#include "vq/graphics/RecordingDevice.h"
#include "vq/gui/WidgetTestSupport.h"
#include "vq/replay/EventList.h"
#include "vq/replay/Playback.h"

namespace {

using k47test::EventLog;
using vq::gui::CWidget;
using vq::replay::CPlayback;
using vq::replay::g_Playback;

const char* kGameXml = "<?xml version='1.0' encoding='utf-8'?><settings company='Maker' product='Replay'/>";

// An application that runs a script of actions at the end of chosen frames (counted from 1)
// and stops after the last; game time moves 20 ms a frame, whatever the real pacing.
class CScriptedApp : public vq::core::CApplication {
 public:
  explicit CScriptedApp(k47test::CSteppedClock& _clock) : m_Clock(_clock) {}
  void At(int _frame, std::function<void()> _action) { m_Actions[_frame] = std::move(_action); }
  void OnUpdate() override {
    m_Clock.Advance(20);
    ++m_Frame;
    const auto action = m_Actions.find(m_Frame);
    if (action != m_Actions.end()) action->second();
    if (m_Actions.empty() || m_Frame >= m_Actions.rbegin()->first) Stop();
  }

 private:
  k47test::CSteppedClock& m_Clock;
  std::map<int, std::function<void()>> m_Actions;
  int m_Frame = 0;
};

void PushKey(SDL_Keycode _key, Uint16 _mods) {
  // What the keyboard would have left: the adapter asks SDL which modifiers are held.
  SDL_SetModState(static_cast<SDL_Keymod>(_mods));
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.keysym.sym = _key;
  event.key.keysym.mod = _mods;
  SDL_PushEvent(&event);
}

void WriteReplay(const std::string& _folder, const std::string& _list) {
  vq::replay::EventRecords events;
  std::string error;
  ASSERT_TRUE(vq::replay::ParseEventList(_list, events, error)) << error;
  ASSERT_TRUE(vq::replay::WriteEventFile(_folder + "/replay", events));
}

bool DrewMark(k47test::RecordingDeviceScope& _device) {
  for (const auto& draw : _device.Device()->Draws)
    for (const auto& v : draw.Vertices)
      if (v.diffuse == CPlayback::MarkColor) return true;
  return false;
}

class FrameReplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Adapter = k47test::StartWindowed(m_App);
    ASSERT_NE(m_Adapter, nullptr);
    m_Window->AddWidget(k47test::Probe("w", 0, 0, 0, 0,
                                       CWidget::BroadcastOnKeyDown | CWidget::BroadcastOnMouseMove, &m_Log));
    m_App.SetMainWindow(m_Window);
  }
  void TearDown() override {
    SDL_SetModState(KMOD_NONE);
    if (g_Playback::Instance().IsPlaying()) g_Playback::Instance().Stop();
    m_App.DoShutdown();
    delete m_Adapter;
    vq::core::CAudioManager::DestroyInstance();
  }
  static bool Playing() { return g_Playback::Instance().IsPlaying(); }

  k47test::CWorkingFolder m_Folder{kGameXml};
  k47test::RecordingDeviceScope m_Device;
  k47test::CSteppedClock m_Clock;
  CScriptedApp m_App{m_Clock};
  vq::core::CStandaloneApplicationWindows* m_Adapter = nullptr;
  EventLog m_Log;
  boost::intrusive_ptr<vq::gui::CBaseWindow> m_Window{new vq::gui::CBaseWindow("main")};
};

TEST_F(FrameReplayTest, AltCtrlPPlaysTheReplayFileFrameByFrame) {
  WriteReplay(m_Folder.Path(), "0 keydown 65\n10 move 5 6\n40 keydown 66\n");
  m_App.At(1, [] { PushKey(SDLK_p, KMOD_LCTRL | KMOD_LALT); });
  m_App.At(2, [&] {
    EXPECT_TRUE(Playing());
    PushKey(SDLK_x, KMOD_NONE);  // the user's own key while the file plays
  });
  m_App.At(3, [&] { EXPECT_TRUE(DrewMark(m_Device)) << "the player's mark"; });
  m_App.At(8, [&] {
    EXPECT_FALSE(Playing()) << "ended after its last record";
    m_Device.Device()->ClearLog();
  });
  m_App.At(9, [&] { EXPECT_FALSE(DrewMark(m_Device)); });
  m_App.Run();
  EXPECT_EQ(m_Log, (EventLog{"w keydown 65 broadcast", "w move 5,6 broadcast", "w keydown 66 broadcast"}))
      << "the replayed events only: neither P nor X";
}

TEST_F(FrameReplayTest, AltCtrlPAgainStopsPlayback) {
  WriteReplay(m_Folder.Path(), "0 keydown 65\n100000 keydown 66\n");
  m_App.At(1, [] { PushKey(SDLK_p, KMOD_LCTRL | KMOD_LALT); });
  m_App.At(4, [] {
    EXPECT_TRUE(Playing());
    PushKey(SDLK_p, KMOD_RCTRL | KMOD_RALT);
  });
  m_App.At(5, [] {
    EXPECT_FALSE(Playing());
    PushKey(SDLK_p, KMOD_NONE);  // a plain P is the widgets' key
  });
  m_App.At(6, [] {});
  m_App.Run();
  EXPECT_EQ(m_Log, (EventLog{"w keydown 65 broadcast", "w keydown 80 broadcast"}));
}

// Without a "replay" file playback starts all the same (with the records loaded before: none
// here) and ends within the frame.
TEST_F(FrameReplayTest, AltCtrlPWithoutAReplayFileEndsAtOnce) {
  WriteReplay(m_Folder.Path(), "");
  ASSERT_TRUE(g_Playback::Instance().LoadEvents(u"replay"));
  std::remove((m_Folder.Path() + "/replay").c_str());
  k47test::AssertionRecorder asserts;
  m_App.At(1, [] { PushKey(SDLK_p, KMOD_LCTRL | KMOD_LALT); });
  m_App.At(2, [] {});
  m_App.Run();
  EXPECT_TRUE(asserts.Saw("event_file"));
  EXPECT_FALSE(Playing());
  EXPECT_TRUE(m_Log.empty());
}

}  // namespace

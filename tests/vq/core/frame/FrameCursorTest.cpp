// Whole program on the recording adapter and device: each frame updates the engine cursor
// while the pointer is over the window, and the render draws the player's and the
// recorder's marks, then the cursor, before the frame ends; an inactive program draws none
// of it and shows the system cursor.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/AppTestSupport.h"
#include "support/RecordingAdapter.h"
#include "vq/core/AudioManager.h"
#include "vq/core/TextureManager.h"
#include "vq/core/WindowMessages.h"
#include "vq/graphics/RecordingDevice.h"
#include "vq/graphics/Texture.h"
#include "vq/gui/Cursor.h"
#include "vq/replay/Playback.h"
#include "vq/replay/Record.h"

namespace {

using vq::gui::CCursor;

class FrameCursorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_App.SetSystemIntegration(&m_Adapter);
    ASSERT_NE(k47test::StartWindowed(m_App, false), nullptr);
    m_Cursor.EnableCustomCursors(false);
    m_Cursor.HideCursor(false);
  }
  void TearDown() override {
    m_Cursor.EnableCustomCursors(false);
    m_App.DoShutdown();
    vq::core::CAudioManager::DestroyInstance();
  }
  // The index of the first vertex drawn in a colour, or of the first on a device texture.
  std::ptrdiff_t FirstVertex(vq::u32 _color, const vq::graphics::CDeviceTexture* _texture = nullptr) {
    std::ptrdiff_t index = 0;
    for (const auto& draw : m_Device.Device()->Draws)
      for (const auto& v : draw.Vertices) {
        if (_texture ? draw.Texture == _texture : v.diffuse == _color) return index;
        ++index;
      }
    return -1;
  }

  k47test::CWorkingFolder m_Folder{"<?xml version='1.0' encoding='utf-8'?><settings product=''/>"};
  k47test::RecordingDeviceScope m_Device;
  k47test::CRecordingAdapter m_Adapter;
  k47test::CFrameCountingApp m_App{1000};
  CCursor& m_Cursor = *CCursor::Instance();
};

TEST_F(FrameCursorTest, EachFrameUpdatesTheCursorWhileThePointerIsOverTheWindow) {
  const struct {
    int x, y;
    bool updated;
  } cases[] = {{100, 100, true}, {0, 0, true}, {1023, 767, true}, {-1, 100, false}, {1024, 100, false}, {5, 768, false}};
  for (const auto& c : cases) {
    m_Adapter.Calls.clear();
    m_Adapter.PointAt(c.x, c.y);
    m_Cursor.SetCursor(CCursor::CursorHand);
    m_App.Update();
    EXPECT_EQ(m_Adapter.Calls == std::vector<std::string>{"type 1 apply"}, c.updated) << c.x << "," << c.y;
  }
}

// The window asks for its cursor before each move over it: the type is applied at once.
TEST_F(FrameCursorTest, TheWindowsCursorRequestAppliesTheType) {
  m_Cursor.SetCursor(CCursor::CursorText);
  m_Adapter.Calls.clear();
  m_Adapter.GetCurrentEvent() = vq::core::EventRecord{m_Adapter.Window, vq::core::win::WM_SETCURSOR, 0, 1, 0, true};
  m_App.OnSystemEvent();
  EXPECT_EQ(m_Adapter.Calls, (std::vector<std::string>{"type 2 apply"}));
}

TEST_F(FrameCursorTest, TheRenderDrawsTheMarksThenTheCursorAndNothingWhileInactive) {
  vq::graphics::CSurface* surface = vq::core::CTextureManager::Instance()->CreateSurface(8, 8);
  ASSERT_NE(surface, nullptr);
  vq::graphics::CTexture texture(surface);
  m_Cursor.EnableCustomCursors(true);
  m_Cursor.SetCustomCursor(&texture);
  m_Adapter.PointAt(100, 100);
  m_App.Update();
  EXPECT_EQ(m_Adapter.Calls.back(), "show 0") << "the drawn cursor replaces the system one";

  vq::replay::g_Playback::Instance().Start();
  vq::replay::g_Record::Instance().Start();
  m_Device.Device()->ClearLog();
  m_App.DoRender();
  const std::ptrdiff_t played = FirstVertex(vq::replay::CPlayback::MarkColor);
  const std::ptrdiff_t recorded = FirstVertex(vq::replay::CRecord::MarkColor);
  const std::ptrdiff_t cursor = FirstVertex(0, surface->GetDeviceTexture());
  EXPECT_GE(played, 0);
  EXPECT_GT(recorded, played);
  EXPECT_GT(cursor, recorded) << "the cursor over the marks";

  m_App.SetActive(false);
  EXPECT_EQ(m_Adapter.Calls.back(), "show 1") << "an inactive program shows the system cursor";
  m_Device.Device()->ClearLog();
  m_App.DoRender();
  EXPECT_TRUE(m_Device.Device()->Draws.empty());
  m_App.SetActive(true);
  vq::replay::g_Playback::Instance().Stop();
  vq::replay::g_Record::Instance().Stop();
}

}  // namespace

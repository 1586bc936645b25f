// Whole program: losing and regaining the user (deactivation or minimising) pauses and
// resumes every Flash player with the other media, the inert ones of this platform included,
// with no development report.
#include <gtest/gtest.h>

#include "support/AppTestSupport.h"
#include "support/FakeFlashControl.h"
#include "vq/core/AudioManager.h"
#include "vq/core/WindowMessages.h"
#include "vq/graphics/Flash.h"

namespace {

using namespace vq::core::win;
using vq::graphics::CFlash;

TEST(FrameFlash, DeactivationAndMinimisingPauseEveryFlashPlayerUntilTheUserIsBack) {
  k47test::CWorkingFolder folder("<?xml version='1.0' encoding='utf-8'?><settings company='Maker' product='Flash'/>");
  k47test::CFrameCountingApp app(1);
  vq::core::CStandaloneApplicationWindows* adapter = k47test::StartWindowed(app);
  ASSERT_NE(adapter, nullptr);
  {
    // Made with no fake control in scope, so it is the inert kind; it must still report
    // pause_count like the played one.
    CFlash inert(u"intro.swf", 64, 32, "");
    k47test::FakeMovie movie;
    std::unique_ptr<CFlash> played;
    {
      // The fake control is in scope only while this player is made, so it alone plays. The scope
      // ends before any window message arrives.
      k47test::CFakeFlashScope controls(movie);
      played = std::make_unique<CFlash>(u"/intro.swf", 8, 8, "");
    }
    ASSERT_EQ(played->GetState(), CFlash::StatePlaying);
    const struct {
      vq::u32 message, wParam;
      int state;
      const char16_t* pauseCount;
    } steps[] = {{WM_ACTIVATEAPP, 0, CFlash::StatePaused, u"1"},   {WM_ACTIVATEAPP, 1, CFlash::StatePlaying, u"0"},
                 {WM_SIZE, SIZE_MINIMIZED, CFlash::StatePaused, u"1"}, {WM_SIZE, SIZE_RESTORED, CFlash::StatePlaying, u"0"}};
    // The expected pause_count after each step goes 1, 0, 1, 0. Deactivation and minimising raise
    // it, and activation and restoring bring it back, for both players alike.
    for (const auto& step : steps) {
      SCOPED_TRACE(std::to_string(step.message) + " " + std::to_string(step.wParam));
      adapter->WindowProc(step.message, step.wParam, 0);
      EXPECT_EQ(played->GetState(), step.state);
      EXPECT_EQ(played->GetVariable(u"pause_count"), step.pauseCount);
      EXPECT_EQ(inert.GetVariable(u"pause_count"), step.pauseCount);
    }
  }
  // Both players are gone before shutdown. The audio manager is destroyed last, so the next test
  // starts without it.
  app.DoShutdown();
  delete adapter;
  vq::core::CAudioManager::DestroyInstance();
}

}  // namespace

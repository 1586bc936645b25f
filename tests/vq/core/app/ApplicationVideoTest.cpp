// The application and the video player: the current video pauses with the application's
// activation, and the video worker ends in the application's shutdown.
#include <gtest/gtest.h>

#include <functional>

#include "support/AppTestSupport.h"
#include "support/SteppedClock.h"
#include "vq/core/AudioManager.h"
#include "vq/graphics/VideoPlayer.h"
#include "vq/graphics/video/VideoTestSupport.h"

namespace {

using vq::graphics::CVideoPlayer;

const char* kGameXml =
    "<?xml version='1.0' encoding='utf-8'?>"
    "<settings company='Maker' product='VideoGame' version='100'/>";

// Loading runs the test's steps: time goes on while a load runs without activation.
class CLoadingApp : public vq::core::CApplication {
 public:
  void DoLoad() override { Loading(); }
  std::function<void()> Loading;
};

TEST(ApplicationVideo, DeactivationPausesTheCurrentVideoAndShutdownEndsTheWorker) {
  k47test::CWorkingFolder folder(kGameXml);
  k47test::WriteFile(folder.Path() + "/clip.ogv", k47test::EncodeTheora(k47test::NumberedClip(32, 32, 10)));
  k47test::CSteppedClock clock;
  CLoadingApp app;
  vq::core::CStandaloneApplicationWindows* adapter = k47test::StartWindowed(app);
  ASSERT_NE(adapter, nullptr);
  clock.Frame(20);
  {
    CVideoPlayer player;
    ASSERT_TRUE(player.LoadFromFile("clip.ogv"));
    EXPECT_EQ(k47test::VideoWorkers(), 1);
    app.Loading = [&] {
      app.SetActive(false);
      clock.Frame(40);
      player.Update();
      EXPECT_FLOAT_EQ(player.GetTime(), 0.f) << "paused with the application";
      app.SetActive(true);
      clock.Frame(40);
      player.Update();
      EXPECT_FLOAT_EQ(player.GetTime(), 40.f);
    };
    app.Load();
    EXPECT_EQ(app.GetLoadState(), vq::core::LoadStateLoaded);

    app.DoShutdown();
    EXPECT_EQ(k47test::VideoWorkers(), 0) << "joined before the pack and the log go";
    // The player still answers on the main thread.
    clock.Frame(40);
    player.Update();
    EXPECT_FLOAT_EQ(player.GetTime(), 80.f);
  }
  delete adapter;
  // Activation changes paused and resumed the sounds, which made the audio manager.
  vq::core::CAudioManager::DestroyInstance();
}

}  // namespace

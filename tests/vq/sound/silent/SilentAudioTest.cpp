// A machine without any audio device: the game runs silent. Its own program, because
// OpenAL chooses its backend once per process.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "support/TestSupport.h"
#include "support/WorkingFolder.h"
#include "vq/core/AudioManager.h"
#include "vq/diag/Message.h"
#include "vq/sound/OggFixture.h"
#include "vq/sound/OpenAlPool.h"
#include "vq/sound/SoundDeclarationsLoader.h"

using vq::core::CAudioManager;

namespace {

// Runs every audio call against a process in which OpenAL can open no device.
class SilentAudioTest : public ::testing::Test {
 protected:
  // Runs before any test of the suite, so the variable is set before OpenAL picks its backend.
  static void SetUpTestSuite() {
    // No backend by that name exists, so no device can be opened.
    ::setenv("ALSOFT_DRIVERS", "k47-no-such-backend", 1);
  }
  // With messages suppressed, boxes end up in the log as caption and message text, which the test
  // checks.
  void SetUp() override { vq::diag::message::Supress(true); }
  void TearDown() override { vq::diag::message::Supress(false); }
};

TEST_F(SilentAudioTest, WithoutADeviceEveryPlayReturnsZeroAndNothingElseFails) {
  k47test::LogCapture log;
  k47test::WorkingFolder folder;
  k47test::ToneParams tone;
  tone.seconds = 0.5;
  folder.Put("sounds/tone.ogg", k47test::MakeTone(tone));
  folder.Put("properties/sounds.xml",
             "<?xml version=\"1.0\"?><sounds><sound id=\"tone\" file=\"sounds/tone.ogg\" "
             "group_template=\"sfx\"/></sounds>");

  // Creating the manager tries to open audio, fails, and reports the warning.
  CAudioManager* audio = CAudioManager::Instance();
  EXPECT_FALSE(audio->IsAudioAvailable());
  EXPECT_TRUE(log.Contains("caption: Warning\nmessage: Cannot initialize audio subsystem."));
  vq::sound::CSoundDeclarations declarations;
  ASSERT_TRUE(declarations.Load());
  audio->AddItem(declarations);
  declarations.Release();

  EXPECT_TRUE(audio->IsSound("tone"));
  // Forty plays are more than the 32 sources a working device allows, yet none raises the limit
  // message.
  for (int i = 0; i < 40; ++i) EXPECT_EQ(audio->Play("tone", -2, -2, -2, -2, -2), 0u);
  EXPECT_EQ(audio->PlayInGroup("tone", "music", -2, -2, -2, -2, -2), 0u);
  EXPECT_FALSE(log.Contains("exceeded allowed maximum")) << "no box for a silent game";
  audio->SetGroupVolume("sfx", 20);
  audio->SetGlobalVolume(50);
  EXPECT_EQ(audio->GetGroupVolume("sfx"), 20.f);
  EXPECT_TRUE(audio->SetVolume("tone", 30, 100, 0));
  audio->PauseAll(true);
  audio->StopAll(100);
  audio->Update();
  EXPECT_EQ(audio->GetPlayingCount(), 0u);
  // With no source opened, the length reports −1.
  EXPECT_EQ(audio->GetLength("tone"), -1.0);
  EXPECT_EQ(vq::sound::CAlSourcePool::Instance().GetRunningSourcesCount(), 0u);
  // Destroys the singleton so the manager does not outlive the test.
  CAudioManager::DestroyInstance();
}

}  // namespace

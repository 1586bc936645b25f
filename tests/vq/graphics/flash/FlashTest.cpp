// The Flash player's state machine on a control of the test's own, with its declared sound
// through the real audio manager on OpenAL Soft's null device, and the inert control that
// this platform has.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "support/FakeFlashControl.h"
#include "support/SteppedClock.h"
#include "support/TestSupport.h"
#include "support/WorkingFolder.h"
#include "vq/core/AudioManager.h"
#include "vq/diag/Message.h"
#include "vq/graphics/Flash.h"
#include "vq/graphics/RecordingDevice.h"
#include "vq/graphics/Surface.h"
#include "vq/graphics/Texture.h"
#include "vq/sound/OggFixture.h"
#include "vq/sound/SoundDeclarationsLoader.h"

namespace {

using vq::graphics::CFlash;
using k47test::FakeMovie;

// The folder the process started in, read before any test changes folders.
const std::string kStartFolder = std::filesystem::current_path().string();

const char* kSounds = R"(<?xml version="1.0" encoding="UTF-8"?>
<sounds><sound id="movie_sound" file="sounds/tone.ogg" volume="70" repeat="-1"/></sounds>)";

class FlashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vq::diag::message::Supress(true);
    ASSERT_TRUE(m_Device.CreateDevice());
    k47test::ToneParams tone;
    tone.seconds = 1.0;
    tone.rate = 22050;
    m_Folder.Put("sounds/tone.ogg", k47test::MakeTone(tone));
    m_Folder.Put("properties/sounds.xml", kSounds);
    m_Audio = vq::core::CAudioManager::Instance();
    ASSERT_TRUE(m_Audio->IsAudioAvailable());
    vq::sound::CSoundDeclarations declarations;
    declarations.Load();
    m_Audio->AddItem(declarations);
    declarations.Release();
    Frames(20);
  }
  void TearDown() override {
    vq::core::CAudioManager::DestroyInstance();
    vq::diag::message::Supress(false);
  }
  void Frames(vq::u32 _ms) {
    for (vq::u32 done = 0; done < _ms; done += 20) {
      m_Clock.Frame(20);
      m_Audio->Update();
    }
  }
  std::vector<std::string> TakeCalls() {
    std::vector<std::string> calls;
    calls.swap(m_Movie.calls);
    return calls;
  }
  // The id of the movie's sound while one plays (0 when none does).
  vq::u32 MovieSound() const {
    for (vq::u32 id = 1; id < 64; ++id)
      if (m_Audio->IsSound(id)) return id;
    return 0;
  }

  k47test::CSteppedClock m_Clock;
  k47test::RecordingDeviceScope m_Device;
  k47test::WorkingFolder m_Folder;
  vq::core::CAudioManager* m_Audio = nullptr;
  FakeMovie m_Movie;
  k47test::CFakeFlashScope m_Controls{m_Movie};
};

TEST_F(FlashTest, LoadStartsTheMovieWithItsSoundAtTheGivenSize) {
  CFlash flash(u"/movies/intro.swf", 64, 32, "movie_sound");
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"load /movies/intro.swf", "play", "size 64x32"}));
  EXPECT_EQ(flash.GetState(), CFlash::StatePlaying);
  EXPECT_EQ(flash.GetSize(), vq::misc::Vector<int>(64, 32));
  const vq::u32 sound = MovieSound();
  ASSERT_NE(sound, 0u);
  EXPECT_EQ(m_Audio->GetVolume(sound), 70.f);
  vq::graphics::CTexture* texture = flash.RenderToSurface(false);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->GetWidth(), 64u);
  EXPECT_EQ(texture->GetHeight(), 32u);
  EXPECT_EQ(flash.GetTotalFrames(), 40);
  EXPECT_EQ(flash.GetCurrentFrame(), 7);

  flash.Play();
  EXPECT_TRUE(TakeCalls().empty()) << "only a stopped movie starts";
  for (int q : {-1, 0, 1, 2, 3}) flash.SetQuality(q);
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"quality Low", "quality Medium", "quality High"}));
}

// Pauses nest, Play does nothing while paused, and the sound stands still with the movie:
// a volume change running on the sound's timer makes no progress while it is paused.
TEST_F(FlashTest, PausesNestAndHoldTheSoundWithTheMovie) {
  CFlash flash(u"/intro.swf", 16, 16, "movie_sound");
  const vq::u32 sound = MovieSound();
  ASSERT_NE(sound, 0u);
  TakeCalls();
  m_Audio->SetVolume(sound, 0, 1000, 0);
  Frames(100);
  EXPECT_NEAR(m_Audio->GetVolume(sound), 63.f, 0.01f);

  flash.Pause();
  flash.Pause();
  EXPECT_EQ(flash.GetState(), CFlash::StatePaused);
  flash.Play();
  EXPECT_EQ(flash.GetState(), CFlash::StatePaused) << "Play does not resume";
  Frames(500);
  EXPECT_NEAR(m_Audio->GetVolume(sound), 63.f, 0.01f) << "the sound is paused";
  flash.Resume();
  EXPECT_EQ(flash.GetState(), CFlash::StatePaused) << "one resume of two";
  flash.Resume();
  EXPECT_EQ(flash.GetState(), CFlash::StatePlaying);
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"stop", "play"}));
  Frames(100);
  EXPECT_NEAR(m_Audio->GetVolume(sound), 56.f, 0.01f);

  flash.Resume();  // more resumes than pauses change nothing
  flash.Pause();
  EXPECT_EQ(flash.GetState(), CFlash::StatePaused);
  flash.Stop();
  EXPECT_EQ(flash.GetState(), CFlash::StateStopped);
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"stop", "goto 0", "stop"}));
  Frames(20);
  EXPECT_FALSE(m_Audio->IsSound(sound)) << "the sound stops with the movie";
}

TEST_F(FlashTest, AMovieThatEndsIsStoppedAtItsFirstFrameWithItsSound) {
  CFlash flash(u"/intro.swf", 16, 16, "movie_sound");
  const vq::u32 sound = MovieSound();
  TakeCalls();
  flash.Update();
  EXPECT_EQ(flash.GetState(), CFlash::StatePlaying) << "still running";
  m_Movie.playing = false;  // the last frame without a loop
  flash.Update();
  EXPECT_EQ(flash.GetState(), CFlash::StateStopped);
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"goto 0", "stop"}));
  Frames(20);
  EXPECT_FALSE(m_Audio->IsSound(sound));
  flash.Play();
  EXPECT_EQ(flash.GetState(), CFlash::StatePlaying) << "a stopped movie starts again";
  EXPECT_NE(MovieSound(), 0u);
}

TEST_F(FlashTest, MutedTheSoundPlaysOnAtVolumeZero) {
  CFlash flash(u"/intro.swf", 16, 16, "movie_sound");
  const vq::u32 sound = MovieSound();
  flash.SetMute(true);
  EXPECT_EQ(m_Audio->GetVolume(sound), 0.f);
  Frames(100);
  EXPECT_TRUE(m_Audio->IsSound(sound));
  flash.SetMute(false);
  EXPECT_EQ(m_Audio->GetVolume(sound), 70.f) << "the volume it started with";
  // A movie loaded muted starts its sound at volume 0.
  flash.SetMute(true);
  ASSERT_TRUE(flash.Load(u"/other.swf", 16, 16, "movie_sound"));
  EXPECT_EQ(m_Audio->GetVolume(MovieSound()), 0.f);
}

TEST_F(FlashTest, PauseAllCountsInEveryMovie) {
  CFlash first(u"/a.swf", 8, 8, "");
  CFlash second(u"/b.swf", 8, 8, "");
  CFlash::PauseAll(true);
  CFlash::PauseAll(true);
  CFlash::PauseAll(false);
  for (CFlash* flash : {&first, &second}) {
    EXPECT_EQ(flash->GetState(), CFlash::StatePaused);
    EXPECT_EQ(flash->GetVariable(u"pause_count"), u"1");
  }
  CFlash::PauseAll(false);
  EXPECT_EQ(first.GetState(), CFlash::StatePlaying);
  EXPECT_EQ(first.GetVariable(u"pause_count"), u"0");
  // More resumes than pauses are reported and counted down all the same.
  k47test::AssertionRecorder asserts;
  CFlash::PauseAll(false);
  EXPECT_TRUE(asserts.Saw("pause_count > 0"));
  EXPECT_EQ(first.GetVariable(u"pause_count"), u"-1");
}

// A relative movie path is taken from the folder the program started in, whatever folder
// is current now (the test runs in a folder of its own).
TEST_F(FlashTest, RelativePathsResolveAgainstTheWorkingFolderOfTheProgram) {
  ASSERT_NE(std::filesystem::current_path().string(), kStartFolder);
  CFlash flash(u"movies/intro.swf", 8, 8, "");
  EXPECT_EQ(TakeCalls().front(), "load " + kStartFolder + "/movies/intro.swf");
}

TEST_F(FlashTest, AMovieThatDoesNotLoadKeepsTheOldTexture) {
  CFlash flash(u"/a.swf", 8, 8, "");
  vq::graphics::CTexture* texture = flash.RenderToSurface(false);
  ASSERT_NE(texture, nullptr);
  TakeCalls();
  EXPECT_FALSE(flash.Load(u"", 16, 16, ""));
  EXPECT_TRUE(TakeCalls().empty()) << "an empty path reaches no control";
  m_Movie.loads = false;
  EXPECT_FALSE(flash.Load(u"/broken.swf", 16, 16, ""));
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"goto 0", "stop", "load /broken.swf"}));
  EXPECT_EQ(flash.RenderToSurface(false), texture);
  EXPECT_EQ(flash.GetSize(), vq::misc::Vector<int>(8, 8));
  EXPECT_EQ(flash.GetState(), CFlash::StateStopped);
}

// The control paints over what the surface held: nothing clears it between frames.
TEST_F(FlashTest, FramesArePaintedIntoTheTexturesSurface) {
  CFlash flash(u"/a.swf", 4, 2, "");
  vq::graphics::CTexture* texture = flash.RenderToSurface(true);
  ASSERT_NE(texture, nullptr);
  m_Movie.paint = 0xFF445566u;
  m_Movie.paintRows = 1;
  EXPECT_EQ(flash.RenderToSurface(true), texture);
  const auto* device = static_cast<const k47test::CRecordingTexture*>(texture->GetSurface()->GetDeviceTexture());
  ASSERT_NE(device, nullptr);
  const std::vector<vq::u8>& bytes = device->Bytes();
  vq::u32 first = 0, last = 0;
  std::memcpy(&first, bytes.data(), 4);
  std::memcpy(&last, bytes.data() + (2 * 4 - 1) * 4, 4);
  EXPECT_EQ(first, 0xFF445566u);
  EXPECT_EQ(last, 0xFF112233u) << "the second row keeps the first frame";
}

// This platform's control: the player accepts every call, keeps its variables and gives the
// results of a player without a control, with no report.
TEST(InertFlash, AcceptsEveryCallKeepsVariablesAndShowsNothing) {
  vq::diag::message::Supress(true);
  k47test::LogCapture log;
  CFlash::PauseAll(true);  // no players yet
  CFlash::PauseAll(false);
  {
    CFlash first(u"intro.swf", 64, 32, "movie_sound");
    CFlash second(u"", 0, 0, "");
    EXPECT_FALSE(first.Load(u"/abs/intro.swf", 64, 32, "movie_sound"));
    EXPECT_EQ(first.RenderToSurface(true), nullptr);
    EXPECT_EQ(first.GetTotalFrames(), -1);
    EXPECT_EQ(first.GetCurrentFrame(), -1);
    EXPECT_EQ(CFlash::GetFlashVersion(), 0.0);
    first.SetQuality(2);
    first.SetMute(true);
    first.SetVariable(u"score", u"12");
    EXPECT_EQ(first.GetVariable(u"score"), u"12");
    EXPECT_EQ(first.GetVariable(u"missing"), u"");

    // The application's deactivation and activation.
    CFlash::PauseAll(true);
    CFlash::PauseAll(true);
    CFlash::PauseAll(false);
    EXPECT_EQ(first.GetVariable(u"pause_count"), u"1");
    CFlash::PauseAll(false);
    EXPECT_EQ(second.GetVariable(u"pause_count"), u"0");

    first.Play();
    first.Update();
    EXPECT_EQ(first.GetState(), CFlash::StateStopped) << "a movie that never loaded has ended at once";
    first.Pause();
    first.Resume();
    first.Stop();
    EXPECT_EQ(vq::core::CAudioManager::Instance()->GetPlayingCount(), 0u) << "no movie, no sound";
  }
  const std::string text = log.Text();
  const std::string line = "Flash movies are not supported on this platform";
  EXPECT_NE(text.find(line), std::string::npos) << text;
  EXPECT_EQ(text.find(line), text.rfind(line)) << "said once";
  vq::core::CAudioManager::DestroyInstance();
  vq::diag::message::Supress(false);
}

}  // namespace

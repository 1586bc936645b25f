// Opaque and translucent video decoded on the main thread: first frame, length, playing on
// the time manager's clock, cycling, pausing, moving in time, attached sounds, and the alpha
// track composed in lockstep.
#include <gtest/gtest.h>

#include <memory>

#include "VideoTestSupport.h"
#include "support/RecordingRenderer.h"
#include "support/SteppedClock.h"
#include "vq/core/AudioManager.h"
#include "vq/core/TextureManager.h"
#include "vq/graphics/OpaqueVideo.h"
#include "vq/graphics/TranslucentVideo.h"
#include "vq/graphics/video/YuvToArgb.h"
#include "vq/sound/OggFixture.h"
#include "vq/sound/SoundDeclarationsLoader.h"

namespace {

using namespace vq;
using vq::graphics::CTheoraVideo;
using vq::graphics::COpaqueVideo;
using vq::graphics::CTranslucentVideo;
using k47test::CRecordingTexture;
using k47test::Yuv;

// Tests drive a video one script frame at a time through Frame. They read what it last uploaded
// through Texture and Pixel, against a stepped clock and a recording renderer.
class TheoraVideoTest : public ::testing::Test {
 protected:
  void SetUp() override { m_Clock.Frame(20); }

  // One frame as a script runs it: the time manager ticks, the video updates and draws.
  void Frame(CTheoraVideo& _video, double _ms = 20) {
    // The clock ticks before Update, so the video sees the new time in the same frame it draws.
    m_Clock.Frame(_ms);
    _video.Update();
    _video.Draw(m_Renderer.Renderer(), 0, 0);
  }

  // The texture as last uploaded; null when the video draws nothing.
  const CRecordingTexture* Texture(CTheoraVideo& _video) {
    // Clearing first makes draws.back() this call's draw. An empty list means Draw issued nothing.
    m_Renderer.ClearDraws();
    _video.Draw(m_Renderer.Renderer(), 0, 0);
    const auto& draws = m_Renderer.Draws();
    return draws.empty() ? nullptr : static_cast<const CRecordingTexture*>(draws.back().Texture);
  }

  u32 Pixel(CTheoraVideo& _video, int _x, int _y) {
    const CRecordingTexture* texture = Texture(_video);
    EXPECT_NE(texture, nullptr);
    if (!texture) return 0;
    u32 pixel = 0;
    // The row offset uses the texture's pitch, not width * 4. For pixel (4, 4) with a pitch of
    // 128, the read starts at byte 4 * 128 + 16 = 528. The tests treat bits 24 to 31 as alpha and
    // then red, green and blue.
    std::memcpy(&pixel, texture->Bytes().data() + std::size_t(_y) * texture->Pitch() + std::size_t(_x) * 4, 4);
    return pixel;
  }

  // The grey at (1, 1) is turned back into a frame index by FrameOfGrey, for clips made with
  // NumberedClip.
  int ShownFrame(CTheoraVideo& _video) { return k47test::FrameOfGrey(Pixel(_video, 1, 1)); }

  k47test::LogCapture m_Log;
  k47test::VideoFolder m_Folder;
  k47test::CSteppedClock m_Clock;
  k47test::CRecordingRenderer m_Renderer;
};

TEST_F(TheoraVideoTest, LengthComesFromTheLastGranuleAndRunsOneFrameFurther) {
  // At 25 frames a second 199 frames end at 7.96 s; one page per frame puts many pages into
  // the last 4096 bytes, of which the last counts.
  k47test::TheoraClipSpec spec = k47test::FlatClip(32, 32, 199, Yuv{});
  spec.pagePerFrame = true;
  COpaqueVideo video;
  ASSERT_TRUE(video.LoadFromFile(m_Folder.Clip("long.ogv", spec).c_str()));
  // The last frame ends at 199 * 40 = 7960 ms, and one more 40 ms frame gives 8000.
  EXPECT_EQ(video.GetDuration(), 8000u);
  EXPECT_EQ(video.GetTime(), 0u);

  // Loading again into the same object replaces the first clip.
  spec = k47test::FlatClip(32, 32, 10, Yuv{});
  spec.fpsNumerator = 30000;
  spec.fpsDenominator = 1001;
  ASSERT_TRUE(video.LoadFromFile(m_Folder.Clip("ntsc.ogv", spec).c_str()));
  // 10 frames at 30000/1001 fps end at 10 * 1001 / 30 = 333.67 ms, which truncates to 333. One
  // more frame adds 33.
  EXPECT_EQ(video.GetDuration(), 333u + 33u);
}

TEST_F(TheoraVideoTest, FirstFrameShowsInTrueColoursAtTheEncodedFrameSize) {
  // A 20x12 picture is coded in a 32x16 frame, and the surface has the frame's size. Every
  // pixel format's chroma planes are read at their own resolution.
  COpaqueVideo video;
  for (th_pixel_fmt format : {TH_PF_420, TH_PF_422, TH_PF_444}) {
    // Y'CbCr (81, 90, 240) must come out near pure red (254, 0, 0). The tolerance of 2 allows for
    // coding and rounding.
    k47test::TheoraClipSpec spec = k47test::FlatClip(20, 12, 3, Yuv{81, 90, 240});
    spec.format = format;
    ASSERT_TRUE(video.LoadFromFile(m_Folder.Clip("red.ogv", spec).c_str())) << format;
    // The fixture rounds 20x12 up to a 32x16 frame.
    EXPECT_EQ(video.GetWidth(), 32u);
    EXPECT_EQ(video.GetHeight(), 16u);
    const u32 red = Pixel(video, 4, 4);
    EXPECT_EQ(red >> 24, 0xFFu);
    EXPECT_NEAR(int(red >> 16 & 0xFF), 254, 2) << format;
    EXPECT_NEAR(int(red >> 8 & 0xFF), 0, 2);
    EXPECT_NEAR(int(red & 0xFF), 0, 2);
  }
  // Luma 16 with neutral chroma is the black level of video-range luma, so RGB is expected to be
  // 0.
  ASSERT_TRUE(video.LoadFromFile(m_Folder.Clip("black.ogv", k47test::FlatClip(16, 16, 3, Yuv{16, 128, 128})).c_str()));
  EXPECT_EQ(video.GetWidth(), 16u) << "a load of another size makes a new surface";
  EXPECT_EQ(Texture(video)->GetWidth(), 16u);
  EXPECT_EQ(Pixel(video, 8, 8) & 0xFFFFFF, 0u);
}

TEST_F(TheoraVideoTest, FramesFollowTheTimeManagersClock) {
  COpaqueVideo video;
  ASSERT_TRUE(video.LoadFromFile(m_Folder.Clip("numbered.ogv", k47test::NumberedClip(32, 32, 10)).c_str()));
  // Frame k ends at 40 (k + 1) ms. The draw after the time passes the decoded frame's end
  // uploads that frame and decodes the next one: frame k shows from 40 (k + 1) + 20 ms on.
  std::vector<int> shown;
  for (int i = 0; i < 12; ++i) {
    // Each call adds 20 ms. Frame 1 shows from 40 * 2 + 20 = 100 ms, which is the fifth call,
    // hence index 4 in `shown`.
    Frame(video);
    shown.push_back(ShownFrame(video));
  }
  EXPECT_EQ(video.GetTime(), 240u);
  EXPECT_EQ(shown, (std::vector<int>{0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4}));
}

TEST_F(TheoraVideoTest, WithoutCycleTheVideoEndsWithItsData) {
  COpaqueVideo video;
  ASSERT_TRUE(video.LoadFromFile(m_Folder.Clip("numbered.ogv", k47test::NumberedClip(32, 32, 10)).c_str()));
  // 30 calls make 600 ms, well past this clip's 440 ms.
  for (int i = 0; i < 30; ++i) Frame(video);
  EXPECT_EQ(video.GetTime(), 0u) << "it ended";
  EXPECT_EQ(video.GetDuration(), 0u);
  EXPECT_EQ(Texture(video), nullptr) << "and is no longer drawn";
  EXPECT_EQ(video.GetWidth(), 32u) << "the surface stays";
  // Moving in time does not revive a video that has ended.
  video.MoveToTime(100);
  Frame(video);
  EXPECT_EQ(video.GetTime(), 0u);
}

TEST_F(TheoraVideoTest, WithCycleTheVideoStartsAgainFromItsFirstFrame) {
  COpaqueVideo video;
  ASSERT_TRUE(video.LoadFromFile(m_Folder.Clip("numbered.ogv", k47test::NumberedClip(32, 32, 10)).c_str()));
  video.CycleAfterEnd(true);
  u32 previous = 0;
  int restarts = 0;
  std::vector<int> afterRestart;
  // 60 calls make 1200 ms. With a 440 ms duration, time falls back at 440 and 880, giving two
  // restarts seen as GetTime going down.
  for (int i = 0; i < 60; ++i) {
    Frame(video);
    if (video.GetTime() < previous) ++restarts;
    if (restarts == 1 && afterRestart.size() < 4) afterRestart.push_back(ShownFrame(video));
    previous = video.GetTime();
  }
  EXPECT_EQ(restarts, 2);
  // 10 frames at 25 fps make 400 ms, and one frame further makes 440.
  EXPECT_EQ(video.GetDuration(), 440u);
  ASSERT_EQ(afterRestart.size(), 4u);
  // Shown frames lag the decoded ones, so the fourth sample after a restart is still among the
  // first frames.
  EXPECT_LE(afterRestart.back(), 2) << "the first frames again";
}

TEST_F(TheoraVideoTest, PausesNestAndMovingInTimeDecodesToThatTime) {
  COpaqueVideo video;
  ASSERT_TRUE(video.LoadFromFile(m_Folder.Clip("numbered.ogv", k47test::NumberedClip(32, 32, 10)).c_str()));
  // Pauses are counted. After two Pause calls, one Resume leaves the clock stopped, and only the
  // second lets time advance by the next 20 ms.
  video.Pause();
  video.Pause();
  Frame(video);
  video.Resume();
  Frame(video);
  EXPECT_EQ(video.GetTime(), 0u);
  video.Resume();
  Frame(video);
  EXPECT_EQ(video.GetTime(), 20u);
  {
    // A third Resume has no pause to undo. The recorder catches the assertion on the pause count.
    k47test::AssertionRecorder asserts;
    video.Resume();
    EXPECT_TRUE(asserts.Saw("ctx->pause_count > 0"));
  }

  // Forward: decoded up to the frame that ends at 200 ms (frame 4), shown at the next draw.
  video.MoveToTime(200);
  EXPECT_EQ(video.GetTime(), 200u);
  // A step of 0 ms redraws without moving the clock. Frame 4 ends at 40 * 5 = 200 ms.
  Frame(video, 0);
  EXPECT_EQ(ShownFrame(video), 4);
  // Back: from the file's beginning again.
  video.MoveToTime(80);
  // 80 ms is the end of frame 1.
  Frame(video, 0);
  EXPECT_EQ(ShownFrame(video), 1);
  video.MoveToTime(0);
  Frame(video, 0);
  EXPECT_EQ(ShownFrame(video), 0);
  // Past the duration: nothing.
  video.MoveToTime(441);
  EXPECT_EQ(video.GetTime(), 0u);
}

TEST_F(TheoraVideoTest, VideosThatCannotLoadAreUnavailable) {
  const std::string good = k47test::EncodeTheora(k47test::NumberedClip(32, 32, 10));
  const std::vector<std::size_t> pages = k47test::PageOffsets(good);
  ASSERT_GE(pages.size(), 3u);
  // Keeps the bytes before the third page. In EncodeTheora's layout these are the beginning page
  // and the rest of the headers, with no frame.
  m_Folder.Put("headers_only.ogv", good.substr(0, pages[2]));
  m_Folder.Put("text.ogv", "not a video");
  k47test::ToneParams tone;
  tone.seconds = 0.1;
  // A sound file made by MakeTone, which must be reported as holding no Theora video.
  m_Folder.Put("tone.ogg", k47test::MakeTone(tone));
  m_Folder.Put("empty.ogv", "");
  const struct {
    const char* name;
    const char* log;
  } cases[] = {
      {"missing.ogv", "\"missing.ogv\" is missing or empty"},
      {"empty.ogv", "\"empty.ogv\" is missing or empty"},
      {"text.ogv", "\"text.ogv\" holds no Theora video"},
      {"tone.ogg", "\"tone.ogg\" holds no Theora video"},
      {"headers_only.ogv", "\"headers_only.ogv\" has no frame to show"},
  };
  for (const auto& c : cases) {
    COpaqueVideo video;
    const std::size_t logged = m_Log.Text().size();
    // The log is searched from `logged`, so only this load's message counts.
    EXPECT_FALSE(video.LoadFromFile(c.name)) << c.name;
    EXPECT_NE(m_Log.Text().find(c.log, logged), std::string::npos) << m_Log.Text().substr(logged);
    // A failed load leaves the video unavailable: no size, duration, texture or sound. Pause then
    // trips the availability assertion.
    EXPECT_EQ(video.GetWidth(), 0u);
    EXPECT_EQ(video.GetDuration(), 0u);
    EXPECT_EQ(Texture(video), nullptr);
    EXPECT_FALSE(video.AttachSound("anything"));
    k47test::AssertionRecorder asserts;
    video.Pause();
    EXPECT_TRUE(asserts.Saw("ctx->is_available"));
  }
}

// Registers one sound, "music", from a 2 s tone before each test. TearDown destroys the audio
// manager instance, so no sound carries into the next test.
class TheoraVideoSoundTest : public TheoraVideoTest {
 protected:
  void SetUp() override {
    TheoraVideoTest::SetUp();
    k47test::ToneParams tone;
    tone.seconds = 2.0;
    tone.rate = 22050;
    m_Folder.Put("tone.ogg", k47test::MakeTone(tone));
    m_Folder.Put("properties/sounds.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<sounds><sound id="music" file="tone.ogg"/></sounds>)");
    m_Audio = core::CAudioManager::Instance();
    sound::CSoundDeclarations declarations;
    declarations.Load();
    m_Audio->AddItem(declarations);
    // The declarations are released only after AddItem has taken them in.
    declarations.Release();
  }
  void TearDown() override { core::CAudioManager::DestroyInstance(); }

  core::CAudioManager* m_Audio = nullptr;
};

TEST_F(TheoraVideoSoundTest, AnAttachedSoundLoopsMovesAndStopsWithTheVideo) {
  COpaqueVideo video;
  ASSERT_TRUE(video.LoadFromFile(m_Folder.Clip("numbered.ogv", k47test::NumberedClip(32, 32, 10)).c_str()));
  video.CycleAfterEnd(true);
  ASSERT_TRUE(video.AttachSound("music"));
  // The test relies on the manager numbering the first sound played 1 and the next one 2.
  const u32 first = 1;
  ASSERT_TRUE(m_Audio->IsSound(first));
  // The repeat count follows CycleAfterEnd even after the sound is attached: -1 while cycling, 1
  // otherwise.
  EXPECT_EQ(m_Audio->GetRepeatCount(first), -1) << "a cycling video loops its sound";
  video.CycleAfterEnd(false);
  EXPECT_EQ(m_Audio->GetRepeatCount(first), 1);

  video.MoveToTime(300);
  // Moving the video moves the attached sound, within a 30 ms tolerance.
  EXPECT_NEAR(m_Audio->GetPosition(first), 300.f, 30.f);

  // A second sound replaces the first, which plays on by itself.
  ASSERT_TRUE(video.AttachSound("music"));
  const u32 second = 2;
  EXPECT_TRUE(m_Audio->IsSound(second));
  // Release stops the attached second sound. Update lets the manager drop it, while the first
  // keeps playing.
  video.Release();
  m_Audio->Update();
  EXPECT_FALSE(m_Audio->IsSound(second)) << "stopped at once with the video";
  EXPECT_TRUE(m_Audio->IsSound(first));
}

// Colour luma per frame, and an alpha video whose luma gives the opacity.
class TranslucentVideoTest : public TheoraVideoTest {
 protected:
  // A clip 16 pixels high whose luma comes from the frame and column, with neutral chroma.
  static k47test::TheoraClipSpec AlphaClip(int _width, int _frames, std::function<unsigned char(int, int)> _luma) {
    k47test::TheoraClipSpec spec = k47test::FlatClip(_width, 16, _frames, Yuv{});
    spec.pixel = [_luma](int _frame, int _x, int) { return Yuv{_luma(_frame, _x), 128, 128}; };
    return spec;
  }
};

TEST_F(TranslucentVideoTest, AlphaIsTheAlphaTracksLumaFrom16To235) {
  // Bands of 16 pixels, one per 8x8 block pair, so the coding keeps each flat.
  const unsigned char bands[] = {16, 126, 235};
  m_Folder.Clip("colour.ogv", k47test::FlatClip(48, 16, 3, Yuv{81, 90, 240}));
  m_Folder.Clip("alpha.ogv", AlphaClip(48, 3, [&](int, int _x) { return bands[_x / 16]; }));
  CTranslucentVideo video;
  ASSERT_TRUE(video.LoadFromFile("colour.ogv", "alpha.ogv"));
  EXPECT_EQ(video.GetWidth(), 48u);
  const int expected[] = {0, 128, 255};
  for (int band = 0; band < 3; ++band) {
    // Samples the middle of each band, at x = 8, 24 and 40.
    const u32 pixel = Pixel(video, band * 16 + 8, 8);
    EXPECT_NEAR(int(pixel >> 24), expected[band], 2) << "band " << band;
    EXPECT_NEAR(int(pixel >> 16 & 0xFF), 254, 2);
  }
}

TEST_F(TranslucentVideoTest, ColourAndAlphaOfDifferentSizesDoNotLoad) {
  m_Folder.Clip("colour.ogv", k47test::FlatClip(48, 16, 3, Yuv{}));
  m_Folder.Clip("alpha.ogv", AlphaClip(32, 3, [](int, int) { return 235; }));
  CTranslucentVideo video;
  EXPECT_FALSE(video.LoadFromFile("colour.ogv", "alpha.ogv"));
  // The sizes are compared before anything is shown: 32x16 against 48x16.
  EXPECT_TRUE(m_Log.Contains("The alpha video \"alpha.ogv\" is 32x16, the colour video \"colour.ogv\" 48x16"));
  EXPECT_EQ(video.GetWidth(), 0u);
  EXPECT_EQ(Texture(video), nullptr);
  // A missing alpha file fails the load as well.
  EXPECT_FALSE(video.LoadFromFile("colour.ogv", "missing.ogv"));
}

TEST_F(TranslucentVideoTest, BothTracksRunInLockstepAndAShortAlphaKeepsItsLastFrame) {
  m_Folder.Clip("colour.ogv", k47test::NumberedClip(16, 16, 10));
  m_Folder.Clip("alpha.ogv", AlphaClip(16, 10, [](int _frame, int) { return k47test::FrameLuma(_frame); }));
  m_Folder.Clip("short.ogv", AlphaClip(16, 3, [](int _frame, int) { return k47test::FrameLuma(_frame); }));
  // The alpha each frame should show: AlphaFromLuma applied to the luma the alpha clip was given
  // for that frame.
  auto alphaOf = [](int _frame) { return int(graphics::video::AlphaFromLuma(k47test::FrameLuma(_frame))); };

  CTranslucentVideo video;
  ASSERT_TRUE(video.LoadFromFile("colour.ogv", "alpha.ogv"));
  video.CycleAfterEnd(true);
  int restarts = 0;
  u32 previous = 0;
  for (int i = 0; i < 50; ++i) {
    Frame(video);
    if (video.GetTime() < previous) ++restarts;
    previous = video.GetTime();
    const u32 pixel = Pixel(video, 8, 8);
    // Alpha is forced to FF, so FrameOfGrey reads only the colour frame.
    const int frame = k47test::FrameOfGrey(pixel | 0xFF000000);
    ASSERT_GE(frame, 0);
    EXPECT_NEAR(int(pixel >> 24), alphaOf(frame), 3) << "colour frame " << frame << " at step " << i;
  }
  // 50 calls make 1000 ms, so restarts happen at 440 and 880 ms.
  EXPECT_EQ(restarts, 2) << "both tracks started again together";

  ASSERT_TRUE(video.LoadFromFile("colour.ogv", "short.ogv"));
  video.MoveToTime(300);  // frame 7 ends at 320
  Frame(video, 0);
  const u32 pixel = Pixel(video, 8, 8);
  EXPECT_EQ(k47test::FrameOfGrey(pixel | 0xFF000000), 7);
  // The short alpha clip has frames 0 to 2, so at colour frame 7 it still shows frame 2.
  EXPECT_NEAR(int(pixel >> 24), alphaOf(2), 3) << "the alpha track's last frame";
}

}  // namespace

// The video player: videos from the data pack played through the kit into a texture, opaque,
// with a separate alpha video or stacked, and the current player paused with the application.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "VideoTestSupport.h"
#include "support/RecordingRenderer.h"
#include "support/SteppedClock.h"
#include "vq/core/TextureManager.h"
#include "vq/graphics/VideoPlayer.h"

namespace {

using namespace vq;
using vq::graphics::CVideoPlayer;
using k47test::CRecordingTexture;
using k47test::Yuv;

// Luma far outside 16..235 survives lossy coding as a red channel of exactly 0 or 255.
constexpr Yuv kTransparent{0, 128, 128};
constexpr Yuv kOpaque{255, 128, 128};
// This colour converts to 0xFFFE0000 in the YUV tests, so the alpha tests below expect red 0xFE
// with alpha 0x00 or 0xFF.
constexpr Yuv kRed{81, 90, 240};

// Each test gets its own log capture, empty working folder, stepped clock and recording renderer.
// The player's texture is found by drawing once and reading it from the recorded draw.
class VideoPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override { m_Clock.Frame(20); }

  // One frame of game time as the application runs it.
  void Step(CVideoPlayer& _player, double _ms) {
    // The clock moves before Update, so the update sees this frame's elapsed time.
    m_Clock.Frame(_ms);
    _player.Update();
  }

  // The device texture the player draws with.
  CRecordingTexture& Texture(CVideoPlayer& _player) {
    // Clearing first leaves only this Draw's record. The cast holds because the recording renderer
    // creates every texture as a CRecordingTexture.
    m_Renderer.ClearDraws();
    _player.Draw(m_Renderer.Renderer(), 0, 0);
    const auto& draws = m_Renderer.Draws();
    EXPECT_EQ(draws.size(), 1u);
    return *static_cast<CRecordingTexture*>(draws.back().Texture);
  }

  // Steps _ms, then frames of _pollMs until the player has copied a frame into its texture
  // (the worker decodes on its own thread meanwhile).
  void StepUntilCopied(CVideoPlayer& _player, double _ms, double _pollMs = 0) {
    // The upload count is read before stepping, so a copy made during the first Step counts as
    // progress.
    const u32 before = Texture(_player).Uploads();
    Step(_player, _ms);
    const auto deadline = std::chrono::steady_clock::now() + k47test::kWorkerPatience;
    // Each poll sleeps 1 ms and steps _pollMs. With the default 0 the clock stays put, so only the
    // worker's decoding can bring the copy; with 40, each poll moves to the next frame of a 25 fps
    // clip.
    while (Texture(_player).Uploads() == before && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      Step(_player, _pollMs);
    }
    EXPECT_GT(Texture(_player).Uploads(), before) << "no frame was copied";
  }

  u32 Pixel(CVideoPlayer& _player, int _x, int _y) {
    const CRecordingTexture& texture = Texture(_player);
    u32 pixel = 0;
    // Rows are Pitch() bytes apart and may be wider than 4 x width. For (5, 5) with a pitch of
    // 128, the word starts at byte 5 x 128 + 20 = 660. memcpy reads it without assuming alignment.
    std::memcpy(&pixel, texture.Bytes().data() + std::size_t(_y) * texture.Pitch() + std::size_t(_x) * 4, 4);
    return pixel;
  }

  k47test::LogCapture m_Log;
  k47test::VideoFolder m_Folder;
  k47test::CSteppedClock m_Clock;
  k47test::CRecordingRenderer m_Renderer;
};

TEST_F(VideoPlayerTest, OpaqueVideoPlaysFrameByFrameIntoItsTexture) {
  const std::string name = m_Folder.Clip("numbered.ogv", k47test::NumberedClip(32, 32, 10));
  CVideoPlayer player;
  ASSERT_TRUE(player.LoadFromFile(name.c_str()));
  EXPECT_EQ(player.GetWidth(), 32);
  EXPECT_EQ(player.GetHeight(), 32);
  // Ten frames at 25 fps last 0.4 s; the player reports this in milliseconds.
  EXPECT_FLOAT_EQ(player.GetDuration(), 400.f);

  StepUntilCopied(player, 0);
  EXPECT_EQ(k47test::FrameOfGrey(Pixel(player, 5, 5)), 0);
  EXPECT_EQ(Pixel(player, 5, 5) >> 24, 0xFFu);
  // Each 40 ms step reaches the next frame's time, so three steps end at frame 3 and 120 ms.
  for (int frame = 1; frame < 4; ++frame) {
    StepUntilCopied(player, 40);
    EXPECT_EQ(k47test::FrameOfGrey(Pixel(player, 31, 31)), frame);
  }
  EXPECT_FLOAT_EQ(player.GetTime(), 120.f);
  EXPECT_FALSE(player.IsTransparent(5, 5));

  // Drawn at its own size without one, stretched with one.
  m_Renderer.ClearDraws();
  player.Draw(m_Renderer.Renderer(), 100, 50);
  // With no size given the quad takes the video's 32x32; given 64x16 it is stretched. Each quad is
  // two triangles, which is why the six-vertex groups below add up to 12 vertices.
  player.Draw(m_Renderer.Renderer(), 0, 0, 64, 16);
  const auto vertices = m_Renderer.Vertices();
  ASSERT_EQ(vertices.size(), 12u);
  auto extent = [&](std::size_t _first, float vq::graphics::ScreenVertex::*_axis) {
    const auto [lo, hi] = std::minmax_element(vertices.begin() + long(_first), vertices.begin() + long(_first) + 6,
                                              [&](const auto& a, const auto& b) { return a.*_axis < b.*_axis; });
    return (*hi).*_axis - (*lo).*_axis;
  };
  EXPECT_FLOAT_EQ(extent(0, &vq::graphics::ScreenVertex::x), 32.f);
  EXPECT_FLOAT_EQ(extent(0, &vq::graphics::ScreenVertex::y), 32.f);
  EXPECT_FLOAT_EQ(extent(6, &vq::graphics::ScreenVertex::x), 64.f);
  EXPECT_FLOAT_EQ(extent(6, &vq::graphics::ScreenVertex::y), 16.f);
}

TEST_F(VideoPlayerTest, StackedVideoTakesItsAlphaFromTheLowerHalfsRed) {
  // 64 x 128: red above; below, the left half transparent and the right half opaque.
  k47test::TheoraClipSpec spec = k47test::FlatClip(64, 128, 3, kRed);
  // The 128-row picture splits into a colour half (rows 0..63) and an alpha half (rows 64..127).
  // Below, left columns get luma 0 and right columns luma 255.
  spec.pixel = [](int, int _x, int _y) { return _y < 64 ? kRed : _x < 32 ? kTransparent : kOpaque; };
  CVideoPlayer player;
  ASSERT_TRUE(player.LoadFromFileAlpha(m_Folder.Clip("stacked.ogv", spec).c_str()));
  EXPECT_EQ(player.GetWidth(), 64);
  // The reported height is half the coded 128.
  EXPECT_EQ(player.GetHeight(), 64);
  StepUntilCopied(player, 0);
  const CRecordingTexture& texture = Texture(player);
  EXPECT_EQ(texture.GetWidth(), 64u);
  EXPECT_EQ(texture.GetHeight(), 64u);
  // Row 40 of the colour half takes its alpha from row 104 of the picture. Column 10 lies under
  // the transparent half, giving 0x00FE0000; column 50 lies under the opaque half, giving
  // 0xFFFE0000.
  EXPECT_EQ(Pixel(player, 10, 40), 0x00FE0000u);
  EXPECT_EQ(Pixel(player, 50, 40), 0xFFFE0000u);
  EXPECT_TRUE(player.IsTransparent(10, 40));
  EXPECT_FALSE(player.IsTransparent(50, 40));
  {
    k47test::AssertionRecorder asserts;
    // x = 64 equals the width, so it is out of range: the assertion fires and the call answers
    // false instead of reading outside the surface.
    EXPECT_FALSE(player.IsTransparent(64, 0)) << "outside the surface";
    EXPECT_TRUE(asserts.Saw("_x >= 0 && _x < m_Surface->GetWidth()"));
  }
  // Drawn at the colour half's size.
  m_Renderer.ClearDraws();
  player.Draw(m_Renderer.Renderer(), 0, 0);
  const auto vertices = m_Renderer.Vertices();
  ASSERT_FALSE(vertices.empty());
  const auto [top, bottom] = std::minmax_element(vertices.begin(), vertices.end(),
                                                 [](const auto& a, const auto& b) { return a.y < b.y; });
  // Only the colour half is drawn, so the quad is 64 high, not 128.
  EXPECT_FLOAT_EQ(bottom->y - top->y, 64.f);
}

TEST_F(VideoPlayerTest, SeparateAlphaVideoGivesAlphaFromItsRed) {
  const std::string colour = m_Folder.Clip("colour.ogv", k47test::FlatClip(32, 32, 25, kRed));
  k47test::TheoraClipSpec alphaSpec = k47test::FlatClip(32, 32, 25, kOpaque);
  alphaSpec.pixel = [](int, int _x, int) { return _x < 16 ? kTransparent : kOpaque; };
  const std::string alpha = m_Folder.Clip("alpha.ogv", alphaSpec);
  CVideoPlayer player;
  ASSERT_TRUE(player.LoadFromFile(colour.c_str(), alpha.c_str()));
  // A colour frame whose alpha frame is not decoded yet is passed over: frame after frame
  // until both were there together.
  StepUntilCopied(player, 0, 40);
  // Column 4 lies left of 16 in the alpha video, so it is clear; column 20 is opaque.
  EXPECT_EQ(Pixel(player, 4, 4), 0x00FE0000u);
  EXPECT_EQ(Pixel(player, 20, 4), 0xFFFE0000u);
  EXPECT_TRUE(player.IsTransparent(4, 4));
  EXPECT_FALSE(player.IsTransparent(20, 30));
}

TEST_F(VideoPlayerTest, LoadsThatCannotPlayLeaveNoVideo) {
  m_Folder.Clip("a32.ogv", k47test::FlatClip(32, 32, 2, kRed));
  m_Folder.Clip("a48.ogv", k47test::FlatClip(48, 32, 2, kRed));
  m_Folder.Clip("odd.ogv", k47test::FlatClip(32, 33, 2, kRed));
  m_Folder.Put("empty.ogv", "");
  const struct {
    const char* what;
    std::function<bool(CVideoPlayer&)> load;
    const char* log;
  } cases[] = {
      {"missing file", [](CVideoPlayer& p) { return p.LoadFromFile("none.ogv"); }, "\"none.ogv\" not found"},
      {"empty file", [](CVideoPlayer& p) { return p.LoadFromFile("empty.ogv"); }, "\"empty.ogv\" not found"},
      {"missing alpha file", [](CVideoPlayer& p) { return p.LoadFromFile("a32.ogv", "none.ogv"); }, "not found"},
      {"alpha of another size", [](CVideoPlayer& p) { return p.LoadFromFile("a32.ogv", "a48.ogv"); },
       "The alpha video \"a48.ogv\" is 48x32, the video \"a32.ogv\" 32x32"},
      {"stacked of odd height", [](CVideoPlayer& p) { return p.LoadFromFileAlpha("odd.ogv"); },
       "The stacked video \"odd.ogv\" has an odd height 33"},
  };
  for (const auto& c : cases) {
    CVideoPlayer player;
    // Each case loads a playable video first, so the checks below show that the failed load also
    // dropped it.
    ASSERT_TRUE(player.LoadFromFile("a32.ogv")) << "a video first, which a failed load gives up";
    const std::size_t logged = m_Log.Text().size();
    EXPECT_FALSE(c.load(player)) << c.what;
    EXPECT_NE(m_Log.Text().find(c.log, logged), std::string::npos) << c.what << "\n" << m_Log.Text().substr(logged);
    EXPECT_EQ(player.GetWidth(), 0) << c.what;
    EXPECT_EQ(player.GetHeight(), 0);
    EXPECT_EQ(player.GetDuration(), 0.f);
    EXPECT_EQ(player.GetTime(), 0.f);
    EXPECT_FALSE(player.IsTransparent(0, 0));
    // With no video, Update and Draw must do nothing, even with an explicit size.
    Step(player, 40);
    m_Renderer.ClearDraws();
    player.Draw(m_Renderer.Renderer(), 0, 0, 10, 10);
    EXPECT_TRUE(m_Renderer.Draws().empty()) << c.what;
  }
}

TEST_F(VideoPlayerTest, ReloadingReplacesTheSurfaceInsteadOfPilingThemUp) {
  m_Folder.Clip("small.ogv", k47test::FlatClip(32, 32, 2, kRed));
  m_Folder.Clip("wide.ogv", k47test::FlatClip(64, 32, 2, kRed));
  CVideoPlayer player;
  ASSERT_TRUE(player.LoadFromFile("small.ogv"));
  // The count is taken after the first load. Switching between 32- and 64-wide videos must keep it
  // the same, so each load releases the old surface.
  const u32 surfaces = core::CTextureManager::Instance()->GetSurfacesCount();
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(player.LoadFromFile(i % 2 ? "small.ogv" : "wide.ogv"));
    EXPECT_EQ(player.GetWidth(), i % 2 ? 32 : 64);
    EXPECT_EQ(Texture(player).GetWidth(), i % 2 ? 32u : 64u);
    EXPECT_EQ(core::CTextureManager::Instance()->GetSurfacesCount(), surfaces);
  }
}

TEST_F(VideoPlayerTest, TheLastPlayerConstructedIsPausedAndDestroyingEitherClearsIt) {
  const std::string name = m_Folder.Clip("numbered.ogv", k47test::NumberedClip(32, 32, 10));
  auto first = std::make_unique<CVideoPlayer>();
  auto second = std::make_unique<CVideoPlayer>();
  ASSERT_TRUE(first->LoadFromFile(name.c_str()));
  ASSERT_TRUE(second->LoadFromFile(name.c_str()));
  // Each player's update advances every clip of the kit: one frame of 20 ms moves both by 40.
  auto frame = [&] {
    m_Clock.Frame(20);
    first->Update();
    second->Update();
  };
  // Only the last player constructed, second, is paused: first reaches 40 while second stays at 0.
  CVideoPlayer::PauseCurrent();
  frame();
  EXPECT_FLOAT_EQ(first->GetTime(), 40.f);
  EXPECT_FLOAT_EQ(second->GetTime(), 0.f);
  CVideoPlayer::ResumeCurrent();
  frame();
  EXPECT_FLOAT_EQ(second->GetTime(), 40.f);

  // Destroying first clears the current player, so PauseCurrent has nothing to pause. Second then
  // gains 20 from its one update: 40 + 20 = 60.
  first.reset();
  CVideoPlayer::PauseCurrent();
  m_Clock.Frame(20);
  second->Update();
  EXPECT_FLOAT_EQ(second->GetTime(), 60.f) << "no current player: nothing paused";
}

TEST_F(VideoPlayerTest, VideosWithSoundPlaySilentOnTheKitsClock) {
  k47test::TheoraClipSpec spec = k47test::NumberedClip(32, 32, 10);
  // One audio channel is enough to give the clip a Vorbis track.
  spec.audioChannels = 1;
  CVideoPlayer player;
  {
    // The streamed sounds the audio bridge asks for do not exist on this platform.
    k47test::AssertionRecorder asserts;
    ASSERT_TRUE(player.LoadFromFile(m_Folder.Clip("sound.ogv", spec).c_str()));
    // The audio bridge asserts once and the load still succeeds.
    EXPECT_EQ(asserts.Count(), 1u);
    EXPECT_TRUE(asserts.Saw("0 && \"Not supported!\""));
  }
  // The picture keeps to the kit's clock without sound: 40 ms brings frame 1.
  StepUntilCopied(player, 0);
  StepUntilCopied(player, 40);
  EXPECT_EQ(k47test::FrameOfGrey(Pixel(player, 0, 0)), 1);
  EXPECT_FLOAT_EQ(player.GetTime(), 40.f);
}

}  // namespace

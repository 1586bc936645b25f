// The video kit: clips decoded by the worker thread into a bounded queue of 32-bit frames
// that follow each clip's clock, with sound handed to an audio interface.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "VideoTestSupport.h"
#include "vq/graphics/video/VideoAudioInterface.h"
#include "vq/graphics/video/VideoFrame.h"
#include "vq/graphics/video/YuvToArgb.h"
#include "vq/sound/OggFixture.h"

namespace {

using namespace vq;
using namespace vq::graphics::video;
using k47test::Yuv;

class RecordingAudio : public CVideoAudioInterface {
 public:
  RecordingAudio(CVideoClip* _clip, int _channels, int _frequency, std::atomic<long>& _frames)
      : CVideoAudioInterface(_clip, _channels, _frequency), m_Frames(_frames) {}
  void InsertSamples(const float* const*, int _frames) override { m_Frames += _frames; }

 private:
  std::atomic<long>& m_Frames;
};

class RecordingFactory : public CVideoAudioInterfaceFactory {
 public:
  CVideoAudioInterface* Create(CVideoClip* _clip, int _channels, int _frequency) override {
    Calls.push_back({_channels, _frequency});
    return new RecordingAudio(_clip, _channels, _frequency, Frames);
  }
  std::vector<std::pair<int, int>> Calls;
  std::atomic<long> Frames{0};
};

class VideoKitTest : public ::testing::Test {
 protected:
  CVideoClip* Create(const std::string& _name) { return m_Manager.CreateClip(k47test::OpenSource(_name), OutputModeArgb32); }

  k47test::LogCapture m_Log;
  k47test::VideoFolder m_Folder;
  CVideoManager m_Manager;
};

TEST(YuvToArgbTest, IntegerTablesGiveTheKnownColours) {
  const struct {
    u8 y, u, v;
    u32 argb;
  } cases[] = {
      {16, 128, 128, 0xFF000000},   // black
      {235, 128, 128, 0xFFFEFEFE},  // white, one short of 255 after the 13-bit shift
      {81, 90, 240, 0xFFFE0000},    // red
      {0, 0, 0, 0xFF008700},        // below the range: clamped per channel
      {255, 255, 255, 0xFFFF7DFF},
  };
  for (const auto& c : cases)
    EXPECT_EQ(YuvToArgb(c.y, c.u, c.v), c.argb) << int(c.y) << " " << int(c.u) << " " << int(c.v);
}

TEST(YuvToArgbTest, AlphaFollowsLumaFrom16To235) {
  const struct {
    u8 luma, alpha;
  } cases[] = {{0, 0}, {16, 0}, {17, 1}, {126, 128}, {234, 253}, {235, 255}, {255, 255}};
  for (const auto& c : cases) EXPECT_EQ(AlphaFromLuma(c.luma), c.alpha) << int(c.luma);
}

TEST(YuvToArgbTest, ChromaPlanesAreReadAtTheirFormatsResolution) {
  // A 2x2 picture: luma 16 everywhere; chroma differs per sample where the format has them.
  u8 luma[4] = {16, 16, 16, 16};
  u8 cb[4] = {90, 128, 128, 128};
  u8 cr[4] = {240, 128, 128, 128};
  th_ycbcr_buffer picture = {{2, 2, 2, luma}, {2, 2, 2, cb}, {2, 2, 2, cr}};
  u32 out[4];
  ConvertToArgb(picture, TH_PF_444, PictureRegion{0, 0, 2, 2}, out, 2);
  EXPECT_NE(out[0], out[1]) << "4:4:4 has a chroma sample per pixel";
  EXPECT_EQ(out[1], 0xFF000000u);
  picture[1].width = picture[2].width = 1;
  picture[1].height = picture[2].height = 1;
  ConvertToArgb(picture, TH_PF_420, PictureRegion{0, 0, 2, 2}, out, 2);
  EXPECT_TRUE(out[0] == out[1] && out[1] == out[2] && out[2] == out[3]) << "4:2:0 shares one sample";
  u8 alpha[4] = {16, 126, 235, 0};
  const th_img_plane alphaPlane = {2, 2, 2, alpha};
  ConvertToArgb(picture, TH_PF_420, PictureRegion{0, 0, 2, 2}, out, 2, &alphaPlane);
  EXPECT_EQ(out[0] >> 24, 0u);
  EXPECT_EQ(out[1] >> 24, 128u);
  EXPECT_EQ(out[2] >> 24, 255u);
}

TEST_F(VideoKitTest, FramesAreThePictureInOpaqueArgbWords) {
  // 20x12 is coded as 32x16: frames have the picture's size, not the coded one.
  for (th_pixel_fmt format : {TH_PF_420, TH_PF_422, TH_PF_444}) {
    k47test::TheoraClipSpec spec = k47test::FlatClip(20, 12, 3, Yuv{81, 90, 240});
    spec.format = format;
    CVideoClip* clip = Create(m_Folder.Clip("red.ogv", spec));
    ASSERT_NE(clip, nullptr) << format;
    EXPECT_EQ(clip->GetWidth(), 20);
    EXPECT_EQ(clip->GetHeight(), 12);
    const CVideoFrame* frame = k47test::WaitForFrame(*clip);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetWidth(), 20);
    EXPECT_EQ(frame->GetHeight(), 12);
    EXPECT_EQ(frame->GetFrameNumber(), 0);
    for (int i = 0; i < 20 * 12; ++i) {
      const u32 p = frame->GetBuffer()[i];
      ASSERT_EQ(p >> 24, 0xFFu);
      ASSERT_NEAR(int(p >> 16 & 0xFF), 254, 3) << "pixel " << i << " format " << format;
      ASSERT_NEAR(int(p >> 8 & 0xFF), 0, 3);
      ASSERT_NEAR(int(p & 0xFF), 0, 3);
    }
    m_Manager.DestroyClip(clip);
  }
}

TEST_F(VideoKitTest, AFrameIsHandedOutOnceTheClockReachesIt) {
  CVideoClip* clip = Create(m_Folder.Clip("numbered.ogv", k47test::NumberedClip(32, 32, 10)));
  ASSERT_NE(clip, nullptr);
  EXPECT_DOUBLE_EQ(clip->GetDuration(), 0.4);
  const CVideoFrame* frame = k47test::WaitForFrame(*clip);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->GetFrameNumber(), 0);
  EXPECT_EQ(k47test::FrameOfGrey(frame->GetBuffer()[0]), 0);
  clip->PopFrame();

  // Frame 1 shows from 40 ms on: once it is queued, 39 ms is too early for it.
  CVideoTimer* timer = clip->GetTimer();
  timer->Seek(0.04);
  frame = k47test::WaitForFrame(*clip);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->GetFrameNumber(), 1);
  EXPECT_DOUBLE_EQ(frame->GetTime(), 0.04);
  EXPECT_EQ(k47test::FrameOfGrey(frame->GetBuffer()[0]), 1);
  timer->Seek(0.039);
  EXPECT_EQ(clip->GetNextFrame(), nullptr);

  // A paused clock does not move, whatever time passes.
  timer->Pause();
  m_Manager.Update(1.0);
  EXPECT_DOUBLE_EQ(timer->GetTime(), 0.039);
  EXPECT_EQ(clip->GetNextFrame(), nullptr);
  timer->Play();
  m_Manager.Update(0.001);
  ASSERT_NE(k47test::WaitForFrame(*clip), nullptr);
  EXPECT_EQ(clip->GetNextFrame()->GetFrameNumber(), 1);
  m_Manager.DestroyClip(clip);
}

TEST_F(VideoKitTest, FramesAlreadyPastAreDroppedUpToTheLastOne) {
  CVideoClip* clip = Create(m_Folder.Clip("numbered.ogv", k47test::NumberedClip(32, 32, 10)));
  ASSERT_NE(clip, nullptr);
  // Far past the end: the clock stops at the duration. Nothing is taken off the queue here,
  // so only the kit's dropping of frames already past can bring the last frame to the front.
  m_Manager.Update(100.0);
  EXPECT_DOUBLE_EQ(clip->GetTimer()->GetTime(), 0.4);
  const CVideoFrame* front = nullptr;
  const auto deadline = std::chrono::steady_clock::now() + k47test::kWorkerPatience;
  while (!(front && front->GetFrameNumber() == 9) && std::chrono::steady_clock::now() < deadline) {
    m_Manager.Update(0);
    front = clip->GetNextFrame();
  }
  ASSERT_NE(front, nullptr);
  EXPECT_EQ(front->GetFrameNumber(), 9);
  EXPECT_EQ(k47test::FrameOfGrey(front->GetBuffer()[0]), 9);
  EXPECT_FALSE(clip->IsFinished());
  clip->PopFrame();
  EXPECT_TRUE(k47test::WaitUntilFinished(*clip)) << "nothing after the last frame";
  m_Manager.DestroyClip(clip);
}

TEST_F(VideoKitTest, ASoundTrackIsDecodedIntoTheClipsAudioInterface) {
  RecordingFactory factory;
  m_Manager.SetAudioInterfaceFactory(&factory);
  CVideoClip* silent = Create(m_Folder.Clip("silent.ogv", k47test::NumberedClip(32, 32, 10)));
  ASSERT_NE(silent, nullptr);
  EXPECT_TRUE(factory.Calls.empty()) << "no Vorbis track, no audio interface";

  k47test::TheoraClipSpec spec = k47test::NumberedClip(32, 32, 10);
  spec.audioChannels = 2;
  spec.audioRate = 22050;
  CVideoClip* clip = Create(m_Folder.Clip("sound.ogv", spec));
  ASSERT_NE(clip, nullptr);
  ASSERT_EQ(factory.Calls.size(), 1u);
  EXPECT_EQ(factory.Calls[0], std::make_pair(2, 22050));
  // All of the 0.4 s arrives while the worker reads the file to its end.
  const long expected = 22050 * 4 / 10;
  const auto deadline = std::chrono::steady_clock::now() + k47test::kWorkerPatience;
  m_Manager.Update(1.0);
  while (factory.Frames < expected && std::chrono::steady_clock::now() < deadline) {
    if (clip->GetNextFrame()) clip->PopFrame();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(factory.Frames, expected);
  m_Manager.DestroyClip(clip);
  m_Manager.DestroyClip(silent);
}

TEST_F(VideoKitTest, ClipsDestroyedWhileTheWorkerDecodesThemAreLetGoFirst) {
  const std::string name = m_Folder.Clip("big.ogv", k47test::NumberedClip(320, 240, 30));
  for (int round = 0; round < 12; ++round) {
    CVideoClip* a = Create(name);
    CVideoClip* b = Create(name);
    ASSERT_TRUE(a && b);
    m_Manager.Update(round * 0.1);
    if (round % 3 == 0) k47test::WaitForFrame(*a);
    m_Manager.DestroyClip(round % 2 ? a : b);
    m_Manager.DestroyClip(round % 2 ? b : a);
  }
  // The worker is neither stuck nor holding a destroyed clip: a new clip still plays.
  CVideoClip* clip = Create(name);
  ASSERT_NE(clip, nullptr);
  EXPECT_NE(k47test::WaitForFrame(*clip), nullptr);
  m_Manager.DestroyClip(clip);
}

TEST(VideoKitWorkerTest, StoppingTheWorkerJoinsItWhileItDecodes) {
  k47test::LogCapture log;
  k47test::VideoFolder folder;
  const std::string name = folder.Clip("big.ogv", k47test::NumberedClip(320, 240, 30));
  // Other kits of this process (the video player's) keep their workers.
  const int others = k47test::VideoWorkers();
  auto manager = std::make_unique<CVideoManager>();
  EXPECT_EQ(k47test::VideoWorkers(), others + 1);
  CVideoClip* clip = manager->CreateClip(k47test::OpenSource(name), OutputModeArgb32);
  ASSERT_NE(clip, nullptr);
  manager->Update(100.0);
  manager->StopWorker();
  EXPECT_EQ(k47test::VideoWorkers(), others);
  // The clip still answers on the main thread.
  manager->Update(0.02);
  EXPECT_DOUBLE_EQ(clip->GetTimer()->GetTime(), clip->GetDuration());
  if (clip->GetNextFrame()) clip->PopFrame();
  // A clip made afterwards starts the worker again.
  CVideoClip* later = manager->CreateClip(k47test::OpenSource(name), OutputModeArgb32);
  ASSERT_NE(later, nullptr);
  EXPECT_EQ(k47test::VideoWorkers(), others + 1);
  EXPECT_NE(k47test::WaitForFrame(*later), nullptr);
  manager.reset();
  EXPECT_EQ(k47test::VideoWorkers(), others);
}

// Damaged and foreign files: refused with a log line, or played as far as they go.
TEST_F(VideoKitTest, FilesThatAreNoPlayableTheoraAreRefusedWithALogLine) {
  const std::string good = k47test::EncodeTheora(k47test::NumberedClip(32, 32, 10));
  const std::size_t id = k47test::TheoraIdHeader(good);
  ASSERT_NE(id, std::string::npos);
  std::string huge = good;
  huge[id + 10] = char(0x10);  // 4096 macroblocks across: 65536 pixels
  k47test::RepairOggChecksums(huge);
  std::string reserved = good;
  reserved[id + 41] = char((reserved[id + 41] & ~0x18) | 0x08);  // the reserved pixel format
  k47test::RepairOggChecksums(reserved);
  k47test::ToneParams tone;
  tone.seconds = 0.2;
  const struct {
    const char* what;
    std::string bytes;
    const char* log;
  } cases[] = {
      {"not Ogg", "this is not a video at all, only some text", "holds no Theora video"},
      {"Ogg without Theora", k47test::MakeTone(tone), "holds no Theora video"},
      {"cut inside the headers", good.substr(0, id + 200), "ends inside its Theora headers"},
      {"enormous frames", huge, "declares frames of 65568x32"},
      {"reserved pixel format", reserved, "holds no Theora video"},
  };
  for (const auto& c : cases) {
    m_Folder.Put("bad.ogv", c.bytes);
    const std::size_t logged = m_Log.Text().size();
    EXPECT_EQ(Create("bad.ogv"), nullptr) << c.what;
    const std::string lines = m_Log.Text().substr(logged);
    EXPECT_NE(lines.find(c.log), std::string::npos) << c.what << ": " << lines;
  }
}

TEST_F(VideoKitTest, DamagedPacketsAreSkippedAndACutFilePlaysWhatItHas) {
  k47test::TheoraClipSpec spec = k47test::NumberedClip(32, 32, 10);
  spec.pagePerFrame = true;
  const std::string good = k47test::EncodeTheora(spec);
  // Pages 0 and 1 hold the headers, page 2 + k frame k.
  const std::vector<std::size_t> pages = k47test::PageOffsets(good);
  ASSERT_EQ(pages.size(), 12u);
  std::string damaged = good;
  for (std::size_t at = pages[6] + 30; at < pages[7]; at += 2) damaged[at] = char(0xA5);
  k47test::RepairOggChecksums(damaged);
  m_Folder.Put("damaged.ogv", damaged);
  m_Folder.Put("cut.ogv", good.substr(0, pages[8] + 10));
  const struct {
    const char* name;
    s64 lastFrame;
  } cases[] = {{"damaged.ogv", 9}, {"cut.ogv", 5}};
  for (const auto& c : cases) {
    CVideoClip* clip = Create(c.name);
    ASSERT_NE(clip, nullptr) << c.name;
    // Decoding goes on past the damage, and the last frame there is comes at its own time:
    // a frame lost to damage does not move the ones after it.
    clip->GetTimer()->Seek(double(c.lastFrame) / 25);
    const CVideoFrame* front = nullptr;
    const auto deadline = std::chrono::steady_clock::now() + k47test::kWorkerPatience;
    while (!(front && front->GetFrameNumber() == c.lastFrame) && std::chrono::steady_clock::now() < deadline) {
      m_Manager.Update(0);
      front = clip->GetNextFrame();
    }
    ASSERT_NE(front, nullptr) << c.name;
    EXPECT_EQ(front->GetFrameNumber(), c.lastFrame) << c.name;
    EXPECT_DOUBLE_EQ(front->GetTime(), double(c.lastFrame) / 25) << c.name;
    clip->PopFrame();
    EXPECT_TRUE(k47test::WaitUntilFinished(*clip)) << c.name;
    m_Manager.DestroyClip(clip);
  }
}

}  // namespace

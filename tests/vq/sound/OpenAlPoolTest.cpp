#include <gtest/gtest.h>

#include <AL/al.h>

#include <thread>

#include "vq/sound/OpenAlPool.h"
#include "vq/sound/SoundTestSupport.h"

using vq::sound::CAlSource;
using vq::sound::CAlSourcePool;

namespace {

class OpenAlPoolTest : public k47test::OpenAlTest {
 protected:
  static k47test::ToneParams Params(int _channels, double _seconds) {
    k47test::ToneParams params;
    params.channels = _channels;
    params.seconds = _seconds;
    return params;
  }

  // Left-channel level of one second of a 440 Hz mono sine, uploaded as PCM directly.
  static double ReferenceRms(float _amplitude) {
    std::vector<vq::s16> pcm(k47test::kLoopbackRate);
    for (size_t i = 0; i < pcm.size(); ++i)
      pcm[i] = vq::sound::FloatToPcm16(_amplitude * std::sin(2 * M_PI * 440.0 * i / k47test::kLoopbackRate));
    ALuint buffer = 0, source = 0;
    alGenBuffers(1, &buffer);
    alGenSources(1, &source);
    alBufferData(buffer, AL_FORMAT_MONO16, pcm.data(), pcm.size() * 2, k47test::kLoopbackRate);
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcePlay(source);
    const double rms = Analyse(Render(0.8), 0.8).rms;
    alSourceStop(source);
    alDeleteSources(1, &source);
    alDeleteBuffers(1, &buffer);
    return rms;
  }
};

TEST_F(OpenAlPoolTest, The33rdConcurrentSourceIsRefusedWithTheBox) {
  StartAudio(Device::Null);
  const std::string file = Tone("tone.ogg", Params(1, 0.5));
  CAlSourcePool& pool = CAlSourcePool::Instance();
  std::vector<CAlSource*> sources;
  for (int i = 0; i < 32; ++i) {
    sources.push_back(pool.OpenSource(file.c_str()));
    ASSERT_NE(sources.back(), nullptr) << i;
  }
  EXPECT_EQ(pool.GetRunningSourcesCount(), 32u);
  EXPECT_EQ(pool.OpenSource(file.c_str()), nullptr);
  EXPECT_TRUE(m_Log.Contains(
      "Total number of concurrently playing sounds exceeded allowed maximum (32)."));
  pool.CloseSource(sources[7]);
  EXPECT_EQ(pool.GetRunningSourcesCount(), 31u);
  EXPECT_EQ(pool.OpenSource(file.c_str()), sources[7]) << "the lowest free index is taken";
}

TEST_F(OpenAlPoolTest, AFileThatCannotBeDecodedGivesNoSource) {
  StartAudio(Device::Null);
  k47test::WriteFile(m_Dir.File("text.ogg"), "not a sound");
  CAlSourcePool& pool = CAlSourcePool::Instance();
  EXPECT_EQ(pool.OpenSource(m_Dir.File("text.ogg").c_str()), nullptr);
  EXPECT_EQ(pool.OpenSource(m_Dir.File("missing.ogg").c_str()), nullptr);
  EXPECT_EQ(pool.GetRunningSourcesCount(), 0u);
}

TEST_F(OpenAlPoolTest, PauseAndResumeOnlyActInTheirStates) {
  StartAudio(Device::Null);
  CAlSource* source = CAlSourcePool::Instance().OpenSource(Tone("t.ogg", Params(2, 1.0)).c_str());
  ASSERT_NE(source, nullptr);
  source->Pause();  // stopped: nothing
  source->Resume();
  EXPECT_TRUE(source->IsStopped());
  source->Play();
  EXPECT_FALSE(source->IsStopped());
  source->Resume();  // playing: nothing
  source->Pause();
  source->Pause();
  source->Resume();
  EXPECT_FALSE(source->IsStopped());
  source->Stop();
  EXPECT_TRUE(source->IsStopped());
  source->Play();  // the ring was emptied by Stop, so it starts again cleanly
  EXPECT_FALSE(source->IsStopped());
}

TEST_F(OpenAlPoolTest, ShortFilePlaysOnceAndLoopingOneRepeatsWithoutAGap) {
  StartAudio(Device::Loopback);
  // 0.1 s of mono at 22050 Hz: 4410 bytes, less than one buffer.
  k47test::ToneParams params = Params(1, 0.1);
  params.rate = 22050;
  const std::string file = Tone("short.ogg", params);
  CAlSourcePool& pool = CAlSourcePool::Instance();

  CAlSource* once = pool.OpenSource(file.c_str());
  ASSERT_NE(once, nullptr);
  once->Play();
  Render(0.3);
  once->UpdateState();
  EXPECT_TRUE(once->IsStopped());
  pool.CloseSource(once);

  CAlSource* looping = pool.OpenSource(file.c_str());
  ASSERT_NE(looping, nullptr);
  looping->SetLooping(true);
  looping->Play();
  const auto out = Render(1.0);
  looping->UpdateState();
  EXPECT_FALSE(looping->IsStopped());
  const auto a = Analyse(out, 1.0);
  EXPECT_NEAR(a.frequency, 440.0, 8.0);
  // Running dry would leave a whole update period (882 frames) silent.
  EXPECT_LT(a.longestSilence, 100) << "the loop has a gap";
}

TEST_F(OpenAlPoolTest, A440HzToneIsRenderedAt440HzAtTheSetGain) {
  StartAudio(Device::Loopback);
  const std::string file = Tone("a440.ogg", Params(1, 2.0));
  CAlSourcePool& pool = CAlSourcePool::Instance();
  double rms[2] = {};
  const float gains[2] = {1.0f, 0.5f};
  for (int i = 0; i < 2; ++i) {
    CAlSource* source = pool.OpenSource(file.c_str());
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->SetGain(gains[i]));
    source->Play();
    const auto a = Analyse(Render(1.0), 1.0);
    EXPECT_NEAR(a.frequency, 440.0, 4.0) << gains[i];
    rms[i] = a.rms;
    pool.CloseSource(source);
  }
  // The same tone as raw PCM on a plain OpenAL source gives the mixer's level for gain 1.
  EXPECT_NEAR(rms[0] / ReferenceRms(0.5f), 1.0, 0.03);
  EXPECT_NEAR(rms[1] / rms[0], 0.5, 0.03);
}

TEST_F(OpenAlPoolTest, PositionAfterSeekIsTheSeekTime) {
  StartAudio(Device::Loopback);
  k47test::ToneParams params = Params(2, 20.0);
  params.rate = 22050;
  CAlSource* source = CAlSourcePool::Instance().OpenSource(Tone("long.ogg", params).c_str());
  ASSERT_NE(source, nullptr);
  EXPECT_NEAR(source->GetLength(), 20.0, 1e-6);
  source->Play();
  Render(0.2);
  source->Seek(12.5);
  EXPECT_NEAR(source->GetPosition(), 12.5, 0.05);
  Render(0.5);
  EXPECT_NEAR(source->GetPosition(), 13.0, 0.1);
  source->Pause();
  source->Seek(3.0);  // a paused source plays on from the new position
  EXPECT_FALSE(source->IsStopped());
  EXPECT_NEAR(source->GetPosition(), 3.0, 0.05);
}

TEST_F(OpenAlPoolTest, AFileWithoutAudioPacketsNeverStartsAndKeepsTheRingEmpty) {
  StartAudio(Device::Null);
  const std::string tone = k47test::MakeTone(Params(1, 0.5));
  // The header pages only: the stream opens, but no PCM ever comes.
  const size_t audioPage = tone.find("OggS", tone.find("OggS", 1) + 1);
  k47test::WriteFile(m_Dir.File("headers.ogg"), tone.substr(0, audioPage));
  CAlSource* source = CAlSourcePool::Instance().OpenSource(m_Dir.File("headers.ogg").c_str());
  ASSERT_NE(source, nullptr);
  source->SetLooping(true);
  source->Play();
  EXPECT_TRUE(source->IsStopped());
  source->Stop();
  source->Play();
  EXPECT_TRUE(source->IsStopped());
}

// The update thread runs while every source plays; shutdown must join it before the
// sources go (checked for races with a ThreadSanitizer build).
TEST_F(OpenAlPoolTest, ShutdownWhileAllSourcesPlayJoinsTheUpdateThreadFirst) {
  StartAudio(Device::Null);
  const std::string file = Tone("tone.ogg", Params(2, 1.0));
  CAlSourcePool& pool = CAlSourcePool::Instance();
  for (int i = 0; i < 32; ++i) {
    CAlSource* source = pool.OpenSource(file.c_str());
    ASSERT_NE(source, nullptr);
    source->SetLooping(i % 2 == 0);
    source->Play();
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  for (int i = 0; i < 32; i += 3) pool.UpdateAll();
  vq::sound::ShutdownOpenAL();
  m_Started = false;
  EXPECT_FALSE(CAlSourcePool::HasInstance());
}

}  // namespace

namespace {

// An error that OpenAL reports to the update thread is logged there and never becomes a
// box: a modal box from that thread would stall every source.
TEST_F(OpenAlPoolTest, ErrorsSeenByTheUpdateThreadAreLoggedNotShown) {
  StartAudio(Device::Null);
  // An open source keeps the update thread at work (it sleeps while nothing streams).
  CAlSource* source = CAlSourcePool::Instance().OpenSource(Tone("t.ogg", Params(1, 0.2)).c_str());
  ASSERT_NE(source, nullptr);
  // The error state belongs to the context; with the main thread silent, the update
  // thread's next check is the one that reads it.
  alSourcef(0xDEAD, AL_GAIN, 1.f);
  for (int i = 0; i < 50 && !m_Log.Contains("on the update thread"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(m_Log.Contains("[sound][3]: OpenAL error on the update thread"));
  EXPECT_FALSE(m_Log.Contains("caption: OpenAL error"));

  // On the main thread the same kind of error is the "OpenAL error" box.
  // (Tried a few times: the update thread shares the context's error state and may, rarely,
  // read an error between the main thread's call and its check.)
  for (int i = 0; i < 5 && !m_Log.Contains("caption: OpenAL error"); ++i)
    source->SetGain(-1.f);
  EXPECT_TRUE(m_Log.Contains("caption: OpenAL error\nmessage: "));
  EXPECT_TRUE(m_Log.Contains("File vq/sound/OpenAlPool.cpp, line "));
}

}  // namespace

// Shared helpers of the sound tests: a folder of generated tones, an OpenAL device for the
// lifetime of a test (the null backend or the loopback renderer), and output analysis.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/TestSupport.h"
#include "vq/diag/Message.h"
#include "vq/misc/Types.h"
#include "vq/sound/OggFixture.h"
#include "vq/sound/OpenAlPool.h"

namespace k47test {

constexpr vq::u32 kLoopbackRate = 44100;
// One update period of mixed output.
constexpr vq::u32 kFramesPer20Ms = kLoopbackRate / 50;

class OpenAlTest : public ::testing::Test {
 protected:
  enum class Device { Null, Loopback };

  void StartAudio(Device _device) {
    vq::diag::message::Supress(true);
    const bool ok = _device == Device::Null ? vq::sound::InitOpenAL()
                                            : vq::sound::InitOpenALLoopback(kLoopbackRate);
    ASSERT_TRUE(ok);
    m_Started = true;
  }

  void TearDown() override {
    if (m_Started) vq::sound::ShutdownOpenAL();
    vq::diag::message::Supress(false);
  }

  std::string Tone(const std::string& _name, const ToneParams& _params) {
    const std::string path = m_Dir.File(_name);
    WriteFile(path, MakeTone(_params));
    return path;
  }

  // Mixes the loopback output period by period, refilling the sources after each as the
  // update thread would; returns interleaved stereo samples.
  static std::vector<vq::s16> Render(double _seconds) {
    std::vector<vq::s16> out;
    const int periods = static_cast<int>(_seconds * 50 + 0.5);
    std::vector<vq::s16> chunk(kFramesPer20Ms * 2);
    for (int i = 0; i < periods; ++i) {
      vq::sound::RenderLoopback(chunk.data(), kFramesPer20Ms);
      out.insert(out.end(), chunk.begin(), chunk.end());
      vq::sound::CAlSourcePool::Instance().UpdateAll();
    }
    return out;
  }

  struct Analysis {
    double frequency = 0;
    double rms = 0;  // of the left channel, full scale 1.0
    int longestSilence = 0;  // frames in a row at exactly zero, after the first sound
  };

  // Frequency from rising crossings with a little hysteresis (quantisation noise around
  // zero must not count), level from the frames after the first 100 ms.
  static Analysis Analyse(const std::vector<vq::s16>& _stereo, double _seconds) {
    Analysis a;
    const size_t frames = _stereo.size() / 2;
    const size_t settle = kLoopbackRate / 10;
    int rising = 0, silence = 0;
    bool low = false, started = false;
    double squares = 0;
    size_t first = 0, last = 0;
    for (size_t i = 0; i < frames; ++i) {
      const vq::s16 v = _stereo[2 * i];
      if (v < -300) low = true;
      if (low && v > 300) {
        low = false;
        if (rising++ == 0) first = i;
        last = i;
      }
      if (i >= settle) squares += double(v) * v;
      started = started || v != 0;
      silence = (started && v == 0) ? silence + 1 : 0;
      if (silence > a.longestSilence) a.longestSilence = silence;
    }
    if (rising > 1) a.frequency = (rising - 1) * double(kLoopbackRate) / double(last - first);
    if (frames > settle) a.rms = std::sqrt(squares / double(frames - settle)) / 32768.0;
    (void)_seconds;
    return a;
  }

  TempDir m_Dir;
  LogCapture m_Log;
  bool m_Started = false;
};

}  // namespace k47test

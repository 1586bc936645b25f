// The sound of a video clip: the kit asks a factory for one interface per clip that has a
// Vorbis track and hands it the decoded samples on its worker thread. The interface is
// destroyed with its clip.
#pragma once

namespace vq::graphics::video {

class CVideoClip;

class CVideoAudioInterface {
 public:
  CVideoAudioInterface(CVideoClip* _clip, int _channels, int _frequency)
      : m_Clip(_clip), m_Channels(_channels), m_Frequency(_frequency) {}
  virtual ~CVideoAudioInterface() = default;
  CVideoAudioInterface(const CVideoAudioInterface&) = delete;
  CVideoAudioInterface& operator=(const CVideoAudioInterface&) = delete;

  // _channels arrays of _frames samples each, in -1..1. Called on the kit's worker thread.
  virtual void InsertSamples(const float* const* _channels, int _frames) = 0;

  CVideoClip* GetClip() const { return m_Clip; }
  int GetChannels() const { return m_Channels; }
  int GetFrequency() const { return m_Frequency; }

 protected:
  CVideoClip* m_Clip;
  int m_Channels;
  int m_Frequency;
};

class CVideoAudioInterfaceFactory {
 public:
  virtual ~CVideoAudioInterfaceFactory() = default;
  // Called on the thread that creates the clip; null leaves the clip without sound.
  virtual CVideoAudioInterface* Create(CVideoClip* _clip, int _channels, int _frequency) = 0;
};

}  // namespace vq::graphics::video

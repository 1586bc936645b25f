// Videos played through the video kit: decoded on the kit's worker thread, each finished
// frame copied into a texture that scripts draw. A video is opaque, or takes its alpha from
// the red channel of a second video of the same size or of the lower half of the same one.
// The player constructed last is the current one, which the application pauses and resumes
// with its activation.
#pragma once
#include <vector>

#include "vq/core/TimerWrapper.h"
#include "vq/graphics/Texture.h"
#include "vq/graphics/video/VideoAudioInterface.h"
#include "vq/graphics/video/VideoTimer.h"
#include "vq/misc/Types.h"
#include "vq/misc/WeakLink.h"

namespace vq::core {
class CGroupTimer;
}

namespace vq::graphics {

class CRenderer;
class CSurface;

namespace video {
class CVideoClip;
class CVideoManager;
}  // namespace video

class CVideoPlayer {
 public:
  explicit CVideoPlayer(core::CGroupTimer* _parent = nullptr);
  ~CVideoPlayer();
  CVideoPlayer(const CVideoPlayer&) = delete;
  CVideoPlayer& operator=(const CVideoPlayer&) = delete;

  bool LoadFromFile(const char* _name);
  // Alpha from the red channel of the second video, which must have the same size.
  bool LoadFromFile(const char* _name, const char* _alphaName);
  // The upper half is colour, the lower half alpha; the height must be even.
  bool LoadFromFileAlpha(const char* _name);

  // Advances the kit by this player's frame time and copies a frame that became due; only
  // while the player has its timer.
  void Update();
  // False once the group the player's timer hung in was destroyed with it.
  bool HasTimer() const { return bool(m_Timer); }
  void Draw(CRenderer& _renderer, float _x, float _y);
  void Draw(CRenderer& _renderer, float _x, float _y, float _width, float _height);

  int GetWidth() const;
  int GetHeight() const;
  // Whether the pixel's alpha is 0; always false for an opaque video.
  bool IsTransparent(int _x, int _y) const;
  // Milliseconds.
  float GetTime() const;
  float GetDuration() const;

  static void PauseCurrent();
  static void ResumeCurrent();
  static void SetVideoVolume(float _volume) { s_VideoVolume = _volume; }
  static float GetVideoVolume() { return s_VideoVolume; }
  // Stops and joins the kit's decoding worker: the application's shutdown calls it before
  // the data pack and the log go away.
  static void StopDecoding();

  // Scripts watch players that the engine hands them.
  const misc::CLifeToken& GetLifeToken() const { return m_Life; }

 private:
  static video::CVideoManager& Manager();
  bool Load(const char* _name, bool _stacked);
  video::CVideoClip* CreateClip(const char* _name);
  void Unload();
  u32* SystemBuffer();

  core::CTimerWrapper m_Timer;
  CSurface* m_Surface = nullptr;
  CTexture m_Texture;
  video::CVideoClip* m_VideoClip = nullptr;
  bool m_Stacked = false;
  video::CVideoClip* m_AlphaVideoClip = nullptr;

  static CVideoPlayer* m_CurrentVideo;
  static float s_VideoVolume;
  misc::CLifeToken m_Life;
};

// The sound of a video clip played through the audio module's streamed sounds, and then
// also the clip's clock. Streamed sounds are not supported here, so no stream is made and
// the clip keeps the kit's clock: videos play silent.
class CBassInterface : public video::CVideoAudioInterface, public video::CVideoTimer {
 public:
  CBassInterface(video::CVideoClip* _clip, int _channels, int _frequency);
  ~CBassInterface() override;

  void InsertSamples(const float* const* _channels, int _frames) override;
  void Update(double _seconds) override;
  void Pause() override;
  void Play() override;
  void Seek(double _seconds) override;

 private:
  void PutData(u32 _samples);

  u32 m_MaxBufferSize;
  std::vector<float> m_Buffer;
  u32 m_Stream = 0;
  float m_LastVolume = 0;
};

class CBassInterfaceFactory : public video::CVideoAudioInterfaceFactory {
 public:
  video::CVideoAudioInterface* Create(video::CVideoClip* _clip, int _channels, int _frequency) override;
};

}  // namespace vq::graphics

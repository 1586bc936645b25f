// The OpenAL device and the fixed pool of 32 streaming sources. A background thread refills
// the queued buffers of every open source every 20 ms; each source has its own re-entrant
// lock, taken by that thread and by the main thread's operations on the source.
#pragma once
#include <atomic>
#include <memory>

#include "vq/misc/Types.h"
#include "vq/misc/sys/Event.h"
#include "vq/misc/sys/Thread.h"
#include "vq/sound/OggVorbis.h"

namespace vq::sound {

// Opens the default device with one context and creates the pool; false (after the
// "Warning" box) when there is no device: the pool then exists with inert sources.
bool InitOpenAL();
// Renders into memory instead of a device (OpenAL Soft's loopback extension), for checks of
// what is actually played; false when the extension is missing.
bool InitOpenALLoopback(u32 _frequency);
// Mixes the next frames of a loopback device as interleaved 16-bit stereo.
void RenderLoopback(s16* _out, u32 _frames);
void ShutdownOpenAL();
// Whether a device and its context are open (by InitOpenAL or the loopback form).
bool IsOpenALInitialised();

class CAlSource {
 public:
  static constexpr int BuffersCount = 4;
  static constexpr u32 BufferSize = 8192;

  explicit CAlSource(bool _withDevice);
  ~CAlSource();
  CAlSource(const CAlSource&) = delete;
  CAlSource& operator=(const CAlSource&) = delete;

  bool Open(const char* _file);
  void Close();
  bool IsOpen() const { return m_Stream && m_Stream->IsOpen(); }
  // IsOpen under the source's lock, for the update thread.
  bool IsOpenLocked() const;
  void Play();
  void Pause();
  void Resume();
  void Stop();
  bool IsStopped() const { return m_State == StateStopped; }
  void UpdateState();
  void SetLooping(bool _looping) { m_Looping = _looping; }
  bool SetGain(float _gain);
  double GetPosition();
  void Seek(double _seconds);
  double GetLength() const;
  // One refill pass; called by the update thread.
  void Update();

 private:
  enum { StatePlaying = 0, StatePaused = 1, StateStopped = 2 };
  class CLock;

  u32 ReadPcm(u8* _buffer);
  void QueueBuffer(unsigned _buffer, const u8* _pcm, u32 _bytes);

  std::unique_ptr<COggVorbisStream> m_Stream;
  unsigned m_Buffers[BuffersCount] = {};
  int m_FirstBuffer = -1;
  unsigned m_Source = 0;
  std::atomic<int> m_State{StateStopped};
  std::atomic<bool> m_Looping{false};
  double m_PlayedTime = 0.0;
  mutable misc::sys::CCriticalSection m_Lock;
};

class CAlSourcePool {
 public:
  static constexpr int SourcesCount = 32;
  static constexpr unsigned UpdatePeriodMs = 20;

  static void CreateInstance();
  static void DestroyInstance();
  static CAlSourcePool& Instance();
  static bool HasInstance() { return m_Instance != nullptr; }

  CAlSource* OpenSource(const char* _file);
  void CloseSource(CAlSource* _source);
  u32 GetRunningSourcesCount() const;
  void UpdateAll();

 private:
  CAlSourcePool();
  ~CAlSourcePool();
  static void UpdateThread(void* _pool);
  bool AnySourceOpen() const;

  static CAlSourcePool* m_Instance;
  bool m_WithDevice;
  std::unique_ptr<CAlSource> m_Sources[SourcesCount];
  std::atomic<bool> m_StopFlag{false};
  // Wakes the update thread from its idle wait: a source opened, or the pool ends.
  misc::sys::CAutoResetEvent m_Wake;
  misc::sys::CThreadHandle m_Thread;
};

// Entry points of the video sound bridge: streamed PCM is not supported, so videos play
// without sound (the bridge gets no handle and calls nothing else).
u32 StreamSoundCreate(u32 _frequency, u32 _channels);
void StreamSoundPutData(u32 _handle, const float* _samples, u32 _bytes);
void StreamSoundPlay(u32 _handle, int _firstStart);
void StreamSoundPause(u32 _handle);
void StreamSoundSetVolume(u32 _handle, float _volume);
void StreamSoundFree(u32 _handle);
void StreamSoundSetPosition(u32 _handle, float _seconds);
double StreamSoundGetPosition(u32 _handle);

}  // namespace vq::sound

// Pausable millisecond clocks of the audio subsystem, all hanging under one group timer
// (the audio manager's "AudioManager" group) that is stepped once per frame. Timed volume
// and balance changes, stop delays and play-delay clocks each hold one.
#pragma once
#include <memory>
#include <vector>

#include "vq/misc/Types.h"

namespace vq::sound {

class CAudioTimer {
 public:
  float GetTime() const { return m_Time; }
  // Pauses nest: each true needs one false; a false at count 0 changes nothing.
  void Pause(bool _pause);
  bool IsPaused() const { return m_PauseCount > 0; }

 private:
  friend class CAudioGroupTimer;
  float m_Time = 0.f;
  int m_PauseCount = 0;
};

class CAudioGroupTimer {
 public:
  // Longest step of one frame, so a stall never makes timed changes jump.
  static constexpr u32 MaxStepMs = 100;

  std::shared_ptr<CAudioTimer> AttachTimer();
  // Advances the group and every running timer under it by the clock time elapsed since
  // the previous call (at most MaxStepMs); the first call only takes the reading.
  void Tick();
  void Advance(u32 _ms);
  void Pause(bool _pause);
  bool IsPaused() const { return m_PauseCount > 0; }
  int GetPauseCount() const { return m_PauseCount; }
  float GetTime() const { return m_Time; }

 private:
  std::vector<std::weak_ptr<CAudioTimer>> m_Timers;
  float m_Time = 0.f;
  int m_PauseCount = 0;
  bool m_HasReading = false;
  u32 m_LastReading = 0;
};

// The one group of the audio subsystem.
CAudioGroupTimer& GetAudioGroupTimer();

// The millisecond clock the audio subsystem reads (the tick count); tests install their own.
using AudioClockSource = u32 (*)();
void SetAudioClockSource(AudioClockSource _source);
u32 ReadAudioClock();

}  // namespace vq::sound

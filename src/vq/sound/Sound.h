// Sound parameters: what every sound has (CBaseSound), a declared sound (CSoundType) and
// one playing instance of it on a pool source (CSound). Volumes are percent 0..100,
// balance -1..1, repeat -1 endless; -2 keeps the current value wherever it is accepted.
#pragma once
#include <list>
#include <memory>
#include <string>

#include "vq/misc/Types.h"
#include "vq/core/TimerWrapper.h"

namespace vq::sound {

class CAlSource;

constexpr float KeepValue = -2.f;

// A timer under the audio manager's group, shared by the copies of what holds it.
using AudioClock = std::shared_ptr<core::CTimerWrapper>;
AudioClock AttachAudioClock();
float GetClockTime(const AudioClock& _clock);

// Moves a value linearly by an amount over a time, after a delay (milliseconds of an
// audio timer). Copies share the timer.
class TimedChange {
 public:
  // The empty change: a slot with nothing to do (no timer behind it).
  TimedChange() = default;
  TimedChange(float _amount, float _time, float _delay);

  bool IsEmpty() const { return !m_Clock; }
  bool IsFinished() const { return m_End <= m_Start ? m_Done : m_Last >= m_End; }
  // The part of the amount due since the previous step.
  float Step();
  void Pause(bool _pause) {
    if (m_Clock && *m_Clock) (*m_Clock)->Pause(_pause);
  }

 private:
  AudioClock m_Clock;
  float m_Start = -1000.f;
  float m_End = -1000.f;
  float m_Last = -1000.f;
  float m_Amount = 0.f;
  bool m_Done = false;  // a change without duration has given its amount
};

class CBaseSound {
 public:
  virtual ~CBaseSound() = default;
  virtual void ChangeVolume(float _delta, float _time, float _delay);
  virtual void SetVolume(float _volume, float _time, float _delay);
  virtual void SetPriority(int _priority);
  virtual void SetRepeatCount(int _count);
  virtual void SetBalance(float _balance, float _time, float _delay);
  virtual void SetSpeed(float _speed);

  float GetSpeed() const { return 1.0f; }
  float GetVolume() const { return m_Volume; }
  int GetPriority() const { return m_Priority; }
  int GetRepeatCount() const { return m_RepeatCount; }
  float GetBalance() const { return m_Balance; }
  const std::string& GetGroup() const { return m_Group; }
  void SetGroup(const std::string& _group) { m_Group = _group; }
  bool IsStopped() const { return m_Stopped; }

 protected:
  bool m_Stopped = false;
  int m_Priority = 0;
  int m_RepeatCount = 1;
  float m_Volume = 100.f;
  float m_Balance = 0.f;
  std::list<TimedChange> m_VolumeChanges;
  TimedChange m_BalanceChange;
  TimedChange m_StopChange;
  std::string m_Group;
};

class CSoundType : public CBaseSound {
 public:
  CSoundType();
  bool Init(const std::string& _file, int _maxConcurrent, bool _loadOnDemand);
  CAlSource* OpenSource();
  bool CanPlay() const;
  void OnPlay();
  void OnStop();
  void SetPlayDelay(float _delay) { m_PlayDelay = _delay; }
  int GetMaxConcurrent() const { return m_MaxConcurrent; }
  double GetLength() const { return m_Length; }
  const std::string& GetFile() const { return m_File; }
  u32 GetPlayingCount() const { return m_Playing; }
  void UnloadOnDemand() {}  // sounds always stream from their file

 private:
  std::string m_File;
  double m_Length = -1.0;
  u32 m_Playing = 0;
  int m_MaxConcurrent = -1;
  bool m_Started = false;
  float m_LastStart = 0.f;
  float m_PlayDelay = -1.f;
  AudioClock m_Clock;
};

class CSound : public CBaseSound {
 public:
  CSound() = default;
  explicit CSound(CSoundType* _parent);
  ~CSound() override;
  // Two instances never share a source: a sound is not copied.
  CSound(const CSound&) = delete;
  CSound& operator=(const CSound&) = delete;

  void ChangeVolume(float _delta, float _time, float _delay) override;
  void SetPriority(int _priority) override;
  void SetBalance(float _balance, float _time, float _delay) override;
  void SetSpeed(float _speed) override;

  bool Play(float _balance, float _volume, int _priority, int _repeat, float _speed);
  void Stop(float _fade);
  void Pause();
  void Resume();
  bool IsPaused() const { return m_PauseCount > 0; }
  void Update();
  void ApplyVolume();
  double GetLength() const;
  double GetPosition() const;
  void SetPosition(double _seconds);
  bool HasSource() const { return m_Source != nullptr; }
  // The gain the source gets, in integer percent (master, group and priority applied).
  int GetEffectiveVolume() const;

  CSoundType* m_Parent = nullptr;

 private:
  void ReleaseSource();
  void CheckEndOfPlay();

  CAlSource* m_Source = nullptr;
  int m_PauseCount = 0;
};

// Clamps to a range; a NaN becomes the lower bound.
float ClampSoundValue(float _value, float _low, float _high);

}  // namespace vq::sound

/*
 * Adds volume, balance, repeats and fades on top of the OpenAL source pool. Gradual changes are
 * TimedChange objects; at each step these hand out the share of their amount that has become due,
 * timed by the audio manager's group timer. A CSoundType holds the file and the limits on
 * concurrent and closely spaced plays, and each CSound counts itself in its type while playing and
 * opens a pooled source per play. CSound::Update must run regularly: it polls the source for its
 * end, handles repeats and applies pending changes as a gain.
 */
#include "vq/sound/Sound.h"

#include <cmath>

#include "vq/core/AudioManager.h"
#include "vq/diag/Assert.h"
#include "vq/sound/DataFile.h"
#include "vq/sound/OpenAlPool.h"

namespace vq::sound {

// The negated test sends NaN to _low, so a NaN volume becomes 0.
float ClampSoundValue(float _value, float _low, float _high) {
  if (!(_value > _low)) return _low;
  return _value < _high ? _value : _high;
}

AudioClock AttachAudioClock() {
  core::CGroupTimer* group = core::CAudioManager::Instance()->GetGroupTimer();
  return std::make_shared<core::CTimerWrapper>(group ? group->AttachTimer() : nullptr);
}

float GetClockTime(const AudioClock& _clock) {
  return _clock && *_clock ? static_cast<float>((*_clock)->GetTime()) : 0.f;
}

// Spreads _amount linearly from clock time plus _delay over _time; non-finite inputs, and a
// negative time, become 0.
TimedChange::TimedChange(float _amount, float _time, float _delay)
    : m_Clock(AttachAudioClock()), m_Amount(_amount) {
  if (!std::isfinite(_time) || _time < 0) _time = 0;
  if (!std::isfinite(_delay)) _delay = 0;
  if (!std::isfinite(_amount)) m_Amount = 0;
  m_Start = GetClockTime(m_Clock) + _delay;
  m_End = m_Start + _time;
  m_Last = m_Start;
}

// Returns the share due since the previous call, clipped to the interval. Example: 30 over 2 units
// from time 10 gives 15 at 11, another 15 at 13 (counted only to 12), then 0.
float TimedChange::Step() {
  if (!m_Clock) return 0.f;
  const float now = GetClockTime(m_Clock);
  if (m_Start > now) {
    m_Last = now;
    return 0.f;
  }
  if (m_End <= m_Start) {  // no duration: the whole amount at the first step
    const bool due = !m_Done;
    m_Done = true;
    m_Last = now;
    return due ? m_Amount : 0.f;
  }
  const float t = now >= m_End ? m_End : now;
  const float from = m_Last >= m_Start ? m_Last : m_Start;
  const float step = t > from ? m_Amount * (t - from) / (m_End - m_Start) : 0.f;
  m_Last = now;
  return step;
}

// Queued changes are summed in Update.
void CBaseSound::ChangeVolume(float _delta, float _time, float _delay) {
  if (_time == 0 && _delay == 0)
    m_Volume = ClampSoundValue(m_Volume + (std::isnan(_delta) ? 0.f : _delta), 0.f, 100.f);
  else
    m_VolumeChanges.emplace_back(_delta, _time, _delay);
}

// Pending changes are dropped so the target is reached from the current volume: at 40, a target of
// 70 over 2 units queues +30.
void CBaseSound::SetVolume(float _volume, float _time, float _delay) {
  if (_volume == KeepValue) return;
  m_VolumeChanges.clear();
  ChangeVolume(ClampSoundValue(_volume, 0.f, 100.f) - m_Volume, _time, _delay);
}

void CBaseSound::SetPriority(int _priority) {
  if (_priority == -2) return;
  m_Priority = _priority < 0 ? 0 : _priority;
}

// -2 keeps the current count; any other negative means loop forever (-1).
void CBaseSound::SetRepeatCount(int _count) {
  if (_count == -2) return;
  m_RepeatCount = _count < 0 ? -1 : _count;
}

void CBaseSound::SetBalance(float _balance, float _time, float _delay) {
  if (_balance == KeepValue) return;
  const float target = ClampSoundValue(_balance, -1.f, 1.f);
  if (_time == 0 && _delay == 0)
    m_Balance = target;
  else
    m_BalanceChange = TimedChange(target - m_Balance, _time, _delay);
}

void CBaseSound::SetSpeed(float) {}

CSoundType::CSoundType() : m_Clock(AttachAudioClock()) {}

bool CSoundType::Init(const std::string& _file, int _maxConcurrent, bool) {
  m_MaxConcurrent = _maxConcurrent;
  if (!DataFileExists(_file.c_str())) return false;
  m_File = _file;
  return true;
}

// Length is measured once, in milliseconds, from the first source opened while m_Length is
// negative.
CAlSource* CSoundType::OpenSource() {
  if (m_File.empty() || !CAlSourcePool::HasInstance()) return nullptr;
  CAlSource* source = CAlSourcePool::Instance().OpenSource(m_File.c_str());
  if (source && m_Length < 0) {
    const double length = source->GetLength() * 1000.0;
    m_Length = length > 0 ? length : 0.0;
  }
  return source;
}

// A negative limit or delay turns that check off.
bool CSoundType::CanPlay() const {
  if (m_MaxConcurrent >= 0 && m_Playing >= static_cast<u32>(m_MaxConcurrent)) return false;
  // A sound that never started has no previous start to keep a distance from.
  if (m_PlayDelay >= 0 && m_Started && GetClockTime(m_Clock) < m_LastStart + m_PlayDelay)
    return false;
  return true;
}

void CSoundType::OnPlay() {
  ++m_Playing;
  m_Started = true;
  m_LastStart = GetClockTime(m_Clock);
}

void CSoundType::OnStop() {
  if (m_Playing > 0) --m_Playing;
}

CSound::CSound(CSoundType* _parent) : CBaseSound(*_parent), m_Parent(_parent) {}

CSound::~CSound() { ReleaseSource(); }

void CSound::ReleaseSource() {
  if (!m_Source) return;
  if (CAlSourcePool::HasInstance() && m_Source->IsOpen())
    CAlSourcePool::Instance().CloseSource(m_Source);
  m_Source = nullptr;
}

void CSound::ChangeVolume(float _delta, float _time, float _delay) {
  CBaseSound::ChangeVolume(_delta, _time, _delay);
  ApplyVolume();
}

void CSound::SetPriority(int _priority) {
  CBaseSound::SetPriority(_priority);
  ApplyVolume();
}

void CSound::SetBalance(float _balance, float _time, float _delay) {
  CBaseSound::SetBalance(_balance, _time, _delay);
  ApplyVolume();
}

void CSound::SetSpeed(float _speed) {
  CBaseSound::SetSpeed(_speed);
  ApplyVolume();
}

// Attenuation is a percentage of the sound's volume, then the group and global volumes scale it.
// Example: volume 80, attenuation -25, group 50, global 100 give 60, then 30, a gain of 0.3.
int CSound::GetEffectiveVolume() const {
  const core::CAudioManager& manager = *core::CAudioManager::Instance();
  float v = m_Volume + manager.GetPriorityAttenuation(m_Priority) * m_Volume / 100.f;
  v = manager.GetGroupVolume(m_Group) / 100.f * v;
  v = manager.GetGlobalVolume() / 100.f * v;
  return static_cast<int>(ClampSoundValue(v, 0.f, 100.f));
}

void CSound::ApplyVolume() {
  if (m_Source) m_Source->SetGain(GetEffectiveVolume() / 100.f);
  CheckEndOfPlay();
}

// Each play takes a fresh source; KeepValue and -2 keep the current settings, and a repeat count
// of -1 makes the source loop.
bool CSound::Play(float _balance, float _volume, int _priority, int _repeat, float _speed) {
  ReleaseSource();
  if (!m_Parent) return false;
  m_Source = m_Parent->OpenSource();
  if (!m_Source) return false;
  m_PauseCount = 1;  // no end-of-play check while the parameters are applied
  CBaseSound::SetBalance(_balance, 0, 0);
  if (_volume != KeepValue) m_Volume = ClampSoundValue(_volume, 0.f, 100.f);
  CBaseSound::SetPriority(_priority);
  CBaseSound::SetRepeatCount(_repeat);
  CBaseSound::SetSpeed(_speed);
  m_Parent->OnPlay();
  m_Source->SetGain(GetEffectiveVolume() / 100.f);
  m_Source->SetLooping(m_RepeatCount == -1);
  m_Source->Play();
  m_PauseCount = 0;
  return true;
}

// A positive fade only schedules a zero-amount change, and Update calls Stop(0) when it ends. The
// type hears of an immediate stop only once and not while paused, because Pause already told it.
void CSound::Stop(float _fade) {
  if (_fade > 0) {
    m_StopChange = TimedChange(0.f, _fade, 0.f);
    return;
  }
  if (!m_Stopped && m_PauseCount == 0 && m_Parent) m_Parent->OnStop();
  m_Stopped = true;
  m_RepeatCount = 0;
}

// Pauses nest: the type is told and the source paused only at the first level, so a paused sound
// does not count against the type's limit.
void CSound::Pause() {
  if (!m_Source) return;
  if (m_PauseCount == 0 && m_Parent) m_Parent->OnStop();
  for (auto& change : m_VolumeChanges) change.Pause(true);
  m_BalanceChange.Pause(true);
  if (++m_PauseCount == 1) m_Source->Pause();
}

// Resuming rechecks the type's limit and delay and stops the sound if it may not play now.
void CSound::Resume() {
  if (!m_Source || m_PauseCount <= 0) return;
  if (m_Parent && !m_Parent->CanPlay()) {
    Stop(0);
    return;
  }
  for (auto& change : m_VolumeChanges) change.Pause(false);
  m_BalanceChange.Pause(false);
  if (--m_PauseCount == 0) {
    if (m_Parent) m_Parent->OnPlay();
    m_Source->Resume();
  }
}

// Example: repeat 3 leaves 2 and then 1 after the first two ends, each replaying, and 0 after the
// third, which stops: three plays in all.
void CSound::CheckEndOfPlay() {
  if (m_PauseCount == 0 && m_Source && m_Source->IsStopped()) {
    if (m_Stopped) {
      Stop(0);
    } else if (m_RepeatCount == -1) {
      // A looping source stops only when its stream can deliver nothing more; the sound
      // would otherwise hold its source for ever.
      Stop(0);
    } else if (--m_RepeatCount >= 1) {
      if (m_Parent) m_Parent->OnStop();
      if (!Play(KeepValue, KeepValue, -2, -2, KeepValue)) ReleaseSource();
    } else {
      Stop(0);
    }
  }
  if (!m_Source) Stop(0);
}

// Volume steps are summed and applied as one immediate change, so the clamp to 0..100 sees the
// combined result.
void CSound::Update() {
  if (m_Source) m_Source->UpdateState();
  CheckEndOfPlay();

  bool changed = false;
  float sum = 0.f;
  for (auto it = m_VolumeChanges.begin(); it != m_VolumeChanges.end();) {
    sum += it->Step();
    changed = true;
    it = it->IsFinished() ? m_VolumeChanges.erase(it) : std::next(it);
  }
  if (changed) CBaseSound::ChangeVolume(sum, 0, 0);

  if (!m_BalanceChange.IsEmpty()) {
    m_Balance = ClampSoundValue(m_Balance + m_BalanceChange.Step(), -1.f, 1.f);
    if (m_BalanceChange.IsFinished()) m_BalanceChange = TimedChange();
    changed = true;
  }
  if (!m_StopChange.IsEmpty()) {
    // Only the timing of this step matters: it ends the fade.
    m_StopChange.Step();
    if (m_StopChange.IsFinished()) {
      m_StopChange = TimedChange();
      Stop(0);
      return;
    }
  }
  if (changed) ApplyVolume();
}

double CSound::GetLength() const { return m_Parent ? m_Parent->GetLength() : 0.0; }

// In milliseconds. The source's time keeps growing across loops, so it is wrapped into the length:
// 4500 with a length of 2000 gives 500.
double CSound::GetPosition() const {
  if (!m_Source) return 0.0;
  double pos = m_Source->GetPosition() * 1000.0;
  const double len = GetLength();
  if (len > 0 && pos > len) pos -= len * std::floor(pos / len);
  VQ_ASSERT(pos >= 0);
  VQ_ASSERT(len <= 0 || pos <= len + 0.001);
  return pos;
}

void CSound::SetPosition(double _seconds) {
  if (m_Source && std::isfinite(_seconds)) m_Source->Seek(_seconds);
}

}  // namespace vq::sound

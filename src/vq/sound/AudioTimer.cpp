/*
 * Pausable audio clocks stepped by one group timer. The group keeps weak references to the timers
 * it hands out. Each Tick reads the clock source and advances the group, and every live unpaused
 * timer, by the time elapsed since the previous Tick, capped at MaxStepMs. Timers whose owners
 * released them are dropped during that step. The clock source can be replaced, and a null source
 * restores the tick count.
 */
#include "vq/sound/AudioTimer.h"

#include <algorithm>

#include "vq/misc/sys/Clock.h"

namespace vq::sound {

namespace {
// The default source, used until SetAudioClockSource installs another.
AudioClockSource g_ClockSource = &misc::sys::GetTickCount;
}

void CAudioTimer::Pause(bool _pause) {
  if (_pause)
    ++m_PauseCount;
  else if (m_PauseCount > 0)
    --m_PauseCount;
}

std::shared_ptr<CAudioTimer> CAudioGroupTimer::AttachTimer() {
  auto timer = std::make_shared<CAudioTimer>();
  m_Timers.push_back(timer);
  return timer;
}

void CAudioGroupTimer::Tick() {
  const u32 now = ReadAudioClock();
  // The unsigned subtraction survives clock wraparound: a last reading of 0xFFFFFFF0 and a new one
  // of 0x10 give 32 ms. A stall of 500 ms is counted as 100.
  if (m_HasReading) Advance(std::min<u32>(now - m_LastReading, MaxStepMs));
  m_HasReading = true;
  m_LastReading = now;
}

void CAudioGroupTimer::Advance(u32 _ms) {
  // While the group is paused, the elapsed time is lost rather than held back for later.
  if (IsPaused()) return;
  m_Time += static_cast<float>(_ms);
  const float step = static_cast<float>(_ms);
  // Timers whose change or sound is gone are dropped on the way.
  m_Timers.erase(std::remove_if(m_Timers.begin(), m_Timers.end(),
                                [step](const std::weak_ptr<CAudioTimer>& _weak) {
                                  auto timer = _weak.lock();
                                  if (!timer) return true;
                                  // A paused timer keeps its time and stays in the list.
                                  if (!timer->IsPaused()) timer->m_Time += step;
                                  return false;
                                }),
                 m_Timers.end());
}

void CAudioGroupTimer::Pause(bool _pause) {
  if (_pause)
    ++m_PauseCount;
  else if (m_PauseCount > 0)
    --m_PauseCount;
}

CAudioGroupTimer& GetAudioGroupTimer() {
  static CAudioGroupTimer group;
  return group;
}

void SetAudioClockSource(AudioClockSource _source) {
  g_ClockSource = _source ? _source : &misc::sys::GetTickCount;
}

u32 ReadAudioClock() { return g_ClockSource(); }

}  // namespace vq::sound

#include "vq/core/FrameTimer.h"

#include "vq/misc/sys/MonotonicClock.h"

namespace vq::core {

namespace {
constexpr u64 kNsPerMs = 1000000ull;
}  // namespace

CFrameTimer g_FrameTimer;

u64 CPacingDeadlines::Next(u64 _periodNs, u64 _nowNs) {
  u64 next = m_Last + _periodNs;
  if (_periodNs && next <= _nowNs) next += ((_nowNs - next) / _periodNs + 1) * _periodNs;
  m_Last = next;
  return next;
}

void CFrameTimer::Start(unsigned _fps) {
  const u32 period = _fps ? 1000u / _fps : 0u;
  // A pacing thread that ended on a zero period would leave the event unset for good, and the
  // next Wait would never return: a zero period is a stop.
  if (period == 0) {
    Stop();
    return;
  }
  m_Period = period;
  if (!m_Event) m_Event = std::make_unique<misc::sys::CAutoResetEvent>();
  if (!m_Thread.IsValid()) m_Thread = misc::sys::StartThread(&CFrameTimer::PacingThread, this);
}

void CFrameTimer::Stop() {
  m_Period = 0;
  m_Thread.Join();
  m_Thread.Close();
  m_Event.reset();
}

void CFrameTimer::Wait() {
  if (m_Event) m_Event->Wait();
}

void CFrameTimer::PacingThread(void* _self) {
  auto* self = static_cast<CFrameTimer*>(_self);
  misc::sys::RaiseCurrentThreadToTimeCritical();
  CPacingDeadlines deadlines(misc::sys::GetMonotonicNs());
  for (;;) {
    const u32 period = self->m_Period;
    if (period == 0) return;
    misc::sys::SleepUntilMonotonicNs(deadlines.Next(period * kNsPerMs, misc::sys::GetMonotonicNs()));
    self->m_Event->Set();
  }
}

}  // namespace vq::core

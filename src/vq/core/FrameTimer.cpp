#include "vq/core/FrameTimer.h"

namespace vq::core {

CFrameTimer g_FrameTimer;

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
  for (;;) {
    const u32 period = self->m_Period;
    if (period == 0) return;
    misc::sys::Sleep(period);
    self->m_Event->Set();
  }
}

}  // namespace vq::core

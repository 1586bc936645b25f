// Frame pacing: a thread wakes once per frame period and sets an auto-reset event that the
// main loop waits on at the start of every update. At most one wake-up is stored, so a slow
// frame is not followed by a burst of fast ones.
#pragma once
#include <atomic>
#include <memory>
#include <thread>

#include "vq/misc/Types.h"
#include "vq/misc/sys/Event.h"
#include "vq/misc/sys/Thread.h"

namespace vq::core {

// The pacing thread's wake-up times: a grid of whole periods on the monotonic clock, so the
// frames keep their rate however long each wake-up takes. Ticks that passed while the thread
// was late are skipped, not made up in a burst.
class CPacingDeadlines {
 public:
  explicit CPacingDeadlines(u64 _startNs) : m_Last(_startNs) {}
  // The deadline one period after the last one, or the first of the grid still ahead of _nowNs.
  u64 Next(u64 _periodNs, u64 _nowNs);

 private:
  u64 m_Last;
};

class CFrameTimer {
 public:
  CFrameTimer() = default;
  // The pacing thread must not outlive the object (at process exit for the global one).
  ~CFrameTimer() { Stop(); }
  CFrameTimer(const CFrameTimer&) = delete;
  CFrameTimer& operator=(const CFrameTimer&) = delete;

  // Period 1000 / fps ms. A running timer only takes the new period (after its current sleep).
  // A rate that gives a period of 0 (0, or above 1000) stops pacing altogether.
  void Start(unsigned _fps);
  // Ends the pacing thread (waits at most one period) and drops the event. Main thread only.
  void Stop();
  // Waits for the next wake-up; returns at once while not started.
  void Wait();

  u32 GetPeriod() const { return m_Period; }
  bool IsRunning() const { return m_Thread.IsValid(); }
  std::thread::id GetThreadId() const { return m_Thread.GetId(); }

 private:
  static void PacingThread(void* _self);

  std::atomic<u32> m_Period{0};
  std::unique_ptr<misc::sys::CAutoResetEvent> m_Event;
  misc::sys::CThreadHandle m_Thread;
};

extern CFrameTimer g_FrameTimer;

}  // namespace vq::core

// Owning handles of one timer or one group: the handle's end (or Reset) removes what it holds
// from the time manager. A handle whose timer the manager removed first (with its group) is
// told so and holds null.
#pragma once
#include "vq/core/Timer.h"

namespace vq::core {

class CTimerWrapper {
 public:
  CTimerWrapper() = default;
  explicit CTimerWrapper(CTimer* _timer) { Reset(_timer); }
  // A copy holds a clone of the other's timer under the same group.
  CTimerWrapper(const CTimerWrapper& _other);
  CTimerWrapper& operator=(const CTimerWrapper& _other);
  CTimerWrapper(CTimerWrapper&& _other) noexcept;
  CTimerWrapper& operator=(CTimerWrapper&& _other) noexcept;
  ~CTimerWrapper() { Reset(nullptr); }

  CTimer* Get() { return m_Timer; }
  const CTimer* Get() const { return m_Timer; }
  CTimer* operator->() const { return m_Timer; }
  explicit operator bool() const { return m_Timer != nullptr; }
  // Removes the held timer, then holds the given one (taking it from any other handle).
  void Reset(CTimer* _timer);

 private:
  friend class CTimeManager;
  CTimer* m_Timer = nullptr;
};

// Another name the engine's effects use for the timer handle.
using TimerPtr = CTimerWrapper;

class CGroupTimerWrapper {
 public:
  CGroupTimerWrapper() = default;
  explicit CGroupTimerWrapper(CGroupTimer* _group) { Reset(_group); }
  // A copy holds a clone of the other's group, with everything under it, under the same parent.
  CGroupTimerWrapper(const CGroupTimerWrapper& _other);
  CGroupTimerWrapper& operator=(const CGroupTimerWrapper& _other);
  CGroupTimerWrapper(CGroupTimerWrapper&& _other) noexcept;
  CGroupTimerWrapper& operator=(CGroupTimerWrapper&& _other) noexcept;
  ~CGroupTimerWrapper() { Reset(nullptr); }

  CGroupTimer* Get() { return m_Group; }
  const CGroupTimer* Get() const { return m_Group; }
  CGroupTimer* operator->() const { return m_Group; }
  explicit operator bool() const { return m_Group != nullptr; }
  void Reset(CGroupTimer* _group);

 private:
  friend class CTimeManager;
  CGroupTimer* m_Group = nullptr;
};

}  // namespace vq::core

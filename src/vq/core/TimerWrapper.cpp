/*
 * Implements the handles' ownership on top of Reset, the single path that removes the old object
 * from its manager and links the new one both ways through m_Owner. A copy clones the other's
 * timer or group under its current parent. A move takes the other's object, and the previous
 * handle is then left holding null.
 */
#include "vq/core/TimerWrapper.h"

#include "vq/core/TimeManager.h"

namespace vq::core {

CTimerWrapper::CTimerWrapper(const CTimerWrapper& _other) {
  if (_other.m_Timer) Reset(_other.m_Timer->Clone(nullptr));
}

CTimerWrapper& CTimerWrapper::operator=(const CTimerWrapper& _other) {
  if (this != &_other) Reset(_other.m_Timer ? _other.m_Timer->Clone(nullptr) : nullptr);
  return *this;
}

// Reset clears _other's pointer through the timer's m_Owner, so the moved-from handle ends empty.
CTimerWrapper::CTimerWrapper(CTimerWrapper&& _other) noexcept { Reset(_other.m_Timer); }

CTimerWrapper& CTimerWrapper::operator=(CTimerWrapper&& _other) noexcept {
  if (this != &_other) Reset(_other.m_Timer);
  return *this;
}

void CTimerWrapper::Reset(CTimer* _timer) {
  if (_timer == m_Timer) return;
  if (CTimer* old = m_Timer) {
    // Both links are cleared before removal, so Forget finds no owner and does not write back into
    // this handle.
    m_Timer = nullptr;
    old->m_Owner = nullptr;
    old->m_Manager->RemoveTimer(old);
  }
  if (_timer) {
    // One owner per timer: a handle it is taken from lets go without removing it.
    if (_timer->m_Owner) _timer->m_Owner->m_Timer = nullptr;
    _timer->m_Owner = this;
    m_Timer = _timer;
  }
}

CGroupTimerWrapper::CGroupTimerWrapper(const CGroupTimerWrapper& _other) {
  if (_other.m_Group) Reset(_other.m_Group->Clone(nullptr));
}

CGroupTimerWrapper& CGroupTimerWrapper::operator=(const CGroupTimerWrapper& _other) {
  if (this != &_other) Reset(_other.m_Group ? _other.m_Group->Clone(nullptr) : nullptr);
  return *this;
}

CGroupTimerWrapper::CGroupTimerWrapper(CGroupTimerWrapper&& _other) noexcept { Reset(_other.m_Group); }

CGroupTimerWrapper& CGroupTimerWrapper::operator=(CGroupTimerWrapper&& _other) noexcept {
  if (this != &_other) Reset(_other.m_Group);
  return *this;
}

void CGroupTimerWrapper::Reset(CGroupTimer* _group) {
  if (_group == m_Group) return;
  if (CGroupTimer* old = m_Group) {
    // A group inside the held one goes with it: there is nothing left to hold.
    if (_group && _group->IsInSubtreeOf(old)) _group = nullptr;
    m_Group = nullptr;
    old->m_Owner = nullptr;
    old->m_Manager->RemoveGroupTimer(old);
  }
  if (_group) {
    if (_group->m_Owner) _group->m_Owner->m_Group = nullptr;
    _group->m_Owner = this;
    m_Group = _group;
  }
}

}  // namespace vq::core

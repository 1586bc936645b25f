/*
 * Keeps the engine's time. The manager owns every timer and group and hangs them under a root
 * group. Each Tick turns the clock's milliseconds since start into a whole-millisecond step and
 * pushes it down the tree. Manager time is the clock minus m_TimeOffset, which Pause and SetClock
 * re-base so that time not ticked is dropped. Removal goes through Forget, which clears the owning
 * handle's pointer before the object is deleted.
 */
#include "vq/core/TimeManager.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "vq/diag/Assert.h"
#include "vq/diag/Log.h"
#include "vq/misc/sys/MonotonicClock.h"

namespace vq::core {

// Written only by Tick, so it holds the manager time of the last tick, not the current clock
// reading.
s32 g_CurrentTime = 0;

namespace {

// Milliseconds as the 32-bit time of the Windows original, wrapping rather than overflowing.
s32 ToTime(double _ms) { return static_cast<s32>(static_cast<u32>(static_cast<s64>(std::trunc(_ms)))); }

}  // namespace

CTimeManager* CTimeManager::Instance() {
  static CTimeManager* s_Manager = new CTimeManager(&misc::sys::GetMonotonicMs);
  return s_Manager;
}

CTimeManager::CTimeManager(Clock _clock) : m_Clock(std::move(_clock)) {
  // RealTime calls the clock unconditionally, so a null clock falls back to the monotonic clock,
  // as SetClock does.
  if (!m_Clock) m_Clock = &misc::sys::GetMonotonicMs;
  m_StartTime = m_Clock();
  VQ_LOG("core", diag::LogInfo, "Time system choose multimedia timer");
  m_Root = new CGroupTimer(this, CGroupTimer::Id());
  m_GroupTimers.insert(m_Root);
  // RealTime is near 0 here, and with the 20 ms offset the first ticks give a negative time. A
  // tick at 16.6 ms sets m_Time to -3 and clamps the step to 0; a tick at 50 ms then sets 30 and
  // steps by 33.
  m_Time = ToTime(RealTime());
  m_TimeOffset = InitialTimeOffset;
}

CTimeManager::~CTimeManager() {
  // Iterates copies because Forget erases from the sets. Timers go before groups, and Forget
  // clears each handle's pointer, so a handle that outlives the manager then does nothing.
  for (CTimer* timer : std::vector<CTimer*>(m_Timers.begin(), m_Timers.end())) {
    Forget(timer);
    delete timer;
  }
  for (CGroupTimer* group : std::vector<CGroupTimer*>(m_GroupTimers.begin(), m_GroupTimers.end())) {
    Forget(group);
    delete group;
  }
}

double CTimeManager::RealTime() const { return m_Clock() - m_StartTime; }

void CTimeManager::SetClock(Clock _clock) {
  const double real = RealTime();
  m_Clock = _clock ? std::move(_clock) : Clock(&misc::sys::GetMonotonicMs);
  m_StartTime = m_Clock() - real;
  // Time not yet ticked is dropped, so the next tick steps by exactly what the new clock moved.
  m_TimeOffset = real - m_Time;
}

bool CTimeManager::HoldsTimer(const CTimer* _timer) const {
  return m_Timers.count(const_cast<CTimer*>(_timer)) != 0;
}

bool CTimeManager::HoldsGroup(const CGroupTimer* _group) const {
  return m_GroupTimers.count(const_cast<CGroupTimer*>(_group)) != 0;
}

CTimer* CTimeManager::AttachTimer(CGroupTimer* _parent) {
  VQ_ASSERT_TEXT(!_parent || m_GroupTimers.find(_parent) != m_GroupTimers.end(),
                 "!_parent || m_GroupTimers.find(_parent)!=m_GroupTimers.end()");
  // Builds without the assert still fall back to the root for a group this manager does not hold.
  CGroupTimer* parent = _parent && HoldsGroup(_parent) ? _parent : m_Root;
  auto* timer = new CTimer(this);
  m_Timers.insert(timer);
  timer->m_Parent = parent;
  parent->m_ChildTimers.insert(timer);
  return timer;
}

CGroupTimer* CTimeManager::AttachGroupTimer(const CGroupTimer::Id& _id, CGroupTimer* _parent) {
  VQ_ASSERT_TEXT(!_parent || m_GroupTimers.find(_parent) != m_GroupTimers.end(),
                 "!_parent || m_GroupTimers.find(_parent)!=m_GroupTimers.end()");
  CGroupTimer* parent = _parent && HoldsGroup(_parent) ? _parent : m_Root;
  auto* group = new CGroupTimer(this, _id);
  m_GroupTimers.insert(group);
  if (!_id.empty()) m_GroupTimersById[_id] = group;
  group->m_Parent = parent;
  parent->m_ChildGroups.insert(group);
  return group;
}

void CTimeManager::RemoveTimer(CTimer* _timer) {
  if (!HoldsTimer(_timer)) return;
  if (_timer->m_Parent && HoldsGroup(_timer->m_Parent)) _timer->m_Parent->m_ChildTimers.erase(_timer);
  Forget(_timer);
  delete _timer;
}

void CTimeManager::RemoveGroupTimer(CGroupTimer* _group) {
  if (!HoldsGroup(_group)) return;
  // Every timer created later would hang under a deleted root.
  VQ_ASSERT(_group != m_Root);
  if (_group == m_Root) return;
  // By name: a later group registered under the same id loses its entry too.
  if (!_group->m_Id.empty()) m_GroupTimersById.erase(_group->m_Id);
  if (_group->m_Parent && HoldsGroup(_group->m_Parent)) _group->m_Parent->m_ChildGroups.erase(_group);
  // Iterates copies because each removal unlinks the child from this group's sets. Forget of this
  // group comes last, so the children still find their parent held.
  for (CTimer* timer : std::vector<CTimer*>(_group->m_ChildTimers.begin(), _group->m_ChildTimers.end()))
    RemoveTimer(timer);
  for (CGroupTimer* child : std::vector<CGroupTimer*>(_group->m_ChildGroups.begin(), _group->m_ChildGroups.end()))
    RemoveGroupTimer(child);
  Forget(_group);
  delete _group;
}

void CTimeManager::Forget(CTimer* _timer) {
  m_Timers.erase(_timer);
  if (_timer->m_Owner) _timer->m_Owner->m_Timer = nullptr;
  _timer->m_Owner = nullptr;
}

void CTimeManager::Forget(CGroupTimer* _group) {
  m_GroupTimers.erase(_group);
  if (_group->m_Owner) _group->m_Owner->m_Group = nullptr;
  _group->m_Owner = nullptr;
}

CGroupTimer* CTimeManager::GetTimer(const CGroupTimer::Id& _id) const {
  if (_id.empty()) return nullptr;
  const auto found = m_GroupTimersById.find(_id);
  return found == m_GroupTimersById.end() ? nullptr : found->second;
}

int CTimeManager::GetAppTime() const { return m_Root->m_Time; }

void CTimeManager::Pause(bool _pause) {
  const bool wasPaused = m_Root->IsPaused();
  m_Root->Pause(_pause);
  // Only the last resume of a counted pause re-bases the offset; resuming a root that was not
  // paused changes nothing.
  if (wasPaused && !m_Root->IsPaused()) {
    // From here on the clock reads as the time of the last tick; m_Time itself is unchanged.
    m_TimeOffset = RealTime() - m_Time;
  }
}

void CTimeManager::Tick() {
  const double now = RealTime();
  const double delta = now - m_TimeOffset - m_Time;
  m_Time = ToTime(now - m_TimeOffset);
  g_CurrentTime = m_Time;
  // The first frames after start can read less than the initial offset: no step backwards.
  const int step = static_cast<int>(std::clamp(delta, 0.0, double(MaxTickStep)));
  // A hitch longer than 100 ms moves m_Time fully but the tree only by 100: after a 250 ms stall
  // the manager time gains 250 and the root gains 100.
  m_Root->Tick(step);
  m_FrameDelta = m_Root->m_FrameDelta;
}

}  // namespace vq::core

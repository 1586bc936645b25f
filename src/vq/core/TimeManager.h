// The engine's game time: one manager reads a millisecond clock once per frame and pushes
// the elapsed time (at most 100 ms a frame) down the timer tree from its root group.
#pragma once
#include <functional>
#include <map>
#include <set>

#include "vq/core/Timer.h"
#include "vq/core/TimerWrapper.h"
#include "vq/misc/String.h"
#include "vq/misc/Types.h"

namespace vq::core {

// The manager time of the last tick in milliseconds, read elsewhere as "now".
extern s32 g_CurrentTime;

class CTimeManager {
 public:
  // Milliseconds (with fractions) of a clock that never goes back.
  using Clock = std::function<double()>;

  static constexpr int MaxTickStep = 100;
  static constexpr double InitialTimeOffset = 20.0;

  // The process-wide manager on the system's monotonic clock; created on first use, never destroyed.
  static CTimeManager* Instance();

  // A manager on its own clock (tests step one by hand).
  explicit CTimeManager(Clock _clock);
  ~CTimeManager();
  CTimeManager(const CTimeManager&) = delete;
  CTimeManager& operator=(const CTimeManager&) = delete;

  // A new timer under the group, or under the root for null (or for a group of another manager,
  // which the development build reports).
  CTimer* AttachTimer(CGroupTimer* _parent);
  // A new group; a non-empty id also registers it by id (replacing an earlier holder of the id).
  CGroupTimer* AttachGroupTimer(const CGroupTimer::Id& _id, CGroupTimer* _parent);
  // Both ignore what this manager does not hold. A group goes with everything under it.
  void RemoveTimer(CTimer* _timer);
  void RemoveGroupTimer(CGroupTimer* _group);
  CGroupTimer* GetTimer(const CGroupTimer::Id& _id) const;

  bool HoldsTimer(const CTimer* _timer) const;
  bool HoldsGroup(const CGroupTimer* _group) const;

  int GetTime() const { return m_Time; }
  int GetAppTime() const;
  int GetFrameDelta() const { return m_FrameDelta; }
  // Clock milliseconds since the manager started.
  float GetRealTime() const { return static_cast<float>(RealTime()); }
  CGroupTimer* GetRoot() const { return m_Root; }

  // Pauses or resumes the root group. Resuming re-bases the manager time, so the clock time that
  // passed while paused (no frames run while the application is inactive) is never added.
  void Pause(bool _pause);
  void Tick();

  // Reads time from another clock from now on (null: the system's monotonic clock). Real time
  // goes on from where it stood and time not yet ticked is dropped, so timers see no jump;
  // tests step the whole engine this way.
  void SetClock(Clock _clock);

 private:
  double RealTime() const;
  // Drops a deleted timer or group from the containers and tells its handle.
  void Forget(CTimer* _timer);
  void Forget(CGroupTimer* _group);

  std::set<CTimer*> m_Timers;
  std::set<CGroupTimer*> m_GroupTimers;
  std::map<CGroupTimer::Id, CGroupTimer*> m_GroupTimersById;
  CGroupTimer* m_Root = nullptr;
  s32 m_Time = 0;
  // Kept in double precision: a float would lose whole milliseconds after a few hours of running.
  double m_TimeOffset = InitialTimeOffset;
  s32 m_FrameDelta = 0;
  Clock m_Clock;
  double m_StartTime = 0.0;
};

}  // namespace vq::core

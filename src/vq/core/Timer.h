// Timers of the engine's time tree. A group passes its own scaled step to its child timers
// and groups, so pausing or speeding up a group acts on everything under it. Timers and
// groups are created and deleted only by their CTimeManager.
#pragma once
#include <set>

#include "vq/misc/String.h"
#include "vq/misc/Types.h"
#include "vq/misc/WeakLink.h"

namespace vq::core {

class CTimeManager;
class CGroupTimer;
class CTimerWrapper;
class CGroupTimerWrapper;

class CTimer {
 public:
  int GetTime() const { return m_Time; }
  void SetTime(int _time) { m_Time = _time; }
  int GetFrameDelta() const { return m_FrameDelta; }
  float GetK() const { return m_K; }
  // Whole factors only; a fraction is cut off (and reported in the development build).
  void SetK(float _k);
  // Counted: each true needs its false; false at 0 stays at 0.
  void Pause(bool _pause);
  bool IsPaused() const { return m_PauseCount > 0; }
  // Removes this timer from its manager: the object is gone afterwards.
  void Destroy();
  // A copy of this timer's state under the given group (this timer's group when null).
  CTimer* Clone(CGroupTimer* _parent) const;
  void SetParent(CGroupTimer* _parent);
  CGroupTimer* GetParent() const { return m_Parent; }
  CTimeManager* GetManager() const { return m_Manager; }
  // Scripts keep timers after they were destroyed; they watch them.
  const misc::CLifeToken& GetLifeToken() const { return m_Life; }

 private:
  friend class CTimeManager;
  friend class CGroupTimer;
  friend class CTimerWrapper;

  explicit CTimer(CTimeManager* _manager) : m_Manager(_manager) {}
  ~CTimer() = default;
  void Tick(int _step);

  s32 m_Time = 0;
  // Wider than the stored 16 bits so that factors multiplied down a deep tree cannot wrap.
  s32 m_FrameDelta = 0;
  u8 m_PauseCount = 0;
  s8 m_K = 1;
  CGroupTimer* m_Parent = nullptr;
  CTimeManager* m_Manager;
  // The handle that owns this timer, told when the manager deletes it so it never dangles.
  CTimerWrapper* m_Owner = nullptr;
  misc::CLifeToken m_Life;
};

class CGroupTimer {
 public:
  using Id = String<char, 24>;

  CTimer* AttachTimer();
  CGroupTimer* AttachGroupTimer(const Id& _id);
  // The first direct child group with this id; null for an empty id or none.
  CGroupTimer* GetChildGroupTimer(const Id& _id) const;
  void Destroy();
  void Pause(bool _pause);
  bool IsPaused() const { return m_PauseCount > 0; }
  int GetTime() const { return m_Time; }
  void SetTime(int _time) { m_Time = _time; }
  int GetFrameDelta() const { return m_FrameDelta; }
  float GetK() const { return m_K; }
  void SetK(float _k);
  // Anonymous copy of this group with copies of everything under it; named groups are unique
  // and cannot be copied (reported in the development build).
  CGroupTimer* Clone(CGroupTimer* _parent) const;
  void SetParent(CGroupTimer* _parent);
  CGroupTimer* GetParent() const { return m_Parent; }
  // Whether this group is _group or lies below it.
  bool IsInSubtreeOf(const CGroupTimer* _group) const;
  const Id& GetId() const { return m_Id; }
  const std::set<CGroupTimer*>& GetChildGroups() const { return m_ChildGroups; }
  const std::set<CTimer*>& GetChildTimers() const { return m_ChildTimers; }
  CTimeManager* GetManager() const { return m_Manager; }
  const misc::CLifeToken& GetLifeToken() const { return m_Life; }

 private:
  friend class CTimeManager;
  friend class CTimer;
  friend class CGroupTimerWrapper;

  CGroupTimer(CTimeManager* _manager, const Id& _id) : m_Id(_id), m_Manager(_manager) {}
  ~CGroupTimer() = default;
  void Tick(int _step);
  CGroupTimer* CloneSkipping(CGroupTimer* _parent, const CGroupTimer* _skip) const;

  Id m_Id;
  std::set<CGroupTimer*> m_ChildGroups;
  std::set<CTimer*> m_ChildTimers;
  s32 m_Time = 0;
  s32 m_FrameDelta = 0;
  u8 m_PauseCount = 0;
  s8 m_K = 1;
  CGroupTimer* m_Parent = nullptr;
  CTimeManager* m_Manager;
  CGroupTimerWrapper* m_Owner = nullptr;
  misc::CLifeToken m_Life;
};

}  // namespace vq::core

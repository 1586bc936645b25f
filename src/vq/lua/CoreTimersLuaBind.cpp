// Timers for scripts: plain and group timers, the owning handles scripts build to tie a timer
// to a Lua value, and the time manager. A timer or group reaches Lua as a reference the
// manager owns; since a script may keep it after the timer is gone, every call through such a
// reference first asks the manager whether it still holds the object, and reports instead of
// touching freed memory.
#include <cmath>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "vq/core/TimeManager.h"
#include "vq/core/Timer.h"
#include "vq/core/TimerWrapper.h"
#include "vq/lua/CoreLuaBindDeclarations.h"
#include "vq/lua/MemberAdapters.h"
#include "vq/lua/vexbind/Declarations.h"

namespace vq::lua::core_bind {

namespace {

using vexbind::Overload;
using vq::core::CGroupTimer;
using vq::core::CGroupTimerWrapper;
using vq::core::CTimeManager;
using vq::core::CTimer;
using vq::core::CTimerWrapper;

bool IsHeld(const CTimer* _timer) { return CTimeManager::Instance()->HoldsTimer(_timer); }
bool IsHeld(const CGroupTimer* _group) { return CTimeManager::Instance()->HoldsGroup(_group); }

template <class T>
void RequireHeld(const T* _timer) {
  if (_timer && !IsHeld(_timer)) throw std::invalid_argument("the timer was destroyed");
}

// A member of a timer or group called only while the manager still holds the object.
template <auto Member, class = decltype(Member)>
struct HeldCall;
template <auto Member, class C, class R, class... A>
struct HeldCall<Member, R (C::*)(A...)> {
  static R Call(C& _object, A... _args) {
    RequireHeld(&_object);
    return (_object.*Member)(std::forward<A>(_args)...);
  }
};
template <auto Member, class C, class R, class... A>
struct HeldCall<Member, R (C::*)(A...) const> {
  static R Call(const C& _object, A... _args) {
    RequireHeld(&_object);
    return (_object.*Member)(std::forward<A>(_args)...);
  }
};

// Speed factors are whole numbers (the timers assert any other, and a value past the 32-bit
// range of whole numbers).
template <class T>
void SetSpeedFactor(T& _timer, float _k) {
  RequireHeld(&_timer);
  if (!std::isfinite(_k) || std::fabs(_k) > 2147483647.0f || std::fabs(_k - std::trunc(_k)) >= 0.001f)
    throw std::invalid_argument("a speed factor is a whole number");
  _timer.SetK(_k);
}

// A handle takes over what it is given, so it must be given a live object.
template <class Wrapper, class T>
Wrapper TakeOver(T* _timer) {
  RequireHeld(_timer);
  return Wrapper(_timer);
}

CTimer* AttachTimer(CTimeManager& _manager, CGroupTimer* _parent) {
  RequireHeld(_parent);
  return _manager.AttachTimer(_parent);
}
CGroupTimer* AttachGroupTimer(CTimeManager& _manager, const CGroupTimer::Id& _id, CGroupTimer* _parent) {
  RequireHeld(_parent);
  return _manager.AttachGroupTimer(_id, _parent);
}
CGroupTimer* GetTimer(CTimeManager& _manager, const CGroupTimer::Id& _id) { return _manager.GetTimer(_id); }
// The manager ignores what it does not hold, so a stale reference removes nothing.
void RemoveTimer(CTimeManager& _manager, const CTimer* _timer) { _manager.RemoveTimer(const_cast<CTimer*>(_timer)); }
void RemoveGroupTimer(CTimeManager& _manager, const CGroupTimer* _group) {
  _manager.RemoveGroupTimer(const_cast<CGroupTimer*>(_group));
}

vexbind::Class<CTimer> DeclareTimer() {
  return vexbind::Class<CTimer>("CTimer")
      .Method("SetK", &SetSpeedFactor<CTimer>)
      .Method("GetK", &HeldCall<&CTimer::GetK>::Call)
      .Method("GetTime", &HeldCall<&CTimer::GetTime>::Call)
      .Method("SetTime", &HeldCall<&CTimer::SetTime>::Call)
      .Method("GetFrameDelta", &HeldCall<&CTimer::GetFrameDelta>::Call)
      .Method("Pause", &HeldCall<&CTimer::Pause>::Call)
      .Method("IsPaused", &HeldCall<&CTimer::IsPaused>::Call)
      .Method("Destroy", &HeldCall<&CTimer::Destroy>::Call);
}

vexbind::Class<CGroupTimer> DeclareGroupTimer() {
  return vexbind::Class<CGroupTimer>("CGroupTimer")
      .Method("GetId", &HeldCall<&CGroupTimer::GetId>::Call)
      .Method("AttachTimer", &HeldCall<&CGroupTimer::AttachTimer>::Call)
      .Method("AttachGroupTimer", &HeldCall<&CGroupTimer::AttachGroupTimer>::Call)
      .Method("GetChildGroupTimer", &HeldCall<&CGroupTimer::GetChildGroupTimer>::Call)
      .Method("SetK", &SetSpeedFactor<CGroupTimer>)
      .Method("GetK", &HeldCall<&CGroupTimer::GetK>::Call)
      .Method("GetTime", &HeldCall<&CGroupTimer::GetTime>::Call)
      .Method("SetTime", &HeldCall<&CGroupTimer::SetTime>::Call)
      .Method("GetFrameDelta", &HeldCall<&CGroupTimer::GetFrameDelta>::Call)
      .Method("Pause", &HeldCall<&CGroupTimer::Pause>::Call)
      .Method("IsPaused", &HeldCall<&CGroupTimer::IsPaused>::Call)
      .Method("Destroy", &HeldCall<&CGroupTimer::Destroy>::Call);
}

// A copy clones the timer, or the group with its subtree; a group's id names one group only, so
// a named group is not copied (the engine asserts it).
template <class Wrapper, class T>
Wrapper* CopyWrapper(const Wrapper& _other) {
  if constexpr (std::is_same<T, CGroupTimer>::value) {
    const CGroupTimer* group = _other.Get();
    if (group && IsHeld(group) && !group->GetId().empty()) throw std::invalid_argument("a named group timer is not copied");
  }
  return new Wrapper(_other);
}

template <class Wrapper, class T>
vexbind::Class<Wrapper> DeclareWrapper(const char* _name) {
  return vexbind::Class<Wrapper>(_name)
      .FactoryConstructor(&TakeOver<Wrapper, T>)
      // A copy never serves implicit conversion.
      .FactoryConstructor(&CopyWrapper<Wrapper, T>, nullptr, true)
      .Method("Get", Overload<T*()>(&Wrapper::Get))
      .Method("Get", Overload<const T*() const>(&Wrapper::Get));
}

vexbind::Class<CTimeManager> DeclareTimeManager() {
  return vexbind::Class<CTimeManager>("CTimeManager")
      .Method("Pause", &CTimeManager::Pause)
      .Method("GetTime", &CTimeManager::GetTime)
      .Method("GetAppTime", &CTimeManager::GetAppTime)
      .Method("AttachTimer", &AttachTimer)
      .Method("AttachGroupTimer", &AttachGroupTimer)
      .Method("GetTimer", &GetTimer)
      .Method("RemoveTimer", &RemoveTimer)
      .Method("RemoveGroupTimer", &RemoveGroupTimer);
}

}  // namespace

void DeclareTimers(vexbind::Namespace& _core) {
  _core.AddClass(DeclareTimer())
      .AddClass(DeclareGroupTimer())
      .AddClass(DeclareWrapper<CTimerWrapper, CTimer>("CTimerWrapper"))
      .AddClass(DeclareWrapper<CGroupTimerWrapper, CGroupTimer>("CGroupTimerWrapper"))
      .AddClass(DeclareTimeManager());
}

}  // namespace vq::lua::core_bind

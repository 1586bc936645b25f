// Timers for scripts: plain and group timers, the owning handles scripts build to tie a timer
// to a Lua value, and the time manager. A timer or group reaches Lua as a reference the
// manager owns; since a script may keep it after the timer is gone, every call through such a
// reference first asks the manager whether it still holds the object, and reports instead of
// touching freed memory.
#include <utility>

#include "vq/core/TimeManager.h"
#include "vq/core/Timer.h"
#include "vq/core/TimerWrapper.h"
#include "vq/lua/CoreLuaBindDeclarations.h"
#include "vq/lua/MemberAdapters.h"
#include "vq/lua/TimerLuaChecks.h"
#include "vq/lua/vexbind/Declarations.h"

namespace vq::lua::core_bind {

namespace {

using vexbind::Overload;
using vq::core::CGroupTimer;
using vq::core::CGroupTimerWrapper;
using vq::core::CTimeManager;
using vq::core::CTimer;
using vq::core::CTimerWrapper;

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

// Speed factors are whole numbers.
template <class T>
void SetWholeK(T& _timer, float _k) {
  RequireHeld(&_timer);
  _timer.SetK(WholeSpeedFactor(_k));
}

// A copied handle holds a clone of what the other one holds.
template <class Wrapper>
Wrapper CopyOf(const Wrapper& _other) {
  RequireCopyable(_other.Get());
  return Wrapper(_other);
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
      .RefuseConstruction()
      .Method("SetK", &SetWholeK<CTimer>)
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
      .RefuseConstruction()
      .Method("GetId", &HeldCall<&CGroupTimer::GetId>::Call)
      .Method("AttachTimer", &HeldCall<&CGroupTimer::AttachTimer>::Call)
      .Method("AttachGroupTimer", &HeldCall<&CGroupTimer::AttachGroupTimer>::Call)
      .Method("GetChildGroupTimer", &HeldCall<&CGroupTimer::GetChildGroupTimer>::Call)
      .Method("SetK", &SetWholeK<CGroupTimer>)
      .Method("GetK", &HeldCall<&CGroupTimer::GetK>::Call)
      .Method("GetTime", &HeldCall<&CGroupTimer::GetTime>::Call)
      .Method("SetTime", &HeldCall<&CGroupTimer::SetTime>::Call)
      .Method("GetFrameDelta", &HeldCall<&CGroupTimer::GetFrameDelta>::Call)
      .Method("Pause", &HeldCall<&CGroupTimer::Pause>::Call)
      .Method("IsPaused", &HeldCall<&CGroupTimer::IsPaused>::Call)
      .Method("Destroy", &HeldCall<&CGroupTimer::Destroy>::Call);
}

template <class Wrapper, class T>
vexbind::Class<Wrapper> DeclareWrapper(const char* _name) {
  return vexbind::Class<Wrapper>(_name)
      .FactoryConstructor(&TakeOver<Wrapper, T>)
      .FactoryConstructor(&CopyOf<Wrapper>, nullptr, true)
      .Method("Get", Overload<T*()>(&Wrapper::Get))
      .Method("Get", Overload<const T*() const>(&Wrapper::Get));
}

vexbind::Class<CTimeManager> DeclareTimeManager() {
  return vexbind::Class<CTimeManager>("CTimeManager")
      .RefuseConstruction()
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

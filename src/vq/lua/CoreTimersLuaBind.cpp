// Timers for scripts: plain and group timers, the owning handles scripts build to tie a timer
// to a Lua value, and the time manager. A timer or group reaches Lua as a reference the
// manager owns; a script may keep it after the timer is gone, and the binding layer refuses
// every use of it from then on ("<class>: the object is gone").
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

// Speed factors are whole numbers.
template <class T>
void SetWholeK(T& _timer, float _k) {
  _timer.SetK(WholeSpeedFactor(_k));
}

// A copied handle holds a clone of what the other one holds.
template <class Wrapper>
Wrapper CopyOf(const Wrapper& _other) {
  RequireCopyable(_other.Get());
  return Wrapper(_other);
}

// A handle takes over what it is given.
template <class Wrapper, class T>
Wrapper TakeOver(T* _timer) {
  return Wrapper(_timer);
}

CGroupTimer* GetTimer(CTimeManager& _manager, const CGroupTimer::Id& _id) { return _manager.GetTimer(_id); }
// Read-only values name timers too: removing one ends it as removing any other would.
void RemoveTimer(CTimeManager& _manager, const CTimer* _timer) { _manager.RemoveTimer(const_cast<CTimer*>(_timer)); }
void RemoveGroupTimer(CTimeManager& _manager, const CGroupTimer* _group) {
  _manager.RemoveGroupTimer(const_cast<CGroupTimer*>(_group));
}

vexbind::Class<CTimer> DeclareTimer() {
  return vexbind::Class<CTimer>("CTimer")
      .RefuseConstruction()
      .Method("SetK", &SetWholeK<CTimer>)
      .Method("GetK", &CTimer::GetK)
      .Method("GetTime", &CTimer::GetTime)
      .Method("SetTime", &CTimer::SetTime)
      .Method("GetFrameDelta", &CTimer::GetFrameDelta)
      .Method("Pause", &CTimer::Pause)
      .Method("IsPaused", &CTimer::IsPaused)
      .Method("Destroy", &CTimer::Destroy);
}

vexbind::Class<CGroupTimer> DeclareGroupTimer() {
  return vexbind::Class<CGroupTimer>("CGroupTimer")
      .RefuseConstruction()
      .Method("GetId", &CGroupTimer::GetId)
      .Method("AttachTimer", &CGroupTimer::AttachTimer)
      .Method("AttachGroupTimer", &CGroupTimer::AttachGroupTimer)
      .Method("GetChildGroupTimer", &CGroupTimer::GetChildGroupTimer)
      .Method("SetK", &SetWholeK<CGroupTimer>)
      .Method("GetK", &CGroupTimer::GetK)
      .Method("GetTime", &CGroupTimer::GetTime)
      .Method("SetTime", &CGroupTimer::SetTime)
      .Method("GetFrameDelta", &CGroupTimer::GetFrameDelta)
      .Method("Pause", &CGroupTimer::Pause)
      .Method("IsPaused", &CGroupTimer::IsPaused)
      .Method("Destroy", &CGroupTimer::Destroy);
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
      .Method("AttachTimer", &CTimeManager::AttachTimer)
      .Method("AttachGroupTimer", &CTimeManager::AttachGroupTimer)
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

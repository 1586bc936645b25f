// The pieces of the core binder, one file each: they add their classes to the namespace
// declaration the binder builds. A binding must be open on a host.
#pragma once
#include "vq/lua/ProcessWideClasses.h"
#include "vq/lua/vexbind/Namespace.h"

namespace vq::lua::core_bind {

// CSettingsGroup, SettingsGroupPtrT and CSettings.
void DeclareSettings(vexbind::Namespace& _core);
// CTimer, CGroupTimer, CTimerWrapper, CGroupTimerWrapper and CTimeManager.
void DeclareTimers(vexbind::Namespace& _core);

}  // namespace vq::lua::core_bind

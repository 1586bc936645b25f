// Checks of the timers, groups and speed factors that scripts hand to the engine. A failed
// check throws, which the binding layer turns into a Lua error of the call.
#pragma once

namespace vq::core {
class CTimer;
class CGroupTimer;
}  // namespace vq::core

namespace vq::lua {

// A script may keep a timer or group after it was destroyed, so the time manager must still
// hold it: nil passes, a destroyed one is "the timer was destroyed".
void RequireHeld(const core::CTimer* _timer);
void RequireHeld(const core::CGroupTimer* _group);

// Speed factors are whole numbers of 32 bits; a fraction, a number past that range (or no
// number at all) is refused.
float WholeSpeedFactor(float _k);

// A group is copied with everything under it, and a named group is unique: a group that holds
// a name anywhere in its subtree cannot be copied.
void RequireCopyable(const core::CTimer* _timer);
void RequireCopyable(const core::CGroupTimer* _group);

}  // namespace vq::lua

// The timer checks of the bindings (see TimerLuaChecks.h).
#include "vq/lua/TimerLuaChecks.h"

#include <cmath>
#include <sstream>
#include <stdexcept>
#include <string>

#include "vq/core/TimeManager.h"
#include "vq/core/Timer.h"

namespace vq::lua {

void RequireHeld(const core::CTimer* _timer) {
  // A null timer passes unchecked; only a non-null one must still be held by the time manager.
  if (_timer && !core::CTimeManager::Instance()->HoldsTimer(_timer)) {
    throw std::invalid_argument("the timer was destroyed");
  }
}

void RequireHeld(const core::CGroupTimer* _group) {
  if (_group && !core::CTimeManager::Instance()->HoldsGroup(_group)) {
    throw std::invalid_argument("the timer was destroyed");
  }
}

float WholeSpeedFactor(float _k) {
  std::ostringstream text;
  text << "the speed factor " << _k;
  // The value must lie within 0.001 above a whole number in magnitude: 3.0005 passes and comes
  // back unchanged, not rounded, while 3.01 is refused; NaN and infinities fail isfinite first.
  if (!std::isfinite(_k) || std::fabs(_k - std::trunc(_k)) >= 0.001f) {
    throw std::invalid_argument(text.str() + " is not a whole number");
  }
  // The timers take the factor as a 32-bit whole number (2^31 itself rounds onto its float).
  if (std::fabs(_k) > 2147483648.0f) throw std::invalid_argument(text.str() + " is past the 32-bit whole numbers");
  return _k;
}

// Plain timers have nothing to check, so every one passes.
void RequireCopyable(const core::CTimer*) {}

void RequireCopyable(const core::CGroupTimer* _group) {
  if (!_group) return;
  if (!_group->GetId().empty()) {
    throw std::invalid_argument(std::string("the group timer '") + _group->GetId().c_str() +
                                "' has a name and cannot be copied");
  }
  // Each nested group is checked the same way, so a name anywhere below refuses the whole group.
  for (const core::CGroupTimer* child : _group->GetChildGroups()) RequireCopyable(child);
}

}  // namespace vq::lua

// High-resolution monotonic time for the engine's time source and the frame pacing.
#pragma once
#include "vq/misc/Types.h"

namespace vq::misc::sys {

// Milliseconds, with fractions, since an arbitrary start; never goes back.
double GetMonotonicMs();
// The same clock in nanoseconds, for deadlines.
u64 GetMonotonicNs();
// Sleeps until the clock reads _deadlineNs; returns at once when it has passed. Deadlines on
// the clock itself do not drift by the time each wake-up takes, as relative sleeps do.
void SleepUntilMonotonicNs(u64 _deadlineNs);

}  // namespace vq::misc::sys

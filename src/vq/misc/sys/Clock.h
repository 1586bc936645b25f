// Millisecond clock of the engine: the Windows tick count, taken from the monotonic clock.
#pragma once
#include "vq/misc/Types.h"

namespace vq::misc::sys {

// Milliseconds since an arbitrary start; wraps after about 49.7 days like the Windows counter.
u32 GetTickCount();

}  // namespace vq::misc::sys

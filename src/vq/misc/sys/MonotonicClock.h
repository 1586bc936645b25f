// High-resolution monotonic time for the engine's time source.
#pragma once

namespace vq::misc::sys {

// Milliseconds, with fractions, since an arbitrary start; never goes back.
double GetMonotonicMs();

}  // namespace vq::misc::sys

#include "vq/misc/sys/MonotonicClock.h"

#include <time.h>

namespace vq::misc::sys {

double GetMonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1.0e6;
}

}  // namespace vq::misc::sys

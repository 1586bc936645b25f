/*
 * Milliseconds from CLOCK_MONOTONIC; the cast to u32 keeps only the low 32 bits.
 */
#include "vq/misc/sys/Clock.h"

#include <time.h>

namespace vq::misc::sys {

u32 GetTickCount() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  const u64 ms = static_cast<u64>(ts.tv_sec) * 1000u + static_cast<u64>(ts.tv_nsec) / 1000000u;
  return static_cast<u32>(ms);
}

}  // namespace vq::misc::sys

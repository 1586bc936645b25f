/*
 * Reads CLOCK_MONOTONIC as milliseconds or nanoseconds and sleeps until an absolute time on that
 * same clock. A deadline built from GetMonotonicNs can therefore be passed straight to
 * SleepUntilMonotonicNs.
 */
#include "vq/misc/sys/MonotonicClock.h"

#include <time.h>

#include <cerrno>

namespace vq::misc::sys {

namespace {
constexpr u64 kNsPerSecond = 1000000000ull;
}  // namespace

double GetMonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1.0e6;
}

u64 GetMonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<u64>(ts.tv_sec) * kNsPerSecond + static_cast<u64>(ts.tv_nsec);
}

void SleepUntilMonotonicNs(u64 _deadlineNs) {
  timespec deadline{};
  // The deadline is split into seconds and nanoseconds. For example, 2500000000 ns becomes 2 s and
  // 500000000 ns.
  deadline.tv_sec = static_cast<time_t>(_deadlineNs / kNsPerSecond);
  deadline.tv_nsec = static_cast<long>(_deadlineNs % kNsPerSecond);
  // A signal handled meanwhile interrupts the sleep; the deadline itself stays put.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
  }
}

}  // namespace vq::misc::sys

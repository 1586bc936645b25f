#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "vq/core/FrameTimer.h"
#include "vq/misc/sys/Thread.h"

using vq::core::CFrameTimer;
using Clock = std::chrono::steady_clock;

namespace {

// True when Wait returns within two seconds: a Wait that must not block would hang instead.
bool WaitReturnsPromptly(CFrameTimer& _timer) {
  auto done = std::async(std::launch::async, [&_timer] { _timer.Wait(); });
  return done.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
}

double MsSince(Clock::time_point _start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - _start).count();
}

TEST(FrameTimer, PeriodTable) {
  struct Case {
    unsigned fps;
    vq::u32 period;
  } cases[] = {{50, 20}, {3, 333}, {1000, 1}, {2000, 0}, {0, 0}};
  for (const auto& c : cases) {
    CFrameTimer timer;
    timer.Start(c.fps);
    EXPECT_EQ(timer.GetPeriod(), c.period) << c.fps;
    EXPECT_EQ(timer.IsRunning(), c.period != 0) << c.fps;
  }
}

TEST(FrameTimer, WaitReturnsAtOnceWhenNotPacing) {
  EXPECT_TRUE(WaitReturnsPromptly(vq::core::g_FrameTimer));  // before anything started it
  CFrameTimer timer;
  EXPECT_TRUE(WaitReturnsPromptly(timer));
  timer.Start(50);
  timer.Stop();
  timer.Stop();
  EXPECT_FALSE(timer.IsRunning());
  EXPECT_TRUE(WaitReturnsPromptly(timer));
  // A rate too high for a whole-millisecond period stops a running timer; nothing waits forever.
  timer.Start(50);
  timer.Start(2000);
  EXPECT_FALSE(timer.IsRunning());
  EXPECT_TRUE(WaitReturnsPromptly(timer));
}

TEST(FrameTimer, NewRateKeepsTheThread) {
  CFrameTimer timer;
  timer.Start(50);
  const auto thread = timer.GetThreadId();
  timer.Start(30);
  EXPECT_EQ(timer.GetPeriod(), 33u);
  EXPECT_EQ(timer.GetThreadId(), thread);
  timer.Stop();
  timer.Start(100);  // can start again after a stop
  EXPECT_TRUE(timer.IsRunning());
  EXPECT_TRUE(WaitReturnsPromptly(timer));
}

TEST(FrameTimer, WakeUpsStayOnTheGridOfPeriodsAndSkipMissedTicks) {
  constexpr vq::u64 ms = 1000000;
  vq::core::CPacingDeadlines deadlines(1000 * ms);
  struct Step {
    vq::u64 periodMs, nowMs, deadlineMs;
  } steps[] = {
      {20, 1000, 1020}, {20, 1021, 1040}, {20, 1041, 1060},  // each wake-up 1 ms late: no drift
      {20, 1095, 1100},  // woken 35 ms late for 1060: 1080 has passed and is skipped
      {20, 1120, 1140},  // woken a whole period late: the tick due now is skipped too
      {33, 1141, 1173},  // a new rate counts from the last deadline
  };
  for (const Step& s : steps)
    EXPECT_EQ(deadlines.Next(s.periodMs * ms, s.nowMs * ms), s.deadlineMs * ms) << s.nowMs;
}

// Sleeps never end early, so these lower bounds hold on any machine: of N waits from any moment,
// at most one consumes a stored wake-up, and the others need fresh ones a period apart
// (the first of which may come at once), so they take at least (N - 2) periods.
TEST(FrameTimer, FramesAreSpacedByThePeriodAndAStallStoresOneWakeUp) {
  CFrameTimer timer;
  timer.Start(50);
  timer.Wait();
  auto start = Clock::now();
  for (int i = 0; i < 5; ++i) timer.Wait();
  EXPECT_GE(MsSince(start), 3 * 20 - 1);

  vq::misc::sys::Sleep(100);  // a slow frame: several periods pass
  start = Clock::now();
  for (int i = 0; i < 5; ++i) timer.Wait();
  // A burst of the periods missed during the stall would return all five at once.
  EXPECT_GE(MsSince(start), 3 * 20 - 1);
}

}  // namespace

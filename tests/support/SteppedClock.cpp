/*
 * Drives the time manager's clock and the audio manager's tick source from one shared millisecond
 * counter that moves only when a test advances it. Construction installs both sources and
 * destruction removes them, with only one clock installed at a time.
 */
#include "support/SteppedClock.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "vq/core/AudioManager.h"
#include "vq/core/TimeManager.h"

namespace k47test {

namespace {

double g_SteppedMs = 0.0;
bool g_Installed = false;

// Audio ticks are the counter truncated to whole milliseconds: 1000.7 gives 1000.
vq::u32 SteppedTicks() { return static_cast<vq::u32>(static_cast<vq::s64>(g_SteppedMs)); }

}  // namespace

CSteppedClock::CSteppedClock() {
  EXPECT_FALSE(g_Installed) << "only one stepped clock at a time";
  g_Installed = true;
  // Any start will do: the time manager carries its real time over without a jump.
  g_SteppedMs = 1000.0;
  vq::core::CTimeManager::Instance()->SetClock([] { return g_SteppedMs; });
  vq::core::CAudioManager::SetTickSource(&SteppedTicks);
}

CSteppedClock::~CSteppedClock() {
  vq::core::CAudioManager::SetTickSource(nullptr);
  vq::core::CTimeManager::Instance()->SetClock(nullptr);
  g_Installed = false;
}

void CSteppedClock::Advance(double _ms) { g_SteppedMs += _ms; }

// Moves time first and then ticks, so the tick sees the new time; Advance alone moves time without
// a tick.
void CSteppedClock::Frame(double _ms) {
  Advance(_ms);
  vq::core::CTimeManager::Instance()->Tick();
}

void CSteppedClock::Frames(double _ms, double _step) {
  // Splits _ms into _step slices with a shorter last one: 25 by 10 ticks at 10, 10 and 5.
  for (double done = 0.0; done < _ms;) {
    const double step = std::min(_step, _ms - done);
    Frame(step);
    done += step;
  }
}

double CSteppedClock::Now() const { return g_SteppedMs; }

}  // namespace k47test

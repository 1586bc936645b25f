#include <benchmark/benchmark.h>

#include "vq/core/TimeManager.h"

namespace {

// One tick of a tree of 1,000 timers: 10 groups of 10 subgroups, 10 timers in each subgroup.
void BM_TickThousandTimers(benchmark::State& _state) {
  double now = 1000.0;
  vq::core::CTimeManager manager([&now] { return now; });
  for (int g = 0; g < 10; ++g) {
    vq::core::CGroupTimer* group = manager.AttachGroupTimer("", nullptr);
    for (int s = 0; s < 10; ++s) {
      vq::core::CGroupTimer* sub = group->AttachGroupTimer("");
      for (int t = 0; t < 10; ++t) sub->AttachTimer();
    }
  }
  for (auto _ : _state) {
    now += 16.0;
    manager.Tick();
  }
}
BENCHMARK(BM_TickThousandTimers);

}  // namespace

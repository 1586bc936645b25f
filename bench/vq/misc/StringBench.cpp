#include <benchmark/benchmark.h>

#include "vq/misc/InternedString.h"
#include "vq/misc/String.h"

namespace {

// Equal sizes and hashes: the characters decide (the worst case of an equality test).
void BM_EqualsSameHash(benchmark::State& _state) {
  const vq::StringA88 a("textures/scene_01/background_layer"), b("textures/scene_01/background_layer");
  for (auto _ : _state) benchmark::DoNotOptimize(a == b);
}
BENCHMARK(BM_EqualsSameHash);

// Equal sizes, different cached hashes: answered without touching the characters.
void BM_EqualsDifferentHash(benchmark::State& _state) {
  const vq::StringA88 a("textures/scene_01/background_layer"), b("textures/scene_02/background_layer");
  for (auto _ : _state) benchmark::DoNotOptimize(a == b);
}
BENCHMARK(BM_EqualsDifferentHash);

// Looking up a name that is already pooled, among 1,000 others.
void BM_InternExisting(benchmark::State& _state) {
  for (int i = 0; i < 1000; ++i)
    vq::misc::InternedString::Intern(vq::StringA88(("widget_id_" + std::to_string(i)).c_str()));
  const vq::StringA88 name("widget_id_500");
  for (auto _ : _state) benchmark::DoNotOptimize(vq::misc::InternedString(name).Get());
}
BENCHMARK(BM_InternExisting);

}  // namespace

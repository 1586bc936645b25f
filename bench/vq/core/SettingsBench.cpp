// Attribute look-up in a settings group: a binary search over interned names.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "vq/core/Settings.h"

namespace {

// GetValue with a key interned once, as callers that keep their keys do, and with a literal,
// which interns the key on every call.
void SettingsGetValue(benchmark::State& _state) {
  vq::core::CSettingsGroup group("widget");
  std::vector<vq::core::CSettingsKey> keys;
  for (int i = 0; i < 20; ++i) {
    const std::string name = "attribute_" + std::to_string(i);
    group.AddValue(name, "value " + std::to_string(i));
    keys.emplace_back(name);
  }
  std::size_t i = 0;
  for (auto _ : _state) {
    benchmark::DoNotOptimize(group.GetValue(keys[i++ % keys.size()]).size());
  }
}
BENCHMARK(SettingsGetValue);

void SettingsGetValueByLiteral(benchmark::State& _state) {
  vq::core::CSettingsGroup group("widget");
  for (int i = 0; i < 20; ++i) group.AddValue("attribute_" + std::to_string(i), "value");
  for (auto _ : _state) {
    benchmark::DoNotOptimize(group.GetValue("attribute_13").size());
  }
}
BENCHMARK(SettingsGetValueByLiteral);

}  // namespace

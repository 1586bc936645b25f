// Attribute look-up in a settings group (a binary search over interned names), and
// loading: one element with 100,000 attributes against 100,000 elements with one each
// (goal: within 3x; the same names and values, only grouped differently).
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

constexpr int LoadedAttributes = 100000;

// Attribute i is named a<k> with k a fixed shuffle of i, so the names come in no order.
std::string AttributeText(int _i) {
  const int k = int((long long)_i * 7919 % LoadedAttributes);
  return "a" + std::to_string(k) + "=\"value " + std::to_string(k) + "\"";
}

const std::string& OneElementXml() {
  static const std::string xml = [] {
    std::string s = "<?xml version=\"1.0\"?>\n<root><item";
    for (int i = 0; i < LoadedAttributes; ++i) s += " " + AttributeText(i);
    return s + "/></root>\n";
  }();
  return xml;
}

const std::string& ManyElementsXml() {
  static const std::string xml = [] {
    std::string s = "<?xml version=\"1.0\"?>\n<root>";
    for (int i = 0; i < LoadedAttributes; ++i) s += "<item " + AttributeText(i) + "/>";
    return s + "</root>\n";
  }();
  return xml;
}

void Load(benchmark::State& _state, const std::string& _xml, vq::u32 _expectedChildren) {
  for (auto _ : _state) {
    vq::core::CSettingsGroup group("load");
    if (!vq::core::CSettings::ParseXml(group, _xml.data(), _xml.size())) _state.SkipWithError("not parsed");
    if (group.GetChild("root").EnumChildren() != _expectedChildren) _state.SkipWithError("wrong tree");
  }
}

void SettingsLoadOneElementWith100kAttributes(benchmark::State& _state) { Load(_state, OneElementXml(), 1); }
BENCHMARK(SettingsLoadOneElementWith100kAttributes)->Unit(benchmark::kMillisecond);

void SettingsLoad100kElementsWithOneAttribute(benchmark::State& _state) {
  Load(_state, ManyElementsXml(), LoadedAttributes);
}
BENCHMARK(SettingsLoad100kElementsWithOneAttribute)->Unit(benchmark::kMillisecond);

}  // namespace

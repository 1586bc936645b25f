/*
 * Keeps rolling 32-frame histories of fill-rate and source-pixel amounts, both as totals and by
 * name. BeginFrame shifts every history by one slot. The Add calls accumulate count times value
 * into slot 0 of the total and of the named history. The averages and the dump read all 32 slots.
 * The single instance lives in a function-local static reached through Instance.
 */
#include "vq/graphics/RenderStatistics.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <utility>
#include <vector>

#include "vq/misc/Format.h"

namespace vq::graphics {
namespace {

// Set by the holder's destructor at exit. Instance tests it before touching the static, so a call
// made during later static destruction throws instead of using a destroyed object.
bool g_StatisticsDestroyed = false;

struct StatisticsHolder {
  CRenderStatistics instance;
  ~StatisticsHolder() { g_StatisticsDestroyed = true; }
};

// Moves slots 0..30 to 1..31, which drops the oldest frame, then zeroes slot 0 for the frame now
// starting.
void Roll(CRenderStatistics::History& _history) {
  std::move_backward(_history.Frames, _history.Frames + CRenderStatistics::HistoryFrames - 1,
                     _history.Frames + CRenderStatistics::HistoryFrames);
  _history.Frames[0] = 0;
}

// Divides by all 32 slots, counting the current partial frame and any frames before data arrived.
// For example, 320 added in a single frame averages to 10.
float Average(const CRenderStatistics::History& _history) {
  float sum = 0;
  for (float value : _history.Frames) sum += value;
  return sum / CRenderStatistics::HistoryFrames;
}

void WriteSorted(std::FILE* _file, const std::map<std::string, CRenderStatistics::History>& _map) {
  std::vector<std::pair<float, std::string>> rows;
  for (const auto& entry : _map) rows.emplace_back(Average(entry.second), entry.first);
  std::stable_sort(rows.begin(), rows.end(),
                   [](const auto& _a, const auto& _b) { return _a.first < _b.first; });
  for (const auto& row : rows) std::fputs(misc::Format("%30s - %.0f\n", row.second, row.first).c_str(), _file);
}

}  // namespace

CRenderStatistics& CRenderStatistics::Instance() {
  if (g_StatisticsDestroyed) throw std::logic_error("Dead Reference Detected");
  static StatisticsHolder holder;
  return holder.instance;
}

void CRenderStatistics::BeginFrame() {
  Roll(m_FillRate);
  Roll(m_SourcePixels);
  for (auto& entry : m_FillRateByName) Roll(entry.second);
  for (auto& entry : m_SourcePixelsByName) Roll(entry.second);
}

void CRenderStatistics::AddFillRate(const std::string& _name, float _value, u32 _count) {
  m_FillRate.Frames[0] += _count * _value;
  m_FillRateByName[_name].Frames[0] += _count * _value;
}

void CRenderStatistics::AddSourcePixels(const std::string& _name, float _value, u32 _count) {
  m_SourcePixels.Frames[0] += _count * _value;
  m_SourcePixelsByName[_name].Frames[0] += _count * _value;
}

float CRenderStatistics::GetAverageFillRate() const { return Average(m_FillRate); }
float CRenderStatistics::GetAverageSourcePixels() const { return Average(m_SourcePixels); }

bool CRenderStatistics::DumpParticlesWorkload(const std::string& _path) const {
  std::FILE* file = std::fopen(_path.c_str(), "w");
  if (!file) return false;
  std::fputs("==== Fillrate statistics ===\n", file);
  WriteSorted(file, m_FillRateByName);
  std::fputs("\n==== Source pixels usage statistics ===\n", file);
  WriteSorted(file, m_SourcePixelsByName);
  std::fclose(file);
  return true;
}

}  // namespace vq::graphics

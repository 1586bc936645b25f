// Per-frame fill-rate and source-pixel counters of the particle systems over the last 32
// frames, by name.
#pragma once
#include <map>
#include <string>

#include "vq/misc/Types.h"

namespace vq::graphics {

class CRenderStatistics {
 public:
  static constexpr u32 HistoryFrames = 32;
  struct History {
    float Frames[HistoryFrames] = {};
  };

  // Throws std::logic_error("Dead Reference Detected") once destroyed at exit.
  static CRenderStatistics& Instance();

  void BeginFrame();
  void EndFrame() {}
  void AddFillRate(const std::string& _name, float _value, u32 _count);
  void AddSourcePixels(const std::string& _name, float _value, u32 _count);
  float GetAverageFillRate() const;
  float GetAverageSourcePixels() const;
  // Writes the averages by name, sorted, to the file; false when it cannot be written.
  bool DumpParticlesWorkload(const std::string& _path) const;

 private:
  History m_FillRate;
  History m_SourcePixels;
  std::map<std::string, History> m_FillRateByName;
  std::map<std::string, History> m_SourcePixelsByName;
};

}  // namespace vq::graphics

// Notices changes of watched script files by their write time, polled from the main thread
// at most once per interval. Stands in for the engine's file watcher for scripts.
#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "vq/misc/Types.h"

namespace vq::lua {

class CScriptWatcher {
 public:
  static constexpr u32 DEFAULT_INTERVAL_MS = 1000;

  explicit CScriptWatcher(u32 _intervalMs = DEFAULT_INTERVAL_MS) : m_IntervalMs(_intervalMs) {}
  void WatchFile(const std::string& _path);
  // Files whose write time changed since they were last reported, in path order; polls only
  // when the interval has passed since the last poll (at _now, milliseconds).
  std::vector<std::string> TakeChangedFiles(u32 _now);
  void SetInterval(u32 _intervalMs) { m_IntervalMs = _intervalMs; }

 private:
  struct Entry {
    std::filesystem::file_time_type time;
    bool exists = false;
  };
  static Entry Stat(const std::string& _path);

  std::map<std::string, Entry> m_Files;
  u32 m_IntervalMs;
  u32 m_LastPoll = 0;
  bool m_Polled = false;
};

}  // namespace vq::lua

// Script file watching (see ScriptWatcher.h).
#include "vq/lua/ScriptWatcher.h"

#include <algorithm>
#include <system_error>

namespace vq::lua {

CScriptWatcher::Entry CScriptWatcher::Stat(const std::string& _path) {
  std::string path = _path;
  // Backslashes become slashes before the lookup; any error, a missing file included, reads as not
  // existing with a default time.
  std::replace(path.begin(), path.end(), '\\', '/');
  std::error_code error;
  Entry entry;
  entry.time = std::filesystem::last_write_time(path, error);
  entry.exists = !error;
  return entry;
}

void CScriptWatcher::WatchFile(const std::string& _path) {
  if (m_Files.count(_path)) return;
  m_Files[_path] = Stat(_path);
}

std::vector<std::string> CScriptWatcher::TakeChangedFiles(u32 _now) {
  std::vector<std::string> changed;
  // The first call always polls; the signed difference survives the counter wrapping, e.g. a last
  // poll at 4294967000 and now at 200 give 496.
  if (m_Polled && s32(_now - m_LastPoll) < s32(m_IntervalMs)) return changed;
  m_Polled = true;
  m_LastPoll = _now;
  for (auto& file : m_Files) {
    const Entry now = Stat(file.first);
    // A vanished file updates its entry without being reported, so its return is reported.
    if (now.exists != file.second.exists || (now.exists && now.time != file.second.time)) {
      file.second = now;
      if (now.exists) changed.push_back(file.first);
    }
  }
  return changed;
}

}  // namespace vq::lua

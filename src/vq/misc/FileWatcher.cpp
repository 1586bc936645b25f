#include "vq/misc/FileWatcher.h"

#include <chrono>

#include "vq/misc/Utf.h"
#include "vq/misc/sys/Clock.h"
#include "vq/misc/sys/FileSystem.h"

namespace vq::misc {
namespace {
std::atomic<bool> g_WatchingDisabled{false};
}  // namespace

CFileWatcher::CFileWatcher(bool _threaded, u32 _interval) : m_Threaded(_threaded), m_Interval(_interval) {}

CFileWatcher::~CFileWatcher() { ClearWatches(true); }

void CFileWatcher::SetDisabled(bool _disabled) { g_WatchingDisabled = _disabled; }

bool CFileWatcher::WatchFile(const std::u16string& _path, bool _changed) {
  if (g_WatchingDisabled) return false;
  for (const auto& watch : m_Watches) {
    if (watch->path == _path) return true;
  }
  m_Watches.push_back(std::make_unique<Watch>());
  Watch* watch = m_Watches.back().get();
  watch->path = _path;
  watch->systemPath = Utf16ToUtf8(_path);
  watch->changed = _changed;
  if (m_Threaded) {
    watch->running = true;
    watch->thread = std::thread(Run, watch);
    return true;
  }
  watch->examined = sys::GetFileStamp(watch->systemPath, watch->stamp);
  watch->lastCheck = sys::GetTickCount();
  return watch->examined;
}

void CFileWatcher::Run(Watch* _watch) {
  sys::FileStamp known;
  if (sys::GetFileStamp(_watch->systemPath, known)) {
    std::unique_lock<std::mutex> lock(_watch->lock);
    while (!_watch->wake.wait_for(lock, std::chrono::milliseconds(ThreadIntervalMs),
                                  [_watch] { return _watch->stop.load(); })) {
      sys::FileStamp now;
      // A file that is briefly missing (an editor between delete and rename) is not a
      // change yet; its return with another identity is.
      if (sys::GetFileStamp(_watch->systemPath, now) && now != known) {
        known = now;
        _watch->changed = true;
        sys::ForgetFolderListings();
      }
    }
  }
  _watch->running = false;
}

void CFileWatcher::Poll() {
  const u32 now = sys::GetTickCount();
  for (const auto& watch : m_Watches) {
    if (!watch->examined || now - watch->lastCheck < m_Interval) continue;
    watch->lastCheck = now;
    sys::FileStamp stamp;
    if (sys::GetFileStamp(watch->systemPath, stamp) && stamp != watch->stamp) {
      watch->stamp = stamp;
      watch->changed = true;
      sys::ForgetFolderListings();
    }
  }
}

bool CFileWatcher::IsFilesChanged() {
  if (!m_Threaded) Poll();
  for (const auto& watch : m_Watches) {
    if (watch->changed) return true;
  }
  return false;
}

std::vector<std::u16string> CFileWatcher::GetChangedFiles() const {
  std::vector<std::u16string> files;
  for (const auto& watch : m_Watches) {
    if (watch->changed) files.push_back(watch->path);
  }
  return files;
}

void CFileWatcher::ResetChanges() {
  for (const auto& watch : m_Watches) watch->changed = false;
}

void CFileWatcher::ClearWatches(bool _force) {
  for (const auto& watch : m_Watches) {
    {
      std::lock_guard<std::mutex> lock(watch->lock);
      watch->stop = true;
    }
    watch->wake.notify_all();
  }
  if (!_force && m_Threaded) return;
  for (const auto& watch : m_Watches) {
    if (watch->thread.joinable()) watch->thread.join();
  }
  m_Watches.clear();
}

}  // namespace vq::misc

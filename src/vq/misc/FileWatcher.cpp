/*
 * Each watch holds a file's path, its last stamp and a count of changes. In threaded mode its own
 * thread waits an interval (or passes a test gate) and then looks; in polling mode Poll looks at
 * each examined file once its interval has passed. A look that finds a new stamp raises the count;
 * HandOut notes the count it reported and ResetChanges clears up to that note, so counts raised
 * later stay pending.
 */
#include "vq/misc/FileWatcher.h"

#include <chrono>

#include "vq/misc/Utf.h"
#include "vq/misc/sys/Clock.h"
#include "vq/misc/sys/FileSystem.h"

namespace vq::misc {
namespace {
std::atomic<bool> g_WatchingDisabled{false};
std::atomic<CFileWatcher::ThreadGate> g_ThreadGate{nullptr};
std::atomic<CFileWatcher::ResetWitness> g_ResetWitness{nullptr};
}  // namespace

CFileWatcher::CFileWatcher(bool _threaded, u32 _interval) : m_Threaded(_threaded), m_Interval(_interval) {}

CFileWatcher::~CFileWatcher() { ClearWatches(true); }

void CFileWatcher::SetDisabled(bool _disabled) { g_WatchingDisabled = _disabled; }

void CFileWatcher::SetThreadGate(ThreadGate _gate) { g_ThreadGate = _gate; }

void CFileWatcher::SetResetWitness(ResetWitness _witness) { g_ResetWitness = _witness; }

bool CFileWatcher::WatchFile(const std::u16string& _path, bool _changed) {
  if (g_WatchingDisabled) return false;
  for (const auto& watch : m_Watches) {
    if (watch->path == _path) return true;
  }
  m_Watches.push_back(std::make_unique<Watch>());
  Watch* watch = m_Watches.back().get();
  watch->path = _path;
  watch->systemPath = Utf16ToUtf8(_path);
  // Starting the count at 1 makes the first check report this file.
  watch->changes = _changed ? 1 : 0;
  // The version known from here on is the one there now, not the one the thread would find
  // when it first runs: a save right after this call is a change.
  watch->examined = sys::GetFileStamp(watch->systemPath, watch->stamp);
  if (m_Threaded) {
    if (watch->examined) {
      watch->running = true;
      watch->thread = std::thread(Run, watch);
    }
    return true;
  }
  // The first look from Poll then waits a full interval.
  watch->lastCheck = sys::GetTickCount();
  return watch->examined;
}

void CFileWatcher::Run(Watch* _watch) {
  while (AwaitNextLook(_watch)) Look(_watch);
  _watch->running = false;
}

void CFileWatcher::Look(Watch* _watch) {
  sys::FileStamp now;
  // A file that is briefly missing (an editor between delete and rename) is not a change yet;
  // its return with another identity is.
  if (sys::GetFileStamp(_watch->systemPath, now) && now != _watch->stamp) {
    _watch->stamp = now;
    ++_watch->changes;
    sys::ForgetFolderListings();
  }
}

bool CFileWatcher::AwaitNextLook(Watch* _watch) {
  if (const ThreadGate gate = g_ThreadGate) return gate(_watch->systemPath) && !_watch->stop;
  std::unique_lock<std::mutex> lock(_watch->lock);
  // The predicate returns the stop flag, so a stop yields true and ends Run, while a timeout
  // yields false and leads to another look.
  return !_watch->wake.wait_for(lock, std::chrono::milliseconds(ThreadIntervalMs),
                                [_watch] { return _watch->stop.load(); });
}

void CFileWatcher::Poll() {
  const u32 now = sys::GetTickCount();
  for (const auto& watch : m_Watches) {
    // Unsigned subtraction survives the tick count wrapping: now 5 after a lastCheck of 0xFFFFFFFB
    // gives 10.
    if (!watch->examined || now - watch->lastCheck < m_Interval) continue;
    watch->lastCheck = now;
    Look(watch.get());
  }
}

bool CFileWatcher::HandOut(Watch& _watch) {
  // Read once, so the compared and the noted value agree even if the thread raises the count in
  // between.
  const u64 changes = _watch.changes;
  if (changes == _watch.cleared) return false;
  _watch.handedOut = changes;
  return true;
}

bool CFileWatcher::IsFilesChanged() {
  if (!m_Threaded) Poll();
  bool changed = false;
  // HandOut is called first so every watch gets noted, not only those up to the first change.
  for (const auto& watch : m_Watches) changed = HandOut(*watch) || changed;
  return changed;
}

std::vector<std::u16string> CFileWatcher::GetChangedFiles() const {
  std::vector<std::u16string> files;
  for (const auto& watch : m_Watches) {
    // The list holds const pointers, but the Watch they point to is not const, so this const call
    // can still note handedOut.
    if (HandOut(*watch)) files.push_back(watch->path);
  }
  return files;
}

void CFileWatcher::ResetChanges() {
  if (const ResetWitness witness = g_ResetWitness) witness();
  // cleared takes handedOut, not changes, so counts raised after the last hand-out stay pending.
  for (const auto& watch : m_Watches) watch->cleared = watch->handedOut;
}

void CFileWatcher::ClearWatches(bool _force) {
  for (const auto& watch : m_Watches) {
    {
      // Setting stop under the lock keeps a thread that sits between its predicate check and its
      // wait from missing the notify.
      std::lock_guard<std::mutex> lock(watch->lock);
      watch->stop = true;
    }
    watch->wake.notify_all();
  }
  // Without _force in threaded mode the threads are only asked to stop, and the entries stay alive
  // for them; the destructor forces.
  if (!_force && m_Threaded) return;
  for (const auto& watch : m_Watches) {
    if (watch->thread.joinable()) watch->thread.join();
  }
  m_Watches.clear();
}

}  // namespace vq::misc

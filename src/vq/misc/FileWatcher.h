// Watches files for changes so scripts and property files reload while the game runs. In the
// threaded mode (the one the engine uses) each file has a thread that looks at it once a
// second; the main thread asks once a frame and resets what it has reloaded. A reset clears
// only the changes handed out before it: a save that lands while the owner reloads (a reload
// can wait on a modal box for minutes) stays for the next check.
#pragma once
#include <atomic>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "vq/misc/Types.h"
#include "vq/misc/WeakLink.h"
#include "vq/misc/sys/FileStamp.h"

namespace vq::misc {

class CFileWatcher {
 public:
  static constexpr u32 ThreadIntervalMs = 1000;

  CFileWatcher(bool _threaded, u32 _interval);
  ~CFileWatcher();
  CFileWatcher(const CFileWatcher&) = delete;
  CFileWatcher& operator=(const CFileWatcher&) = delete;

  // False while watching is disabled, or (polling mode only) when the file cannot be
  // examined. A path already watched is accepted once more without a second entry; a
  // missing file is accepted in the threaded mode and never reports a change.
  bool WatchFile(const std::u16string& _path, bool _changed = false);
  // Both hand out what they report: a later ResetChanges clears those changes, not the ones
  // that came after.
  bool IsFilesChanged();
  std::vector<std::u16string> GetChangedFiles() const;
  void ResetChanges();
  // Stops every watch; with _force (or in the polling mode) waits for the threads and
  // removes the entries.
  void ClearWatches(bool _force);
  std::size_t GetWatchCount() const { return m_Watches.size(); }

  static void SetDisabled(bool _disabled);

  // A host drops its watcher with itself; scripts watch it.
  const misc::CLifeToken& GetLifeToken() const { return m_Life; }

  // Tests drive the watch threads through a gate: while one is set, a thread passes it (with
  // its file's path) in place of each interval's wait (the first one at its start, before it
  // looks at its file) and ends when it answers false. Null puts the interval back.
  using ThreadGate = bool (*)(const std::string& _path);
  static void SetThreadGate(ThreadGate _gate);
  // Tests land a save at the last moment of an owner's reload: the witness runs as
  // ResetChanges begins, on the owner's thread. Null takes it away.
  using ResetWitness = void (*)();
  static void SetResetWitness(ResetWitness _witness);

 private:
  struct Watch {
    std::u16string path;
    std::string systemPath;
    std::atomic<bool> running{false};
    std::atomic<bool> stop{false};
    // Changes seen, counted by the side that looks; 64 bits never come round at one a second.
    std::atomic<u64> changes{0};
    // The owner's side: the count last handed out (bookkeeping, so a const look may note it),
    // and the count the last reset cleared.
    u64 handedOut = 0;
    u64 cleared = 0;
    bool examined = false;
    sys::FileStamp stamp;  // the last version seen; the watch thread's own once it runs
    u32 lastCheck = 0;
    std::mutex lock;  // only for the stop wake-up
    std::condition_variable wake;
    std::thread thread;
  };

  static void Run(Watch* _watch);
  static bool AwaitNextLook(Watch* _watch);
  static void Look(Watch* _watch);
  // True when the watch holds a change not yet cleared; notes it as handed out.
  static bool HandOut(Watch& _watch);
  void Poll();

  // A list, so an entry never moves while its thread runs.
  std::list<std::unique_ptr<Watch>> m_Watches;
  bool m_Threaded;
  u32 m_Interval;
  misc::CLifeToken m_Life;
};

}  // namespace vq::misc

// Holds the file watcher's threads at their gate and lets them on one look at a time, so a
// test sees a change noted without sleeping; and lands a save at the moment an owner resets
// the changes it reloaded. The state is the process's, as the gate is; a test declares its
// hold after its watcher, so that the hold lets the threads end before the watcher waits for
// them.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "vq/misc/FileWatcher.h"

namespace k47test {

// The looks of the watch threads (all of them, or those of one file) at the gate.
struct CWatchGateCounts {
  int arrivals = 0;
  int passes = 0;  // granted, not yet taken
  int passed = 0;
};

class CHeldWatchThreads {
 public:
  CHeldWatchThreads() {
    std::lock_guard<std::mutex> lock(s_Lock);
    s_Any = {};
    s_Files.clear();
    s_Closed = false;
    s_AtReset = nullptr;
    vq::misc::CFileWatcher::SetThreadGate(&Pass);
    vq::misc::CFileWatcher::SetResetWitness(&Witness);
  }
  ~CHeldWatchThreads() {
    vq::misc::CFileWatcher::SetResetWitness(nullptr);
    {
      std::lock_guard<std::mutex> lock(s_Lock);
      s_Closed = true;
      s_AtReset = nullptr;
    }
    s_Changed.notify_all();
    vq::misc::CFileWatcher::SetThreadGate(nullptr);
  }
  CHeldWatchThreads(const CHeldWatchThreads&) = delete;
  CHeldWatchThreads& operator=(const CHeldWatchThreads&) = delete;

  // Waits for a thread at the gate (the one watching _path, as the watcher was given it, when
  // one is named), lets it look once, and waits until it is back.
  ::testing::AssertionResult Step(const std::string& _path = "") {
    std::unique_lock<std::mutex> lock(s_Lock);
    CWatchGateCounts& counts = _path.empty() ? s_Any : s_Files[_path];
    if (!s_Changed.wait_for(lock, kPatience, [&counts] { return counts.arrivals > counts.passed; }))
      return ::testing::AssertionFailure() << "the watch thread of \"" << _path << "\" never reached its gate";
    const int arrivals = counts.arrivals;
    ++counts.passes;
    s_Changed.notify_all();
    if (!s_Changed.wait_for(lock, kPatience, [&counts, arrivals] { return counts.arrivals > arrivals; }))
      return ::testing::AssertionFailure() << "the watch thread of \"" << _path << "\" did not come back after its look";
    return ::testing::AssertionSuccess();
  }

  // The next ResetChanges of any watcher first runs _save, on the owner's thread: a save that
  // lands after the owner reloaded what it was handed, before it clears the changes.
  void AtNextReset(std::function<void()> _save) {
    std::lock_guard<std::mutex> lock(s_Lock);
    s_AtReset = std::move(_save);
  }

 private:
  static constexpr std::chrono::seconds kPatience{20};

  static bool Pass(const std::string& _path) {
    std::unique_lock<std::mutex> lock(s_Lock);
    CWatchGateCounts& file = s_Files[_path];
    ++s_Any.arrivals;
    ++file.arrivals;
    s_Changed.notify_all();
    s_Changed.wait(lock, [&file] { return s_Closed || file.passes > 0 || s_Any.passes > 0; });
    if (s_Closed) return false;
    --(file.passes > 0 ? file.passes : s_Any.passes);
    ++s_Any.passed;
    ++file.passed;
    return true;
  }

  static void Witness() {
    std::function<void()> save;
    {
      std::lock_guard<std::mutex> lock(s_Lock);
      save.swap(s_AtReset);
    }
    if (save) save();
  }

  static inline std::mutex s_Lock;
  static inline std::condition_variable s_Changed;
  static inline CWatchGateCounts s_Any;
  static inline std::map<std::string, CWatchGateCounts> s_Files;
  static inline bool s_Closed = false;
  static inline std::function<void()> s_AtReset;
};

}  // namespace k47test

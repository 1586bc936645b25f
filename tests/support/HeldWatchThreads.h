// Holds the file watcher's threads at their gate and lets them on one look at a time, so a
// test sees a change noted without sleeping. The state is the process's, as the gate is; a
// test declares its hold after its watcher, so that the hold lets the threads end before the
// watcher waits for them.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "vq/misc/FileWatcher.h"

namespace k47test {

class CHeldWatchThreads {
 public:
  CHeldWatchThreads() {
    std::lock_guard<std::mutex> lock(s_Lock);
    s_Arrivals = 0;
    s_Passes = 0;
    s_Passed = 0;
    s_Closed = false;
    vq::misc::CFileWatcher::SetThreadGate(&Pass);
  }
  ~CHeldWatchThreads() {
    {
      std::lock_guard<std::mutex> lock(s_Lock);
      s_Closed = true;
    }
    s_Changed.notify_all();
    vq::misc::CFileWatcher::SetThreadGate(nullptr);
  }
  CHeldWatchThreads(const CHeldWatchThreads&) = delete;
  CHeldWatchThreads& operator=(const CHeldWatchThreads&) = delete;

  // Waits for the thread at the gate, lets it look once, and waits until it is back.
  ::testing::AssertionResult Step() {
    std::unique_lock<std::mutex> lock(s_Lock);
    if (!s_Changed.wait_for(lock, kPatience, [] { return s_Arrivals > s_Passed; }))
      return ::testing::AssertionFailure() << "the watch thread never reached its gate";
    const int arrivals = s_Arrivals;
    ++s_Passes;
    s_Changed.notify_all();
    if (!s_Changed.wait_for(lock, kPatience, [arrivals] { return s_Arrivals > arrivals; }))
      return ::testing::AssertionFailure() << "the watch thread did not come back after its look";
    return ::testing::AssertionSuccess();
  }

 private:
  static constexpr std::chrono::seconds kPatience{20};

  static bool Pass() {
    std::unique_lock<std::mutex> lock(s_Lock);
    ++s_Arrivals;
    s_Changed.notify_all();
    s_Changed.wait(lock, [] { return s_Closed || s_Passes > 0; });
    if (s_Closed) return false;
    --s_Passes;
    ++s_Passed;
    return true;
  }

  static inline std::mutex s_Lock;
  static inline std::condition_variable s_Changed;
  static inline int s_Arrivals = 0;
  static inline int s_Passes = 0;
  static inline int s_Passed = 0;
  static inline bool s_Closed = false;
};

}  // namespace k47test

// Progress marks of the script fuzzer (each call, each frame) and the thread that ends the
// process when none comes for too long: a hang is a failure, reported with the number of
// the call that hung (the call log's last line).
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace k47fuzz {

// The call being made (0 between calls), and the time of the last mark.
void MarkProgress(std::uint64_t _call);
std::uint64_t CurrentCall();

class CWatchdog {
 public:
  explicit CWatchdog(int _seconds);
  ~CWatchdog();
  CWatchdog(const CWatchdog&) = delete;
  CWatchdog& operator=(const CWatchdog&) = delete;

 private:
  void Watch();

  int m_Seconds;
  bool m_Stopping = false;
  std::mutex m_Mutex;
  std::condition_variable m_Wake;
  std::thread m_Thread;
};

}  // namespace k47fuzz

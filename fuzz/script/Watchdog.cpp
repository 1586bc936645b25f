/*
 * Keeps the script fuzzer's progress marks in two process-wide atomics and runs a thread that
 * checks them once a second. Once the time since the last mark reaches the limit, it prints the
 * pending call number to stderr, or a no-frame message when that number is 0, and aborts the
 * process. The destructor sets the stop flag under the mutex and wakes the thread, so the join
 * returns at once rather than after the current second.
 */
#include "Watchdog.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace k47fuzz {

namespace {

std::atomic<std::uint64_t> g_Call{0};
std::atomic<std::int64_t> g_LastMarkMs{0};

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

void MarkProgress(std::uint64_t _call) {
  g_Call = _call;
  g_LastMarkMs = NowMs();
}

std::uint64_t CurrentCall() { return g_Call; }

CWatchdog::CWatchdog(int _seconds) : m_Seconds(_seconds) {
  MarkProgress(0);
  m_Thread = std::thread([this] { Watch(); });
}

CWatchdog::~CWatchdog() {
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Stopping = true;
  }
  m_Wake.notify_all();
  m_Thread.join();
}

void CWatchdog::Watch() {
  std::unique_lock<std::mutex> lock(m_Mutex);
  // The predicate form returns true only once m_Stopping is set; a false return means a quiet
  // second passed and the check runs.
  while (!m_Wake.wait_for(lock, std::chrono::seconds(1), [this] { return m_Stopping; })) {
    const std::int64_t quiet = NowMs() - g_LastMarkMs;
    // With a 30 s limit, 29999 ms of quiet keeps waiting and 30000 ms ends the process.
    if (quiet < std::int64_t(m_Seconds) * 1000) continue;
    const std::uint64_t call = g_Call;
    if (call) {
      std::fprintf(stderr, "script fuzzer: hang: call #%llu has not returned after %d s (the call log's last line)\n",
                   static_cast<unsigned long long>(call), m_Seconds);
    } else {
      std::fprintf(stderr, "script fuzzer: hang: no frame for %d s after the calls the call log ends with\n",
                   m_Seconds);
    }
    std::fflush(stderr);
    std::abort();
  }
}

}  // namespace k47fuzz

// Auto-reset event: Set stores at most one wake-up, Wait consumes it (or blocks until one comes).
#pragma once
#include <condition_variable>
#include <mutex>

namespace vq::misc::sys {

class CAutoResetEvent {
 public:
  void Set() {
    {
      std::lock_guard<std::mutex> lock(m_Mutex);
      m_Signalled = true;
    }
    m_Condition.notify_one();
  }

  void Wait() {
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Condition.wait(lock, [this] { return m_Signalled; });
    m_Signalled = false;
  }

 private:
  std::mutex m_Mutex;
  std::condition_variable m_Condition;
  bool m_Signalled = false;
};

}  // namespace vq::misc::sys

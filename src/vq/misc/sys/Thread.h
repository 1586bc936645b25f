// Thin thread primitives for the engine's worker threads (audio update, video decoding, frame
// pacing): starting a thread on a plain function, a recursive lock, sleeping.
#pragma once
#include <mutex>
#include <thread>

namespace vq::misc::sys {

using ThreadFunction = void (*)(void*);

// The caller's handle of a started thread. Closing it (or dropping it) lets the thread run on
// unattended, like closing a Windows thread handle; Join waits for the thread to end.
class CThreadHandle {
 public:
  CThreadHandle() = default;
  explicit CThreadHandle(std::thread&& _thread) : m_Thread(std::move(_thread)) {}
  CThreadHandle(CThreadHandle&&) = default;
  CThreadHandle& operator=(CThreadHandle&& _other) noexcept;
  ~CThreadHandle() { Close(); }

  bool IsValid() const { return m_Thread.joinable(); }
  // The name debuggers and the system's thread list show (at most 15 characters).
  bool SetName(const char* _name);
  std::thread::id GetId() const { return m_Thread.get_id(); }
  void Join();
  void Close();

 private:
  std::thread m_Thread;
};

// Runs _function(_argument) on a new thread with the default stack.
CThreadHandle StartThread(ThreadFunction _function, void* _argument);

// Asks for real-time priority for the calling thread (the frame-pacing thread's time-critical
// level). Needs a privilege most users lack; false then, and the thread keeps its priority.
bool RaiseCurrentThreadToTimeCritical();

// Re-entrant: the thread that holds it may enter again (the audio pool's operations nest).
class CCriticalSection {
 public:
  // The lock lives as long as the object; Init and Delete are kept for the callers' symmetry.
  void Init() {}
  void Delete() {}
  void Enter() { m_Mutex.lock(); }
  bool TryEnter() { return m_Mutex.try_lock(); }
  void Leave() { m_Mutex.unlock(); }

 private:
  std::recursive_mutex m_Mutex;
};

void Sleep(unsigned _ms);

}  // namespace vq::misc::sys

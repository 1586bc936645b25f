/*
 * Wraps std::thread in a handle that detaches its thread when closed, destroyed or assigned over,
 * so dropping a handle never ends the program the way an unjoined std::thread does.
 */
#include "vq/misc/sys/Thread.h"

#include <pthread.h>
#include <sched.h>

#include <chrono>

namespace vq::misc::sys {

CThreadHandle& CThreadHandle::operator=(CThreadHandle&& _other) noexcept {
  if (this != &_other) {
    // Detaching first is needed because move-assigning onto a joinable std::thread calls
    // std::terminate.
    Close();
    m_Thread = std::move(_other.m_Thread);
  }
  return *this;
}

void CThreadHandle::Join() {
  // A thread joining itself makes std::thread throw, so a Join from inside that thread returns at
  // once.
  if (m_Thread.joinable() && m_Thread.get_id() != std::this_thread::get_id()) m_Thread.join();
}

bool CThreadHandle::SetName(const char* _name) {
  return m_Thread.joinable() && pthread_setname_np(m_Thread.native_handle(), _name) == 0;
}

void CThreadHandle::Close() {
  if (m_Thread.joinable()) m_Thread.detach();
}

CThreadHandle StartThread(ThreadFunction _function, void* _argument) {
  return CThreadHandle(std::thread([_function, _argument] { _function(_argument); }));
}

bool RaiseCurrentThreadToTimeCritical() {
  sched_param param{};
  param.sched_priority = sched_get_priority_max(SCHED_FIFO);
  return pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
}

void Sleep(unsigned _ms) { std::this_thread::sleep_for(std::chrono::milliseconds(_ms)); }

}  // namespace vq::misc::sys

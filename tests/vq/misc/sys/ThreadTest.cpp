/*
 * Tests the thread helpers. StartThread runs a plain function with one untyped pointer on another
 * thread, and Join waits for it and leaves the handle invalid. Close gives up the handle without
 * stopping the thread. The critical section lets its holder enter again while other threads fail
 * TryEnter, and Sleep waits at least the given number of milliseconds.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>

#include "vq/misc/sys/Thread.h"

using namespace vq::misc::sys;

namespace {

// Has the form StartThread takes, one untyped pointer, here an atomic counter so the other
// thread's write is seen safely after Join.
void Increment(void* _counter) { ++*static_cast<std::atomic<int>*>(_counter); }

TEST(Thread, StartThreadRunsTheFunctionWithItsArgument) {
  std::atomic<int> counter{0};
  CThreadHandle handle = StartThread(&Increment, &counter);
  EXPECT_TRUE(handle.IsValid());
  EXPECT_NE(handle.GetId(), std::this_thread::get_id());
  handle.Join();
  EXPECT_EQ(counter, 1);
  EXPECT_FALSE(handle.IsValid());
}

TEST(Thread, ClosingTheHandleLeavesTheThreadRunning) {
  std::promise<void> ran;
  auto signal = [](void* _promise) { static_cast<std::promise<void>*>(_promise)->set_value(); };
  {
    CThreadHandle handle = StartThread(signal, &ran);
    handle.Close();
    EXPECT_FALSE(handle.IsValid());
  }
  // The promise is set by a thread whose handle is already gone; two seconds bounds the wait.
  EXPECT_EQ(ran.get_future().wait_for(std::chrono::seconds(2)), std::future_status::ready);
}

TEST(Thread, CriticalSectionIsReentrantAndExcludesOtherThreads) {
  CCriticalSection lock;
  lock.Init();
  lock.Enter();
  EXPECT_TRUE(lock.TryEnter());  // the holder may enter again
  auto other = std::async(std::launch::async, [&lock] {
    const bool got = lock.TryEnter();
    if (got) lock.Leave();
    return got;
  });
  EXPECT_FALSE(other.get());
  // Two Leave calls match the Enter and the re-entering TryEnter; only after both can the other
  // thread below enter.
  lock.Leave();
  lock.Leave();
  auto after = std::async(std::launch::async, [&lock] {
    const bool got = lock.TryEnter();
    if (got) lock.Leave();
    return got;
  });
  EXPECT_TRUE(after.get());
  lock.Delete();
}

TEST(Thread, SleepWaitsAtLeastTheGivenTime) {
  const auto start = std::chrono::steady_clock::now();
  Sleep(15);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(15));
}

}  // namespace

#include <gtest/gtest.h>

#include "support/TestSupport.h"
#include "vq/misc/sys/SingleInstanceLock.h"

using vq::misc::sys::CSingleInstanceLock;

TEST(SingleInstanceLock, SecondStartFailsAndTheFirstIsNotified) {
  k47test::TempDir dir;
  CSingleInstanceLock first;
  ASSERT_TRUE(first.Acquire(dir.Path(), "Game"));
  EXPECT_FALSE(first.PollNotify());

  CSingleInstanceLock second;
  EXPECT_FALSE(second.Acquire(dir.Path(), "Game"));
  EXPECT_FALSE(second.IsHeld());
  EXPECT_TRUE(first.PollNotify());
  EXPECT_FALSE(first.PollNotify()) << "one notification is reported once";

  CSingleInstanceLock otherProduct;
  EXPECT_TRUE(otherProduct.Acquire(dir.Path(), "Other"));
}

TEST(SingleInstanceLock, ReleasedLockCanBeTakenAgain) {
  k47test::TempDir dir;
  {
    CSingleInstanceLock first;
    ASSERT_TRUE(first.Acquire(dir.Path(), "Game"));
  }
  CSingleInstanceLock again;
  EXPECT_TRUE(again.Acquire(dir.Path(), "Game"));
}

TEST(SingleInstanceLock, ProductNameCannotLeaveTheFolder) {
  EXPECT_EQ(CSingleInstanceLock::SafeFileName("../../etc/x"), "_._.._etc_x");
  EXPECT_EQ(CSingleInstanceLock::SafeFileName("My Game 2"), "My_Game_2");
  EXPECT_EQ(CSingleInstanceLock::SafeFileName(".hidden"), "_hidden");
}

TEST(SingleInstanceLock, UnusableFolderLetsTheProgramRun) {
  CSingleInstanceLock lock;
  EXPECT_TRUE(lock.Acquire("/nonexistent-k47-folder", "Game"));
  EXPECT_FALSE(lock.IsHeld());
}

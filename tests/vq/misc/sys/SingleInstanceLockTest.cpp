/*
 * Tests a lock taken per product name inside a folder, so that a second start of the same product
 * fails. A refused Acquire leaves a notification that the holder reads once through PollNotify.
 * Destroying the holder frees the lock. The product name becomes a bounded file name that cannot
 * leave the folder, distinct names never share a file, and a folder that cannot be used lets the
 * program run without the lock.
 */
#include <gtest/gtest.h>

#include "support/TestSupport.h"
#include "vq/misc/sys/SingleInstanceLock.h"

using vq::misc::sys::CSingleInstanceLock;

TEST(SingleInstanceLock, SecondStartFailsAndTheFirstIsNotified) {
  k47test::TempDir dir;
  CSingleInstanceLock first;
  ASSERT_TRUE(first.Acquire(dir.Path(), "Game"));
  // No second start has happened yet, so there is nothing to report.
  EXPECT_FALSE(first.PollNotify());

  CSingleInstanceLock second;
  EXPECT_FALSE(second.Acquire(dir.Path(), "Game"));
  EXPECT_FALSE(second.IsHeld());
  EXPECT_TRUE(first.PollNotify());
  EXPECT_FALSE(first.PollNotify()) << "one notification is reported once";

  CSingleInstanceLock otherProduct;
  // Another product in the same folder gets its own lock and does not touch Game's.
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
  const struct {
    const char* product;
    const char* file;
  } cases[] = {
      {"../../etc/x", "%2E.%2F..%2Fetc%2Fx"},
      {"My Game 2", "My%20Game%202"},
      {".hidden", "%2Ehidden"},
      {"Game!", "Game%21"},
      {"Game?", "Game%3F"},
      {"Game%21", "Game%2521"},
      {"\xD0\x98\xD0\xB3\xD1\x80\xD0\xB0", "%D0%98%D0%B3%D1%80%D0%B0"},  // Игра
  };
  // The cases show the encoding: bytes outside plain letters and digits become %XX, a leading dot
  // is encoded so no name starts with one, and '%' itself becomes %25, so an encoded name given as
  // input cannot collide with its source.
  for (const auto& c : cases) EXPECT_EQ(CSingleInstanceLock::SafeFileName(c.product), c.file) << c.product;
}

TEST(SingleInstanceLock, DifferentProductNamesNeverShareALock) {
  const std::string longName(200, 'a');
  const std::string names[] = {"\xD0\x98\xD0\xB3\xD1\x80\xD0\xB0", "\xD0\xA1\xD0\xBA\xD0\xB0\xD0\xB7",  // Игра, Сказ
                               "Game!", "Game?", "Game_", "Game%21", longName, longName + "b",
                               std::string(40, '\xD0') + "x", std::string(40, '\xD0') + "y"};
  for (const std::string& a : names) {
    const std::string file = CSingleInstanceLock::SafeFileName(a);
    // Long names must stay within MaximumNameLength and still differ: the 200-character name and
    // the same name with a trailing b, or the two forty-byte runs ending in x and y, must map to
    // distinct files.
    EXPECT_LE(file.size(), CSingleInstanceLock::MaximumNameLength) << a;
    EXPECT_EQ(file.find('/'), std::string::npos);
    for (const std::string& b : names) {
      if (a == b) continue;
      EXPECT_NE(file, CSingleInstanceLock::SafeFileName(b)) << a << " / " << b;
    }
  }
  k47test::TempDir dir;
  CSingleInstanceLock first;
  ASSERT_TRUE(first.Acquire(dir.Path(), names[0]));
  CSingleInstanceLock second;
  EXPECT_TRUE(second.Acquire(dir.Path(), names[1]));
  // A start under a different product name sends first no notification.
  EXPECT_FALSE(first.PollNotify());
}

TEST(SingleInstanceLock, UnusableFolderLetsTheProgramRun) {
  CSingleInstanceLock lock;
  // Acquire returns true so start-up goes on, while IsHeld shows that no lock was taken.
  EXPECT_TRUE(lock.Acquire("/nonexistent-k47-folder", "Game"));
  EXPECT_FALSE(lock.IsHeld());
}

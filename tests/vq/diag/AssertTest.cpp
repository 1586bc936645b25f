/*
 * Checks VQ_ASSERT and VQ_ASSERT_TEXT against a recorder of failed assertions and against the log,
 * and checks ShortSourcePath on two paths.
 */
#include <gtest/gtest.h>

#include "support/TestSupport.h"
#include "vq/diag/Assert.h"

TEST(Assert, FailedAssertionIsLoggedWithRelativeFileAndReachesTheSink) {
  k47test::LogCapture log;
  k47test::AssertionRecorder asserts;
  int evaluated = 0;
  // The expression runs exactly once: evaluated becomes 1, so the check fails and is recorded.
  VQ_ASSERT(++evaluated == 2);
  // Must stay directly below the assertion, because the line recorded is the macro's own line.
  const int line = __LINE__ - 1;
  ASSERT_EQ(asserts.Count(), 1u);
  EXPECT_EQ(asserts.Records()[0].expression, "++evaluated == 2");
  EXPECT_EQ(asserts.Records()[0].file, "tests/vq/diag/AssertTest.cpp");
  EXPECT_EQ(asserts.Records()[0].line, line);
  EXPECT_EQ(evaluated, 1);
  EXPECT_TRUE(log.Contains("[assert][3]: assertion failed \"++evaluated == 2\", file "
                           "\"tests/vq/diag/AssertTest.cpp\" line " + std::to_string(line)));
}

TEST(Assert, PassingAssertionReportsNothing) {
  k47test::AssertionRecorder asserts;
  VQ_ASSERT(1 + 1 == 2);
  VQ_ASSERT_TEXT(true, "never shown");
  EXPECT_EQ(asserts.Count(), 0u);
}

TEST(Assert, ShortSourcePathDropsTheCheckoutFolder) {
  EXPECT_EQ(vq::diag::ShortSourcePath(u"/home/u/k47/src/vq/core/Application.cpp"),
            u"vq/core/Application.cpp");
  // A bare file name comes back unchanged.
  EXPECT_EQ(vq::diag::ShortSourcePath(u"Application.cpp"), u"Application.cpp");
}

// Per-name fill-rate and source-pixel histories over the last 32 frames.
#include <gtest/gtest.h>

#include "support/TestSupport.h"
#include "vq/graphics/RenderStatistics.h"

namespace {

using vq::graphics::CRenderStatistics;

// One frame's samples sum to 64 * 1 + 32 * 2 = 128, spread over 32 slots to give 4; 16 source
// pixels give 16 / 32 = 0.5. After 31 more frames the sample is still inside the window, and the
// 32nd pushes it out.
TEST(RenderStatisticsTest, HistoriesRollEveryFrameAndAverageOverThirtyTwo) {
  CRenderStatistics statistics;
  statistics.BeginFrame();
  statistics.AddFillRate("sparks", 64.0f, 1);
  statistics.AddFillRate("smoke", 32.0f, 2);
  statistics.AddSourcePixels("sparks", 16.0f, 1);
  EXPECT_FLOAT_EQ(statistics.GetAverageFillRate(), 128.0f / 32);
  EXPECT_FLOAT_EQ(statistics.GetAverageSourcePixels(), 0.5f);
  for (int i = 0; i < 31; ++i) statistics.BeginFrame();
  EXPECT_FLOAT_EQ(statistics.GetAverageFillRate(), 4.0f) << "frame 31 back still counts";
  statistics.BeginFrame();
  EXPECT_FLOAT_EQ(statistics.GetAverageFillRate(), 0.0f) << "32 frames later it is gone";
}

// Each average is the total over 32 frames: 320 / 32 = 10, 6400 / 32 = 200 and 3200 / 32 = 100,
// listed smallest first. A path whose directory does not exist makes the dump return false.
TEST(RenderStatisticsTest, WorkloadDumpListsNamesByAscendingAverage) {
  k47test::TempDir dir;
  CRenderStatistics statistics;
  statistics.BeginFrame();
  statistics.AddFillRate("sparks", 6400.0f, 1);
  statistics.AddFillRate("smoke", 320.0f, 1);
  statistics.AddSourcePixels("smoke", 3200.0f, 1);
  ASSERT_TRUE(statistics.DumpParticlesWorkload(dir.File("workload.txt")));
  EXPECT_EQ(k47test::ReadFile(dir.File("workload.txt")),
            "==== Fillrate statistics ===\n"
            "                         smoke - 10\n"
            "                        sparks - 200\n"
            "\n==== Source pixels usage statistics ===\n"
            "                         smoke - 100\n");
  EXPECT_FALSE(statistics.DumpParticlesWorkload(dir.File("missing/workload.txt")));
}

}  // namespace

/*
 * Checks two limits of the binding layer: interned string memory serves at most 65536 - 8 bytes
 * per request and asserts past that, and the global host stack takes 32 pushes before it refuses
 * one with an assertion.
 */
#include <gtest/gtest.h>

#include "support/TestSupport.h"
#include "vq/lua/vexbind/HostStack.h"
#include "vq/lua/vexbind/InternedStringMemory.h"

namespace {

TEST(InternedStringMemory, ServesFromChunksOf65536Bytes) {
  EXPECT_NE(vexbind::AllocateInternedStringMemory(65536 - 8), nullptr);
  k47test::AssertionRecorder asserts;
  EXPECT_EQ(vexbind::AllocateInternedStringMemory(65536 - 7), nullptr);
  EXPECT_TRUE(asserts.Saw("0"));
}

TEST(HostStack, StartsEmptyAndHoldsThirtyTwoHosts) {
  ASSERT_TRUE(vexbind::g_HostStack.Empty());
  auto* host = reinterpret_cast<vexbind::CHost*>(&vexbind::g_HostStack);  // any address stands for a host
  for (int i = 0; i < 32; ++i) EXPECT_TRUE(vexbind::g_HostStack.Push(host));
  {
    k47test::AssertionRecorder asserts;
    EXPECT_FALSE(vexbind::g_HostStack.Push(nullptr));
  }
  EXPECT_EQ(vexbind::g_HostStack.Top(), host);
  // g_HostStack is process-wide, so it is emptied here; the Empty check at the start of the test
  // expects a stack that no earlier test left filled.
  vexbind::g_HostStack.Clear();
}

}  // namespace

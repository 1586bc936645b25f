/*
 * Tests the intrusive reference count of CRefCountedObj through boost::intrusive_ptr, including
 * the asserted cases of a count past 255 and an unbalanced release, and the bounded Array stack
 * with its capacity, Pop and out-of-range access. CCounted bumps a caller-owned counter in its
 * destructor, so each test can see exactly when destruction happens.
 */
#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include "support/TestSupport.h"
#include "vq/misc/Array.h"
#include "vq/misc/RefCountedObj.h"

namespace {

class CCounted : public vq::misc::CRefCountedObj {
 public:
  explicit CCounted(int* _destroyed) : m_Destroyed(_destroyed) {}
  ~CCounted() override { ++*m_Destroyed; }

 private:
  int* m_Destroyed;
};

TEST(RefCountedObj, OneHolderCountsOneAndDestroysOnce) {
  int destroyed = 0;
  auto* raw = new CCounted(&destroyed);
  // A new object starts at zero; only holders add to the count.
  EXPECT_EQ(raw->GetRefCount(), 0u);
  {
    boost::intrusive_ptr<CCounted> holder(raw);
    EXPECT_EQ(raw->GetRefCount(), 1u);
    boost::intrusive_ptr<CCounted> second = holder;
    EXPECT_EQ(raw->GetRefCount(), 2u);
  }
  // Both holders release at the end of the scope, and the object is destroyed exactly once.
  EXPECT_EQ(destroyed, 1);
}

TEST(RefCountedObj, MoreThan255HoldersAreReportedButNeverWrapAndFreeALiveObject) {
  int destroyed = 0;
  k47test::AssertionRecorder asserts;
  // 300 holders push the count past 255. The assertion fires, but the count keeps exact track, so
  // removing 299 holders leaves 1 and the object stays alive.
  std::vector<boost::intrusive_ptr<CCounted>> holders(1, new CCounted(&destroyed));
  for (int i = 1; i < 300; ++i) holders.push_back(holders.front());
  EXPECT_TRUE(asserts.Saw("m_RefCount < 255"));
  EXPECT_EQ(holders.front()->GetRefCount(), 300u);
  holders.resize(1);
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(holders.front()->GetRefCount(), 1u);
  holders.clear();
  EXPECT_EQ(destroyed, 1);
}

TEST(RefCountedObj, UnbalancedReleaseIsReportedAndDoesNotDestroy) {
  int destroyed = 0;
  // Release on an object nobody holds is asserted; the count stays at 0 and the stack object is
  // not deleted.
  CCounted onStack(&destroyed);
  k47test::AssertionRecorder asserts;
  onStack.Release();
  EXPECT_TRUE(asserts.Saw("m_RefCount"));
  EXPECT_EQ(onStack.GetRefCount(), 0u);
  EXPECT_EQ(destroyed, 0);
}

TEST(RefCountedObj, CopyStartsUnreferenced) {
  int destroyed = 0;
  boost::intrusive_ptr<CCounted> original(new CCounted(&destroyed));
  // The copy starts at 0 and does not take on the original's holders.
  CCounted copy(*original);
  EXPECT_EQ(copy.GetRefCount(), 0u);
}

TEST(Array, HoldsThirtyTwoEntriesAndRefusesTheThirtyThirdWithoutWriting) {
  // The int after the default 32-entry array detects any write past its end when the 33rd Push is
  // refused.
  struct Guarded {
    vq::misc::Array<int> stack;
    int canary = 0x5A5A;
  } g;
  EXPECT_TRUE(g.stack.Empty());
  for (int i = 0; i < 32; ++i) EXPECT_TRUE(g.stack.Push(i));
  EXPECT_EQ(g.stack.Size(), 32);
  EXPECT_EQ(g.stack.Top(), 31);
  k47test::AssertionRecorder asserts;
  EXPECT_FALSE(g.stack.Push(99));
  EXPECT_TRUE(asserts.Saw("Top>=-1 && Top<MaxSize-1"));
  EXPECT_EQ(g.canary, 0x5A5A);
  EXPECT_EQ(g.stack.Top(), 31);
  EXPECT_EQ(g.stack[5], 5);
}

TEST(Array, PopLeavesTheEntryAndEmptyStackCasesAreReportedSafely) {
  // Pop only moves the top, so the entries remain in storage. Popping an empty stack, reading Top,
  // and indexing past the top are each asserted, and the stack stays empty with size 0.
  vq::misc::Array<const char*, 4> stack;
  stack.Push("a");
  stack.Push("b");
  stack.Pop();
  EXPECT_STREQ(stack.Top(), "a");
  stack.Pop();
  EXPECT_TRUE(stack.Empty());

  k47test::AssertionRecorder asserts;
  stack.Pop();
  EXPECT_TRUE(asserts.Saw("Top>-1"));
  EXPECT_TRUE(stack.Empty());
  EXPECT_EQ(stack.Size(), 0);
  (void)stack.Top();
  EXPECT_TRUE(asserts.Saw("!Empty()"));
  (void)stack[7];
  EXPECT_TRUE(asserts.Saw("_num <= size_t(Top)"));
}

}  // namespace

// The segregated-fit arena on a private instance: list choice, splitting, coalescing,
// reallocation in place and exhaustion.
#include <gtest/gtest.h>

#include <vector>

#include "vq/lua/LuaArena.h"

namespace k47test {
namespace {

using vexbind::CArena;
// Each block costs its payload plus one header of this size, so the counts of bytes in use below
// add it.
const vq::u32 HEADER = CArena::HEADER_SIZE;

class LuaArenaTest : public ::testing::Test {
 protected:
  // Every test starts from its own fresh 1 MiB arena, so block addresses and free-list contents
  // depend only on that test's own calls.
  void SetUp() override { ASSERT_EQ(m_Arena.Init(1 << 20), 0); }
  CArena m_Arena;
};

TEST_F(LuaArenaTest, RoundsRequestsAndCountsBytesInUse) {
  struct Case {
    vq::u32 request;
    vq::u32 payload;
  };
  // Requests round up to a multiple of 8: 1 becomes 8, 9 becomes 16 and 100 becomes 104, while
  // 1000 and 5000 are already multiples.
  const Case cases[] = {{1, 8}, {8, 8}, {9, 16}, {100, 104}, {1000, 1000}, {5000, 5000}};
  for (const Case& c : cases) {
    void* block = m_Arena.Allocate(c.request);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(m_Arena.GetPayloadSize(block), c.payload) << c.request;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 8, 0u) << "payloads are 8-byte aligned";
    EXPECT_EQ(m_Arena.GetBytesInUse(), c.payload + HEADER);
    m_Arena.Free(block);
    EXPECT_EQ(m_Arena.GetBytesInUse(), 0u);
    EXPECT_EQ(m_Arena.CountFreeBlocks(), 1u) << "freeing coalesces back to one block";
  }
}

TEST_F(LuaArenaTest, ThousandByteRequestPassesOverFreeBlocksOfTheNextLists) {
  // The 8-byte guard after spare stops spare, once freed, from merging with the free space beyond
  // it, so it stays a 1008-byte free block.
  void* spare = m_Arena.Allocate(1008);
  void* guard = m_Arena.Allocate(8);
  m_Arena.Free(spare);
  void* block = m_Arena.Allocate(1000);
  EXPECT_NE(block, spare) << "list 126 lies beyond the wrapped upper index";
  void* exact = m_Arena.Allocate(1008);
  EXPECT_EQ(exact, spare) << "its own list serves it";
  for (void* p : {guard, block, exact}) m_Arena.Free(p);
  EXPECT_EQ(m_Arena.CountFreeBlocks(), 1u);
}

TEST_F(LuaArenaTest, NearSizeBlocksAreTakenWholeAndLargerOnesSplit) {
  // The guard keeps a's freed block apart from the rest of the arena, so it stays a lone 120-byte
  // free block.
  void* a = m_Arena.Allocate(120);
  void* guard = m_Arena.Allocate(8);
  m_Arena.Free(a);
  void* whole = m_Arena.Allocate(100);  // list 12 is empty; list 15 holds the 120 block
  EXPECT_EQ(whole, a);
  EXPECT_EQ(m_Arena.GetPayloadSize(whole), 120u);
  m_Arena.Free(whole);
  void* split = m_Arena.Allocate(40);  // far smaller: served from the large block, split
  EXPECT_EQ(m_Arena.GetPayloadSize(split), 40u);
  m_Arena.Free(split);
  m_Arena.Free(guard);
  EXPECT_EQ(m_Arena.CountFreeBlocks(), 1u);
}

TEST_F(LuaArenaTest, ReallocatesInPlaceOnlyWithinAnEighth) {
  // The guard behind the block keeps free space from lying right after it.
  void* block = m_Arena.Allocate(96);
  void* guard = m_Arena.Allocate(8);
  // 90 rounds to 96, and even unrounded it is 6 bytes below 96, inside an eighth (12 bytes), so
  // the block stays; 80 is 16 below, so it moves.
  EXPECT_EQ(m_Arena.Reallocate(block, 90), block);
  void* moved = m_Arena.Reallocate(block, 80);
  EXPECT_NE(moved, block);
  // A size of zero returns null and frees the block; bytes in use reach zero once only the guard
  // is freed.
  EXPECT_EQ(m_Arena.Reallocate(moved, 0), nullptr);
  m_Arena.Free(guard);
  EXPECT_EQ(m_Arena.GetBytesInUse(), 0u);
}

// Lua's collector shrinks its buffers and takes a failed shrink for "not enough memory": a
// shrink in a full arena keeps its block and its bytes.
TEST_F(LuaArenaTest, AShrinkNeverFails) {
  // Large blocks first, then 8-byte ones until none fits, so no free block is left at all.
  std::vector<void*> blocks;
  while (void* block = m_Arena.Allocate(2016)) blocks.push_back(block);
  while (void* block = m_Arena.Allocate(8)) blocks.push_back(block);
  static_cast<char*>(blocks[0])[0] = 'k';
  EXPECT_EQ(m_Arena.Reallocate(blocks[0], 1008), blocks[0]);
  EXPECT_EQ(static_cast<char*>(blocks[0])[0], 'k');
  EXPECT_EQ(m_Arena.Reallocate(blocks[0], 4032), nullptr) << "a growth still fails";
  for (void* block : blocks) m_Arena.Free(block);
  EXPECT_EQ(m_Arena.GetBytesInUse(), 0u);
  EXPECT_EQ(m_Arena.CountFreeBlocks(), 1u);
}

TEST_F(LuaArenaTest, NeighboursCoalesceInEitherOrder) {
  for (bool firstFirst : {true, false}) {
    void* a = m_Arena.Allocate(64);
    void* b = m_Arena.Allocate(64);
    // The guard stops the freed pair from merging with the free space after it.
    void* guard = m_Arena.Allocate(8);
    m_Arena.Free(firstFirst ? a : b);
    m_Arena.Free(firstFirst ? b : a);
    // Exactly both payloads plus the header that the merge frees up.
    void* merged = m_Arena.Allocate(64 + 64 + HEADER);
    EXPECT_EQ(merged, a) << "one free block with both payloads and a header";
    EXPECT_EQ(m_Arena.GetPayloadSize(merged), 64 + 64 + HEADER);
    m_Arena.Free(merged);
    m_Arena.Free(guard);
  }
}

TEST_F(LuaArenaTest, ExhaustionReturnsNullAndKeepsTheOldBlock) {
  std::vector<void*> blocks;
  while (void* block = m_Arena.Allocate(4096)) blocks.push_back(block);
  // At most 256 such blocks fit in 1 MiB, fewer with headers.
  EXPECT_GT(blocks.size(), 200u);
  EXPECT_EQ(m_Arena.Allocate(1 << 21), nullptr);
  static_cast<char*>(blocks[0])[0] = 'k';
  EXPECT_EQ(m_Arena.Reallocate(blocks[0], 1 << 21), nullptr);
  EXPECT_EQ(static_cast<char*>(blocks[0])[0], 'k');
  for (void* block : blocks) m_Arena.Free(block);
  EXPECT_EQ(m_Arena.GetBytesInUse(), 0u);
  EXPECT_EQ(m_Arena.CountFreeBlocks(), 1u);
}

TEST(LuaArenaInitTest, RefusesASizeWithoutRoomForABlock) {
  CArena arena;
  // 16 bytes leave no room for even one block, so Init fails and the arena stays unusable.
  EXPECT_EQ(arena.Init(16), -1);
  EXPECT_FALSE(arena.IsInitialized());
  EXPECT_EQ(arena.Allocate(8), nullptr);
}

}  // namespace
}  // namespace k47test

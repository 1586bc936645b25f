/*
 * Checks CChunkBuffer, which serves blocks from the front of fixed-size chunks linked in a chain,
 * links a new chunk when a request does not fit, and still fills an earlier chunk's tail with
 * later small requests. The largest block is the chunk size minus 8; one byte more asserts and
 * returns null without linking a chunk.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "support/TestSupport.h"
#include "vq/misc/ChunkBuffer.h"

using vq::misc::CChunkBuffer;

namespace {

constexpr vq::u32 S = 1024;

// Frees the chain even when a failed ASSERT ends the test early.
struct ChunkChain {
  void* head = nullptr;
  ~ChunkChain() { CChunkBuffer::FreeAll(head); }
};

TEST(ChunkBuffer, ServesChunkSizeMinusEightAndRefusesOneByteMore) {
  ChunkChain chain;
  {
    k47test::AssertionRecorder asserts;
    EXPECT_EQ(CChunkBuffer::Alloc(chain.head, S, S - 7), nullptr);
    EXPECT_TRUE(asserts.Saw("0"));
  }
  EXPECT_EQ(chain.head, nullptr);
  void* whole = CChunkBuffer::Alloc(chain.head, S, S - 8);
  ASSERT_NE(whole, nullptr);
  std::memset(whole, 0xAB, S - 8);  // the whole area is usable (checked under ASan)
  EXPECT_NE(chain.head, nullptr);
}

TEST(ChunkBuffer, FillsFromTheFrontAndReusesTheTailOfAnEarlierChunk) {
  ChunkChain chain;
  auto* first = static_cast<char*>(CChunkBuffer::Alloc(chain.head, S, 16));
  auto* second = static_cast<char*>(CChunkBuffer::Alloc(chain.head, S, 16));
  EXPECT_EQ(second, first + 16);
  // Too big for what is left of the first chunk: a second chunk is linked.
  auto* big = static_cast<char*>(CChunkBuffer::Alloc(chain.head, S, S - 30));
  ASSERT_NE(big, nullptr);
  EXPECT_TRUE(big < first || big >= first + S);
  // A small request still fits the first chunk's tail.
  auto* small = static_cast<char*>(CChunkBuffer::Alloc(chain.head, S, 24));
  // The two 16-byte blocks used 32 bytes, so the 24-byte block starts at first + 32 although a
  // later chunk was linked in between.
  EXPECT_EQ(small, first + 32);
}

TEST(ChunkBuffer, BlocksAreAlignedForRecordsWithPointers) {
  ChunkChain chain;
  // Sizes such as 1, 3, 7 and 13 would leave the next block off an 8-byte boundary if blocks were
  // packed unpadded; each block must still be 8-aligned.
  for (vq::u32 n : {1u, 3u, 7u, 13u, 8u, 2u}) {
    void* block = CChunkBuffer::Alloc(chain.head, S, n);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 8, 0u) << n;
  }
}

TEST(ChunkBuffer, FreeAllEmptiesTheChain) {
  void* head = nullptr;
  for (int i = 0; i < 10; ++i) ASSERT_NE(CChunkBuffer::Alloc(head, S, 500), nullptr);
  CChunkBuffer::FreeAll(head);
  EXPECT_EQ(head, nullptr);
  // A second FreeAll on the emptied head does nothing and leaves it null.
  CChunkBuffer::FreeAll(head);
  EXPECT_EQ(head, nullptr);
}

}  // namespace

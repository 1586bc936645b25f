#include "vq/misc/ChunkBuffer.h"

#include <new>

#include "vq/diag/Assert.h"

namespace vq::misc {
namespace {

constexpr u32 BlockAlignment = 8;

// On 64-bit builds the link takes 8 bytes by itself; the area is sized from the chunk size
// minus the nominal 8-byte header, so what fits in one chunk is the same as on 32 bits.
struct SChunk {
  SChunk* next;
  u32 free;
  u32 capacity;
  unsigned char* Area() { return reinterpret_cast<unsigned char*>(this + 1); }
};
static_assert(sizeof(SChunk) % BlockAlignment == 0, "areas must start aligned");

SChunk* NewChunk(u32 _chunkSize) {
  const u32 capacity = _chunkSize - CChunkBuffer::HeaderSize;
  void* memory = ::operator new(sizeof(SChunk) + capacity);
  return new (memory) SChunk{nullptr, capacity, capacity};
}

// Padding that puts the next block of this chunk on the alignment boundary.
u32 PaddingOf(const SChunk& _chunk) {
  const u32 used = _chunk.capacity - _chunk.free;
  return (BlockAlignment - used % BlockAlignment) % BlockAlignment;
}

}  // namespace

void* CChunkBuffer::Alloc(void*& _head, u32 _chunkSize, u32 _size) {
  if (_chunkSize <= HeaderSize || _size > _chunkSize - HeaderSize) {
    VQ_ASSERT(0);
    return nullptr;
  }
  if (!_head) _head = NewChunk(_chunkSize);
  SChunk* chunk = static_cast<SChunk*>(_head);
  for (;;) {
    const u32 padding = PaddingOf(*chunk);
    if (chunk->free >= padding && chunk->free - padding >= _size) {
      unsigned char* block = chunk->Area() + (chunk->capacity - chunk->free) + padding;
      chunk->free -= padding + _size;
      return block;
    }
    if (!chunk->next) chunk->next = NewChunk(_chunkSize);
    chunk = chunk->next;
  }
}

void CChunkBuffer::FreeAll(void*& _head) {
  SChunk* chunk = static_cast<SChunk*>(_head);
  while (chunk) {
    SChunk* next = chunk->next;
    ::operator delete(chunk);
    chunk = next;
  }
  _head = nullptr;
}

}  // namespace vq::misc

// Chained bump allocator: equally sized chunks linked from one head pointer that the user
// holds (null until the first allocation). Blocks are never freed one by one; FreeAll drops
// the whole chain. Backs the interned-name pool, binding declarations and string-table texts.
#pragma once
#include "vq/misc/Types.h"

namespace vq::misc {

class CChunkBuffer {
 public:
  // Bytes of a chunk that its bookkeeping takes: requests of up to (chunk size - HeaderSize)
  // bytes are served, larger ones are refused with null.
  static constexpr u32 HeaderSize = 8;

  // First fit over the chain; a new chunk is linked behind the tail when none has room.
  // Blocks start on 8-byte boundaries, so records with pointers or 16-bit fields can live there.
  static void* Alloc(void*& _head, u32 _chunkSize, u32 _size);
  static void FreeAll(void*& _head);
};

}  // namespace vq::misc

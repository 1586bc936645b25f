/*
 * Hands out interned-name memory from one chunk buffer whose state lives in a function-local
 * static.
 */
#include "vq/lua/vexbind/InternedStringMemory.h"

#include "vq/misc/ChunkBuffer.h"

namespace vexbind {

void* AllocateInternedStringMemory(vq::u32 _bytes) {
  static void* s_Chunks = nullptr;
  return vq::misc::CChunkBuffer::Alloc(s_Chunks, InternedStringChunkSize, _bytes);
}

}  // namespace vexbind

// The fixed-size memory arena that every Lua state of the process allocates from: exact-size
// free lists for small blocks, first fit for large ones, splitting and immediate coalescing.
#pragma once
#include <cstddef>

#include "vq/lua/vexbind/impl/Types.h"

namespace vexbind {

// One arena over a block taken from the process heap. Block headers hold 32-bit offsets
// from the arena's start, so the header stays small on 64-bit builds; it is 24 bytes (not
// 20) so that every payload is 8-byte aligned, as Lua's doubles and pointers require.
class CArena {
 public:
  static constexpr u32 HEADER_SIZE = 24;
  static constexpr u32 SMALL_LIST_COUNT = 128;
  static constexpr u32 SMALL_LIMIT = 1024;

  CArena() = default;
  ~CArena();
  CArena(const CArena&) = delete;
  CArena& operator=(const CArena&) = delete;

  // 0, or -1 when the heap cannot supply the block (the arena then stays uncreated).
  int Init(u32 _size);
  bool IsInitialized() const { return m_Base != nullptr; }

  // Null when no block can serve the request: Lua then raises "not enough memory".
  void* Allocate(u32 _request);
  // Null after a size of 0; null with the old block untouched when no block fits a growth; a
  // shrink that finds no block keeps the old one.
  void* Reallocate(void* _pointer, u32 _size);
  void Free(void* _pointer);

  u32 GetBytesInUse() const { return m_BytesInUse; }
  // Blocks handed out since the arena was made (moves of a grown block included): tests and
  // benchmarks count what a piece of script allocates.
  u64 GetAllocationCount() const { return m_Allocations; }
  u32 GetSize() const { return m_Size; }
  // Payload size of an allocated block (for tests and statistics).
  u32 GetPayloadSize(const void* _pointer) const;
  // Number of free blocks, the end block excluded.
  u32 CountFreeBlocks() const;
  // Whether _pointer lies in this arena's block.
  bool Owns(const void* _pointer) const;

 private:
  struct Header;
  static constexpr u32 NIL = 0xFFFFFFFFu;

  Header* At(u32 _offset) const;
  u32 OffsetOf(const Header* _header) const;
  Header* HeaderOf(const void* _payload) const;
  void* PayloadOf(Header* _header) const;
  u32* ListHead(u32 _payload);
  void Link(Header* _header);
  void Unlink(Header* _header);
  Header* TakeFirst(u32 _list);
  void Split(Header* _header, u32 _size);
  void Release(Header* _header);

  unsigned char* m_Base = nullptr;
  u32 m_Size = 0;
  u32 m_End = NIL;
  u32 m_BytesInUse = 0;
  u64 m_Allocations = 0;
  u32 m_SmallLists[SMALL_LIST_COUNT] = {};
  u32 m_LargeList = NIL;
  bool m_ReportedExhaustion = false;
};

namespace LuaArena {
int Init(u32 _size);
bool IsInitialized();
void* Allocate(u32 _request);
void* Reallocate(void* _pointer, u32 _size);
void Free(void* _pointer);
u32 GetBytesInUse();
CArena& Instance();
}  // namespace LuaArena

u32 GetLuaMemoryInUse();

// Lua's allocator callback over the process arena. The old size is not needed.
void* LuaAlloc(void* _userData, void* _pointer, std::size_t _oldSize, std::size_t _newSize);

}  // namespace vexbind

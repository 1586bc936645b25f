// Segregated-fit arena serving Lua's allocator callback (see LuaArena.h).
#include "vq/lua/LuaArena.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "vq/diag/Log.h"

namespace vexbind {

// Offsets are counted from m_Base and NIL ends every chain; a block's payload runs up to the
// header at next, so neighbours in address order are found without scanning.
struct CArena::Header {
  u32 prev;      // previous block in address order
  u32 next;      // next block in address order
  u32 sizeFree;  // payload size in the low 31 bits, free flag in the top bit
  u32 nextFree;  // neighbours in the same free list
  u32 prevFree;
  u32 padding;   // keeps payloads 8-byte aligned
};
static_assert(sizeof(u32) * 6 == CArena::HEADER_SIZE, "header layout");

namespace {
const u32 FREE_FLAG = 0x80000000u;
const u32 SIZE_MASK = 0x7FFFFFFFu;
const u32 MIN_PAYLOAD = 8;
}  // namespace

CArena::~CArena() { std::free(m_Base); }

// Creates the block once: a second call returns 0 and keeps it. The size is rounded down to 8 and
// must hold two headers and 8 payload bytes, 56 in all.
int CArena::Init(u32 _size) {
  if (m_Base) return 0;
  _size &= ~7u;
  if (_size < HEADER_SIZE * 2 + MIN_PAYLOAD) return -1;
  // aligned_alloc wants a multiple of the alignment, so only this request is rounded up to 16;
  // m_Size keeps the 8-rounded size.
  m_Base = static_cast<unsigned char*>(std::aligned_alloc(16, (_size + 15) & ~15u));
  if (!m_Base) return -1;
  m_Size = _size;
  for (u32& head : m_SmallLists) head = NIL;
  m_LargeList = NIL;
  m_BytesInUse = 0;
  Header* first = At(0);
  m_End = _size - HEADER_SIZE;
  // The end header is an unlinked sentinel of size 0 that closes the address chain. Init(1000)
  // gives the first block a 952-byte payload and the sentinel offset 976.
  Header* end = At(m_End);
  *first = Header{NIL, m_End, (_size - 2 * HEADER_SIZE) | FREE_FLAG, NIL, NIL, 0};
  *end = Header{0, NIL, FREE_FLAG, NIL, NIL, 0};
  Link(first);
  return 0;
}

CArena::Header* CArena::At(u32 _offset) const {
  return reinterpret_cast<Header*>(m_Base + _offset);
}

u32 CArena::OffsetOf(const Header* _header) const {
  return static_cast<u32>(reinterpret_cast<const unsigned char*>(_header) - m_Base);
}

CArena::Header* CArena::HeaderOf(const void* _payload) const {
  return reinterpret_cast<Header*>(const_cast<unsigned char*>(static_cast<const unsigned char*>(_payload)) -
                                   HEADER_SIZE);
}

void* CArena::PayloadOf(Header* _header) const {
  return reinterpret_cast<unsigned char*>(_header) + HEADER_SIZE;
}

// Sizes are multiples of 8, so each small list holds exactly one size; everything from 1024 up
// shares the unsorted large list.
u32* CArena::ListHead(u32 _payload) {
  return _payload < SMALL_LIMIT ? &m_SmallLists[_payload / 8] : &m_LargeList;
}

// Link and Unlink choose the list from the size, so a block's size may change only while it is
// unlinked.
void CArena::Link(Header* _header) {
  u32* head = ListHead(_header->sizeFree & SIZE_MASK);
  _header->prevFree = NIL;
  _header->nextFree = *head;
  if (*head != NIL) At(*head)->prevFree = OffsetOf(_header);
  *head = OffsetOf(_header);
}

void CArena::Unlink(Header* _header) {
  if (_header->prevFree != NIL) {
    At(_header->prevFree)->nextFree = _header->nextFree;
  } else {
    *ListHead(_header->sizeFree & SIZE_MASK) = _header->nextFree;
  }
  if (_header->nextFree != NIL) At(_header->nextFree)->prevFree = _header->prevFree;
  _header->nextFree = _header->prevFree = NIL;
}

CArena::Header* CArena::TakeFirst(u32 _list) {
  if (m_SmallLists[_list] == NIL) return nullptr;
  Header* header = At(m_SmallLists[_list]);
  Unlink(header);
  return header;
}

// Cuts _size bytes off the front and links the rest as free, but only when the rest can hold a
// header and 8 bytes; otherwise the block stays whole.
void CArena::Split(Header* _header, u32 _size) {
  const u32 payload = _header->sizeFree & SIZE_MASK;
  if (payload < _size + HEADER_SIZE + MIN_PAYLOAD) return;
  const u32 restOffset = OffsetOf(_header) + HEADER_SIZE + _size;
  Header* rest = At(restOffset);
  *rest = Header{OffsetOf(_header), _header->next, (payload - _size - HEADER_SIZE) | FREE_FLAG, NIL, NIL, 0};
  At(_header->next)->prev = restOffset;
  _header->next = restOffset;
  _header->sizeFree = (_header->sizeFree & FREE_FLAG) | _size;
  Link(rest);
}

void* CArena::Allocate(u32 _request) {
  if (!m_Base) return nullptr;
  // A request of 13 becomes 16 and list 2.
  u32 size = ((_request & SIZE_MASK) + 7u) & ~7u & SIZE_MASK;
  if (size < MIN_PAYLOAD) size = MIN_PAYLOAD;
  Header* found = nullptr;
  const u32 list = size / 8;
  if (size < SMALL_LIMIT) {
    found = TakeFirst(list);
    // Blocks up to three lists larger are taken whole: at most 24 bytes bigger, they cannot be
    // split, which needs 32 spare bytes.
    const u32 upper = (list + 3) % SMALL_LIST_COUNT;
    for (u32 k = list + 1; !found && k <= upper && k < SMALL_LIST_COUNT; ++k) found = TakeFirst(k);
  }
  if (!found) {
    for (u32 at = m_LargeList; at != NIL; at = At(at)->nextFree) {
      if ((At(at)->sizeFree & SIZE_MASK) >= size) {
        found = At(at);
        Unlink(found);
        Split(found, size);
        break;
      }
    }
  }
  if (!found && size < SMALL_LIMIT) {
    // Last resort: a larger small block, split when it has 32 or more spare bytes; a 48-byte block
    // serves 16 and leaves a free 8-byte block.
    for (u32 k = list + 3; !found && k < SMALL_LIST_COUNT; ++k) {
      found = TakeFirst(k);
      if (found) Split(found, size);
    }
  }
  if (!found) {
    // Logged at the first failure only; later failures return null silently.
    if (!m_ReportedExhaustion) {
      m_ReportedExhaustion = true;
      VQ_LOG("lua", vq::diag::LogError, "lua arena exhausted (%u bytes in use)", m_BytesInUse);
    }
    return nullptr;
  }
  found->sizeFree &= SIZE_MASK;
  // Counts the header and the whole payload, which exceeds the request when the block was not
  // split.
  m_BytesInUse += found->sizeFree + HEADER_SIZE;
  ++m_Allocations;
  return PayloadOf(found);
}

void* CArena::Reallocate(void* _pointer, u32 _size) {
  if (!_pointer) return Allocate(_size);
  if (_size == 0) {
    Free(_pointer);
    return nullptr;
  }
  const u32 current = HeaderOf(_pointer)->sizeFree & SIZE_MASK;
  // Current 64 stays in place for a request of 60 (4 < 8) but moves for 48 (16 >= 8); a growth
  // always moves, even beside a free block.
  if (current >= _size && current - _size < current / 8) return _pointer;
  void* moved = Allocate(_size);
  // Lua takes a shrink to succeed always (its collector shrinks its buffers and raises "not
  // enough memory" otherwise): with no block free for the smaller size, the block stays.
  if (!moved) return current >= _size ? _pointer : nullptr;
  std::memcpy(moved, _pointer, current < _size ? current : _size);
  Free(_pointer);
  return moved;
}

void CArena::Free(void* _pointer) {
  if (!_pointer || !m_Base) return;
  Header* header = HeaderOf(_pointer);
  m_BytesInUse -= (header->sizeFree & SIZE_MASK) + HEADER_SIZE;
  header->sizeFree |= FREE_FLAG;
  Release(header);
}

// Absorbs each free neighbour, unlinking it before its size changes, and links the result once.
// Freeing 16 between free 8 and free 40 gives 8+24+16+24+40 = 112.
void CArena::Release(Header* _header) {
  for (;;) {
    const u32 payload = _header->sizeFree & SIZE_MASK;
    if (_header->prev != NIL && (At(_header->prev)->sizeFree & FREE_FLAG)) {
      Header* previous = At(_header->prev);
      Unlink(previous);
      previous->sizeFree = ((previous->sizeFree & SIZE_MASK) + payload + HEADER_SIZE) | FREE_FLAG;
      previous->next = _header->next;
      At(_header->next)->prev = OffsetOf(previous);
      _header = previous;
      continue;
    }
    // The sentinel carries the free flag, so the m_End check keeps it from being merged.
    if (_header->next != m_End && (At(_header->next)->sizeFree & FREE_FLAG)) {
      Header* following = At(_header->next);
      Unlink(following);
      _header->sizeFree = (payload + (following->sizeFree & SIZE_MASK) + HEADER_SIZE) | FREE_FLAG;
      _header->next = following->next;
      At(following->next)->prev = OffsetOf(_header);
      continue;
    }
    Link(_header);
    return;
  }
}

u32 CArena::GetPayloadSize(const void* _pointer) const {
  return HeaderOf(_pointer)->sizeFree & SIZE_MASK;
}

u32 CArena::CountFreeBlocks() const {
  u32 count = 0;
  if (!m_Base) return 0;
  for (u32 at = 0; at != m_End; at = At(at)->next) {
    if (At(at)->sizeFree & FREE_FLAG) ++count;
  }
  return count;
}

bool CArena::Owns(const void* _pointer) const {
  const unsigned char* p = static_cast<const unsigned char*>(_pointer);
  return m_Base && p >= m_Base && p < m_Base + m_Size;
}

namespace LuaArena {
CArena& Instance() {
  // Never released: Lua states may be closed by exit-time destructors of other globals.
  static CArena* arena = new CArena;
  return *arena;
}
int Init(u32 _size) { return Instance().Init(_size); }
bool IsInitialized() { return Instance().IsInitialized(); }
void* Allocate(u32 _request) { return Instance().Allocate(_request); }
void* Reallocate(void* _pointer, u32 _size) { return Instance().Reallocate(_pointer, _size); }
void Free(void* _pointer) { Instance().Free(_pointer); }
u32 GetBytesInUse() { return Instance().GetBytesInUse(); }
}  // namespace LuaArena

u32 GetLuaMemoryInUse() { return LuaArena::GetBytesInUse(); }

void* LuaAlloc(void*, void* _pointer, std::size_t, std::size_t _newSize) {
  if (_newSize == 0) {
    LuaArena::Free(_pointer);
    return nullptr;
  }
  // Above this, the rounding in Allocate would pass 31 bits; null instead makes Lua raise its
  // memory error.
  if (_newSize > 0x7FFFFFF8u) return nullptr;
  return LuaArena::Reallocate(_pointer, static_cast<u32>(_newSize));
}

}  // namespace vexbind

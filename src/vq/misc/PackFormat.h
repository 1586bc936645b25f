// The layout of game.pack and the checks that a mapped pack must pass before any lookup
// trusts it. Shared by the pack reader and the pack writer tool.
#pragma once
#include <cstddef>
#include <string>

#include "vq/misc/Types.h"

namespace vq::misc::pack {

constexpr u32 kMagic = 0x01505156;  // 'V', 'Q', 'P', 1
constexpr u32 kHeaderSize = 12;
constexpr u16 kNameCapacity = 112;
constexpr std::size_t kMaxNameLength = kNameCapacity - 1;

struct Record {
  u16 size;
  u16 capacity;
  u16 hash;
  u16 unused;
  char name[kNameCapacity];
  u32 dataSize;
  u32 offset;
};
static_assert(sizeof(Record) == 128, "the directory record is 128 bytes on disk");

struct Header {
  u32 magic;
  u32 count;
  u32 totalSize;
};
static_assert(sizeof(Header) == kHeaderSize, "the header is 12 bytes on disk");

// The 16-bit name hash of fixed-capacity strings: a right rotation by one bit, then the next
// little-endian 16-bit word added; an odd length takes the terminator into the last word.
u16 CalcHash(const char* _name, std::size_t _length);

// Three-way order of names: unsigned bytes, and a name before every longer one it begins.
int CompareNames(const char* _a, std::size_t _aLength, const char* _b, std::size_t _bLength);

// Null when _image (4-aligned, _size bytes) is a well-formed pack: magic, total size, the
// directory inside the file, every name terminated and hashed, every data block inside the
// file behind the directory and 4-aligned, and the names strictly ascending. Otherwise the
// reason, for the log.
const char* Validate(const void* _image, std::size_t _size);

}  // namespace vq::misc::pack

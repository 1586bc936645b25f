/*
 * Computes name hashes and name order, and checks a mapped pack image field by field. Validate
 * checks the header first, then each directory record in turn. It uses the same hash and order
 * that the writer used to build the directory, so a pack the writer built passes.
 */
#include "vq/misc/PackFormat.h"

#include <cstring>

namespace vq::misc::pack {

u16 CalcHash(const char* _name, std::size_t _length) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(_name);
  u32 h = 0;
  for (std::size_t i = 0; i < _length; i += 2) {
    // For an odd length, the last word takes zero as its high byte. For a length of 3, the word at
    // i = 2 is p[2] alone.
    const u32 word = p[i] | (i + 1 < _length ? static_cast<u32>(p[i + 1]) << 8 : 0u);
    // Rotates the 16-bit state right by one: bit 0 moves to bit 15.
    h = ((h >> 1) | ((h & 1) << 15)) & 0xFFFF;
    h = (h + word) & 0xFFFF;
  }
  // A zero result is stored as 1, so no name ever hashes to 0.
  return h == 0 ? 1 : static_cast<u16>(h);
}

int CompareNames(const char* _a, std::size_t _aLength, const char* _b, std::size_t _bLength) {
  const int c = std::memcmp(_a, _b, _aLength < _bLength ? _aLength : _bLength);
  if (c != 0) return c;
  return _aLength < _bLength ? -1 : (_aLength > _bLength ? 1 : 0);
}

const char* Validate(const void* _image, std::size_t _size) {
  if (!_image || _size < kHeaderSize) return "shorter than its header";
  const Header* header = static_cast<const Header*>(_image);
  if (header->magic != kMagic) return "wrong magic";
  if (header->totalSize != _size) return "total size differs from the file size";
  // This is computed in 64 bits so that count * 128 cannot wrap a u32 and slip past the size
  // check.
  const u64 directoryEnd = kHeaderSize + static_cast<u64>(header->count) * sizeof(Record);
  if (directoryEnd > _size) return "directory past the end";
  const Record* records = reinterpret_cast<const Record*>(static_cast<const char*>(_image) + kHeaderSize);
  for (u32 i = 0; i < header->count; ++i) {
    const Record& r = records[i];
    // The size is checked first, so name[r.size] indexes at most name[111] inside the 112-byte
    // array. The memchr test refuses a zero byte inside the name.
    if (r.size > kMaxNameLength || r.name[r.size] != '\0' || std::memchr(r.name, 0, r.size)) {
      return "bad name";
    }
    if (r.hash != CalcHash(r.name, r.size)) return "bad name hash";
    // The 4 bytes just before each block are its size word, so even the first block starts at
    // least 4 bytes behind the directory. The end of the block is summed in 64 bits.
    if (r.offset % 4 != 0 || r.offset < directoryEnd + 4 ||
        static_cast<u64>(r.offset) + r.dataSize > _size) {
      return "data block outside the file";
    }
    // Strictly ascending order also refuses two records with the same name.
    if (i > 0 && CompareNames(records[i - 1].name, records[i - 1].size, r.name, r.size) >= 0) {
      return "directory not sorted";
    }
  }
  return nullptr;
}

}  // namespace vq::misc::pack

// The string-table image: magic, u32 count, count x {i32 id, u32 byte offset} sorted by id,
// then zero-terminated UTF-16LE texts. The same bytes on disk, in the pack and in memory.
#pragma once
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "vq/misc/Types.h"

namespace vq::misc::strings {

constexpr u32 kDumpMagic = 0x01363153;      // 'S', '1', '6', 1: properties/strings.bindump
constexpr u32 kCompiledMagic = 0x4C363153;  // 'S', '1', '6', 'L': compiled or .bin_utf16le
constexpr u32 kHeaderSize = 8;

struct Record {
  s32 id;
  u32 offset;
};

// True when the image (2-aligned) has the magic and every record and text lies inside it:
// the records fit, each offset is 2-aligned and behind the records, each text ends inside.
bool IsValidImage(const void* _image, std::size_t _size, u32 _magic);

// A compiled image of the texts, sorted by id (a stable sort: equal ids keep their order);
// u32 storage keeps it aligned.
std::vector<u32> BuildImage(std::vector<std::pair<s32, std::u16string>> _texts, u32 _magic);

// The text of _id inside a valid image, or null.
const char16_t* FindText(const void* _image, s32 _id);

}  // namespace vq::misc::strings

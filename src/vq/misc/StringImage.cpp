/*
 * Builds and reads a string table image: two u32 header words (magic and record count), a Record
 * array of id and byte offset sorted by id, then the UTF-16 texts, each followed by a zero.
 * BuildImage writes such an image into zero-filled u32 storage, IsValidImage checks a loaded
 * buffer before use, and FindText binary-searches the records by id through FindSorted.
 */
#include "vq/misc/StringImage.h"
#include "vq/misc/SortedSearch.h"

#include <algorithm>
#include <cstring>

namespace vq::misc::strings {

bool IsValidImage(const void* _image, std::size_t _size, u32 _magic) {
  // The image must be 2-byte aligned so that its texts can be read as char16_t.
  if (!_image || _size < kHeaderSize || reinterpret_cast<std::uintptr_t>(_image) % 2 != 0) return false;
  const u32* header = static_cast<const u32*>(_image);
  if (header[0] != _magic) return false;
  // Computed in 64 bits, so a huge record count cannot wrap and pass the size check.
  const u64 recordsEnd = kHeaderSize + static_cast<u64>(header[1]) * sizeof(Record);
  if (recordsEnd > _size) return false;
  const Record* records = reinterpret_cast<const Record*>(static_cast<const char*>(_image) + kHeaderSize);
  // The size is rounded down to even, so the terminator search never reads a half character past
  // the buffer.
  const char16_t* end = reinterpret_cast<const char16_t*>(static_cast<const char*>(_image) + (_size & ~std::size_t(1)));
  for (u32 i = 0; i < header[1]; ++i) {
    const u32 offset = records[i].offset;
    // Each offset must be even, past the record array and inside the buffer; only a terminator
    // before end is required of the text.
    if (offset % 2 != 0 || offset < recordsEnd || offset >= _size) return false;
    const char16_t* text = reinterpret_cast<const char16_t*>(static_cast<const char*>(_image) + offset);
    if (std::find(text, end, u'\0') == end) return false;
  }
  return true;
}

std::vector<u32> BuildImage(std::vector<std::pair<s32, std::u16string>> _texts, u32 _magic) {
  // Equal ids keep their order; std::stable_sort's buffer trips AddressSanitizer on libstdc++ 12.
  std::vector<std::size_t> order(_texts.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // The original index breaks ties, so equal ids keep their input order.
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return _texts[a].first != _texts[b].first ? _texts[a].first < _texts[b].first : a < b;
  });
  std::vector<std::pair<s32, std::u16string>> sorted;
  sorted.reserve(_texts.size());
  for (const std::size_t i : order) sorted.push_back(std::move(_texts[i]));
  _texts = std::move(sorted);
  std::size_t size = kHeaderSize + _texts.size() * sizeof(Record);
  // Each text takes two bytes per character plus two for the terminator, which the zero-filled
  // storage already holds: "abc" takes 8 bytes.
  for (const auto& t : _texts) size += (t.second.size() + 1) * 2;
  std::vector<u32> storage((size + 3) / 4, 0);
  char* image = reinterpret_cast<char*>(storage.data());
  const u32 header[2] = {_magic, static_cast<u32>(_texts.size())};
  std::memcpy(image, header, sizeof(header));
  std::size_t at = kHeaderSize + _texts.size() * sizeof(Record);
  for (std::size_t i = 0; i < _texts.size(); ++i) {
    // Offsets are in bytes from the start of the image.
    const Record r{_texts[i].first, static_cast<u32>(at)};
    std::memcpy(image + kHeaderSize + i * sizeof(Record), &r, sizeof(r));
    std::memcpy(image + at, _texts[i].second.data(), _texts[i].second.size() * 2);
    at += (_texts[i].second.size() + 1) * 2;
  }
  return storage;
}

const char16_t* FindText(const void* _image, s32 _id) {
  if (!_image) return nullptr;
  // The count and records are read with no size check, so the image should be one IsValidImage
  // accepted.
  const u32 count = static_cast<const u32*>(_image)[1];
  if (count == 0) return nullptr;
  const Record* records = reinterpret_cast<const Record*>(static_cast<const char*>(_image) + kHeaderSize);
  // With duplicate ids the search may return any one of them.
  const Record* found = FindSorted(records, count, [&](const Record& _r) { return CompareKeys(_r.id, _id); });
  return found ? reinterpret_cast<const char16_t*>(static_cast<const char*>(_image) + found->offset) : nullptr;
}

}  // namespace vq::misc::strings

// Ogg pages of fuzzed input made whole again, shared by the entries of the Ogg readers.
#pragma once
#include <ogg/ogg.h>

#include <cstddef>
#include <cstring>

#include "vq/misc/Types.h"

namespace k47fuzz {

// Every page whose header and body lie inside the input gets a correct checksum, so that
// damage past the Ogg layer reaches the codec's decoder instead of the page being dropped.
inline void RepairOggPageChecksums(vq::u8* _data, std::size_t _size) {
  constexpr std::size_t kFixedHeader = 27;
  for (std::size_t at = 0; at + kFixedHeader <= _size; ++at) {
    if (std::memcmp(_data + at, "OggS", 4) != 0) continue;
    const std::size_t segments = _data[at + 26];
    if (at + kFixedHeader + segments > _size) break;
    std::size_t body = 0;
    for (std::size_t i = 0; i < segments; ++i) body += _data[at + kFixedHeader + i];
    const std::size_t headerLength = kFixedHeader + segments;
    if (at + headerLength + body > _size) continue;
    ogg_page page;
    page.header = _data + at;
    page.header_len = long(headerLength);
    page.body = _data + at + headerLength;
    page.body_len = long(body);
    ogg_page_checksum_set(&page);
  }
}

}  // namespace k47fuzz

// Checksums and gzip copies of whole files.
#pragma once
#include "vq/misc/Types.h"

namespace vq::misc {

// Reflected CRC-32 (table 0xEDB88320) starting at 0 and without the final inversion, as the
// game's stored checksums were made; 0xFFFFFFFF when the file cannot be mapped (or is empty).
u32 CalcFileCRC(const char16_t* _path);
u32 CalcCRC(const void* _data, std::size_t _size, u32 _crc = 0);

// gzip (level 6) of _source into _target, and back, written as a safe save (SafeSave.h): a
// link is followed, a character device written directly. False on any read, write or close
// error, which leaves the target as it was.
bool Compress(const char16_t* _source, const char16_t* _target);
bool Uncompress(const char16_t* _source, const char16_t* _target);

}  // namespace vq::misc

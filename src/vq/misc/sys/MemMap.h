// Read-only memory mappings of whole files, kept in a small table so a mapping is
// released by its address alone. Files that are empty or of 4 GB and more are not mapped.
#pragma once
#include "vq/misc/Types.h"

namespace vq::misc::sys {

constexpr int kMaxMappings = 256;

// Null when the file is missing, empty, too large or the table is full. A path that is
// not found as given is looked up again with `\` read as `/` and without regard to case.
const void* MapFile(const char* _path, u32* _size);
const void* MapFile(const char16_t* _path, u32* _size);
void UnmapFile(const void* _map);
// 0 for an address that is not the start of a mapping.
u32 GetMappedSize(const void* _map);

}  // namespace vq::misc::sys

// Read-only views of whole files, kept in a small table so a view is released by its
// address alone. Files that are empty or of 4 GB and more are not mapped. Small files are
// read into memory instead: unmapping costs every processor that runs one of the
// program's threads a TLB flush, far more than copying a small file from the page cache.
#pragma once
#include "vq/misc/Types.h"

namespace vq::misc::sys {

constexpr int kMaxMappings = 256;
// Files up to this size are read; larger ones are mapped.
constexpr u32 kReadWholeFileLimit = 4u * 1024 * 1024;

// Null when the file is missing, empty, too large or the table is full. A path that is
// not found as given is looked up again with `\` read as `/` and without regard to case.
const void* MapFile(const char* _path, u32* _size);
const void* MapFile(const char16_t* _path, u32* _size);
void UnmapFile(const void* _map);
// 0 for an address that is not the start of a mapping.
u32 GetMappedSize(const void* _map);

}  // namespace vq::misc::sys

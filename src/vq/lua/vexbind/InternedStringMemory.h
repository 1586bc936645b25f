// Memory of the interned-name pool: one process-wide chunk buffer that lives as long as the
// process, since pooled names are referred to from everywhere and never freed.
#pragma once
#include "vq/misc/Types.h"

namespace vexbind {

constexpr vq::u32 InternedStringChunkSize = 65536;

void* AllocateInternedStringMemory(vq::u32 _bytes);

}  // namespace vexbind

// The engine's fixed-width integer names, seen from the binding layer's namespace.
#pragma once
#include "vq/misc/Types.h"

namespace vexbind {
using vq::s16;
using vq::s32;
using vq::s64;
using vq::s8;
using vq::u16;
using vq::u32;
using vq::u64;
using vq::u8;
}  // namespace vexbind

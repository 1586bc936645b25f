// Fixed-width integer names used across the engine. Windows widths are kept on purpose:
// a Windows `long` is 32 bits, and stored images and scripts rely on that.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vq {
using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;
using s8 = std::int8_t;
using s16 = std::int16_t;
using s32 = std::int32_t;
using s64 = std::int64_t;
}  // namespace vq

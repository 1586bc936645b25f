// Conversions between the scalar types of the geometry values. They follow the engine's
// rules (float to integer truncates toward zero, a narrower integer keeps the low bits),
// but never leave the defined range of C++: a NaN becomes 0 and an out-of-range float
// saturates, so damaged data cannot turn a conversion into undefined behaviour.
#pragma once
#include <limits>
#include <type_traits>

#include "vq/misc/Types.h"

namespace vq::misc {

// The type in which edge sums and differences of a scalar type are computed without
// overflow: floats stay single precision, integers widen to 64 bits.
template <typename T>
using WideScalar = std::conditional_t<std::is_floating_point_v<T>, T, s64>;

template <typename To, typename From>
constexpr To ScalarCast(From _value) {
  static_assert(std::is_arithmetic_v<To> && std::is_arithmetic_v<From>);
  if constexpr (std::is_floating_point_v<To>) {
    return static_cast<To>(_value);
  } else if constexpr (std::is_floating_point_v<From>) {
    // Truncate into 32 bits first, then keep the low bits like any integer narrowing.
    constexpr From kMin = static_cast<From>(std::numeric_limits<s32>::min());
    constexpr From kLimit = -kMin;  // 2^31, exactly representable
    s32 truncated = 0;
    if (_value != _value) {
      truncated = 0;
    } else if (_value >= kLimit) {
      truncated = std::numeric_limits<s32>::max();
    } else if (_value <= kMin) {
      truncated = std::numeric_limits<s32>::min();
    } else {
      truncated = static_cast<s32>(_value);
    }
    return ScalarCast<To>(truncated);
  } else {
    // Integer to integer: modulo 2^n through the unsigned type of the target.
    using UnsignedTo = std::make_unsigned_t<To>;
    return static_cast<To>(static_cast<UnsignedTo>(static_cast<u64>(_value)));
  }
}

// 32-bit integer arithmetic that wraps instead of overflowing (the engine's values are
// 32-bit Windows integers; scripts may push them past the range).
constexpr s32 WrapAdd(s32 _a, s32 _b) {
  return static_cast<s32>(static_cast<u32>(_a) + static_cast<u32>(_b));
}
constexpr s32 WrapSub(s32 _a, s32 _b) {
  return static_cast<s32>(static_cast<u32>(_a) - static_cast<u32>(_b));
}
constexpr s32 WrapMul(s32 _a, s32 _b) {
  return static_cast<s32>(static_cast<u32>(_a) * static_cast<u32>(_b));
}

// Integer division truncating toward zero. Dividing by zero gives 0 and the smallest
// value divided by -1 wraps to itself, where the processor would fault.
constexpr s32 SafeDivide(s32 _a, s32 _b) {
  if (_b == 0) {
    return 0;
  }
  if (_b == -1) {
    return WrapSub(0, _a);
  }
  return _a / _b;
}

}  // namespace vq::misc

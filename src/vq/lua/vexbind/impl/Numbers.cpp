// Number conversions (see Numbers.h).
#include "vq/lua/vexbind/impl/Numbers.h"

#include <cfloat>
#include <cmath>

namespace vexbind::i {

s32 NumberToInt(double _number) {
  if (!(_number > -2147483649.0 && _number < 2147483648.0)) return s32(-2147483647 - 1);
  return s32(_number);
}

u32 NumberToUnsigned(double _number) {
  if (!(_number >= -9223372036854775808.0 && _number < 9223372036854775808.0)) {
    return 0;  // the low 32 bits of the 64-bit "integer indefinite" value
  }
  return u32(u64(s64(_number)));
}

float NumberToFloat(double _number) {
  if (std::isnan(_number)) return NAN;
  if (_number > FLT_MAX) return INFINITY;
  if (_number < -FLT_MAX) return -INFINITY;
  return float(_number);
}

}  // namespace vexbind::i

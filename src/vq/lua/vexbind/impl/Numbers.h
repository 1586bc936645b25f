// Conversions of Lua numbers to native integers with the results that scripts rely on:
// truncation toward zero, and -2147483648 for what does not fit (NaN included), never
// undefined behaviour.
#pragma once
#include "vq/lua/vexbind/impl/Types.h"

namespace vexbind::i {

s32 NumberToInt(double _number);
// Through a signed 64-bit truncation whose low 32 bits are kept: -1 gives 4294967295.
u32 NumberToUnsigned(double _number);
// Out-of-range values become infinities, as the hardware conversion would give.
float NumberToFloat(double _number);

}  // namespace vexbind::i

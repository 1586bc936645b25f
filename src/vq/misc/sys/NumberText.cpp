// "C"-locale number reading (see NumberText.h).
#include "vq/misc/sys/NumberText.h"

#include <locale.h>
#include <stdlib.h>

namespace vq::misc::sys {

double TextToDouble(const char* _text) {
  if (!_text) return 0.0;
  // Made once and kept for the program's life.
  static const locale_t s_C = ::newlocale(LC_ALL_MASK, "C", locale_t(0));
  if (!s_C) return ::strtod(_text, nullptr);
  return ::strtod_l(_text, nullptr, s_C);
}

}  // namespace vq::misc::sys

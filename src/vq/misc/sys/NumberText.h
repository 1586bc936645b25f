// Numbers read from text as the "C" locale reads them, whatever locale the process (or a
// script, through os.setlocale) has chosen.
#pragma once

namespace vq::misc::sys {

// What strtod reads at the start of _text in the "C" locale (leading white space, a sign,
// decimal or hexadecimal digits, an exponent, "inf", "nan"); 0 for null or no number.
double TextToDouble(const char* _text);

}  // namespace vq::misc::sys

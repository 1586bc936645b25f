// Wall-clock time and the time texts stored in the game's saved files.
#pragma once
#include <string>

#include "vq/misc/Types.h"

namespace vq::misc::sys {

// Seconds since 1970.
void GetTime(s64& _time);
// "%04d.%02d.%02d.%02d.%02d.%02d" of the local time's raw fields: the year counted from 1900
// and the month from 0 (2010-06-12 14:30:05 is "0110.05.12.14.30.05"), as saved files hold it.
void TimeToText(s64 _time, std::string& _text);
// The reverse; the daylight-saving state is taken from the date itself, so a round trip
// keeps the time in summer too. False for a text that is not of that form.
bool TextToTime(s64& _time, const char* _text);
// The UTC date of the time in the short date form of the user's locale (its D_FMT).
bool TimeToDateText(s64 _time, std::string& _text);

}  // namespace vq::misc::sys

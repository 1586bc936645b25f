#include "vq/misc/sys/Time.h"

#include <cstdio>
#include <ctime>

#include "vq/misc/Format.h"

namespace vq::misc::sys {

void GetTime(s64& _time) { _time = static_cast<s64>(std::time(nullptr)); }

void TimeToText(s64 _time, std::string& _text) {
  const std::time_t t = static_cast<std::time_t>(_time);
  std::tm local {};
  if (!::localtime_r(&t, &local)) {
    _text.clear();
    return;
  }
  _text = Format("%04d.%02d.%02d.%02d.%02d.%02d", local.tm_year, local.tm_mon, local.tm_mday,
                 local.tm_hour, local.tm_min, local.tm_sec);
}

bool TextToTime(s64& _time, const char* _text) {
  if (!_text) return false;
  std::tm local {};
  if (std::sscanf(_text, "%d.%d.%d.%d.%d.%d", &local.tm_year, &local.tm_mon, &local.tm_mday,
                  &local.tm_hour, &local.tm_min, &local.tm_sec) != 6) {
    return false;
  }
  local.tm_isdst = -1;
  const std::time_t t = std::mktime(&local);
  if (t == static_cast<std::time_t>(-1)) return false;
  _time = static_cast<s64>(t);
  return true;
}

bool TimeToDateText(s64 _time, std::string& _text) {
  const std::time_t t = static_cast<std::time_t>(_time);
  std::tm utc {};
  char buffer[64];
  if (!::gmtime_r(&t, &utc)) return false;
  const std::size_t length = std::strftime(buffer, sizeof(buffer), "%x", &utc);
  if (length == 0) return false;
  _text.assign(buffer, length);
  return true;
}

}  // namespace vq::misc::sys

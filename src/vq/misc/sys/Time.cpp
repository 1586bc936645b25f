#include "vq/misc/sys/Time.h"

#include <langinfo.h>
#include <locale.h>
#include <time.h>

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
  if (!::gmtime_r(&t, &utc)) return false;
  // The user's date form comes from LC_ALL, LC_TIME or LANG; the program's own locale stays
  // "C" (numbers in data files must not change with it). Unknown locales fall back to "C".
  locale_t user = ::newlocale(LC_TIME_MASK, "", locale_t(0));
  if (!user) user = ::newlocale(LC_TIME_MASK, "C", locale_t(0));
  if (!user) return false;
  char buffer[64];
  const std::size_t length = ::strftime_l(buffer, sizeof(buffer), ::nl_langinfo_l(D_FMT, user), &utc, user);
  ::freelocale(user);
  if (length == 0) return false;
  _text.assign(buffer, length);
  return true;
}

}  // namespace vq::misc::sys

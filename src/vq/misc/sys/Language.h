// The user's interface language, as a short code such as "de".
#pragma once
#include <cstddef>

namespace vq::misc::sys {

constexpr std::size_t kLanguageBufferSize = 64;

// The override when one was set, else the language of LC_ALL, LC_MESSAGES or LANG (the first
// one set; "de_DE.UTF-8" gives "de"). False for the "C" and "POSIX" locales and for codes
// that are not plain letters: the code becomes part of a data path.
bool GetCurrentUserPreferredLanguage(char (&_buffer)[kLanguageBufferSize]);
// An override, such as "en-US"; letters, digits and '-' only. Null or empty removes it.
void SetUserPreferredLanguage(const char* _code);

}  // namespace vq::misc::sys

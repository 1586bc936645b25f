/*
 * Takes a language code from the stored override or from the locale variables and trims a locale
 * name to its language part. The result is checked before it is copied, with its terminator, into
 * the caller's fixed buffer.
 */
#include "vq/misc/sys/Language.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace vq::misc::sys {
namespace {

std::string g_Override;

bool IsSafeCode(const std::string& _code) {
  // A code must be shorter than kLanguageBufferSize, which leaves room for the terminating zero
  // that the copy writes.
  if (_code.empty() || _code.size() >= kLanguageBufferSize) return false;
  for (const char c : _code) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
  }
  return std::isalpha(static_cast<unsigned char>(_code[0])) != 0;
}

}  // namespace

bool GetCurrentUserPreferredLanguage(char (&_buffer)[kLanguageBufferSize]) {
  std::string code = g_Override;
  if (code.empty()) {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* value = std::getenv(name);
      if (value && *value) {
        code = value;
        break;
      }
    }
    // When none of '_', '.', '@' appears, find_first_of gives npos and substr keeps the whole
    // text. For example, "pt_BR.UTF-8" gives "pt".
    code = code.substr(0, code.find_first_of("_.@"));
    if (code == "C" || code == "POSIX") return false;
    for (const char c : code) {
      if (!std::isalpha(static_cast<unsigned char>(c))) return false;
    }
  }
  if (!IsSafeCode(code)) return false;
  std::memcpy(_buffer, code.c_str(), code.size() + 1);
  return true;
}

void SetUserPreferredLanguage(const char* _code) {
  const std::string code = _code ? _code : "";
  // An invalid code clears any earlier override rather than keeping it.
  g_Override = IsSafeCode(code) ? code : std::string();
}

}  // namespace vq::misc::sys

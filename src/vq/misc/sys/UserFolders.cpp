/*
 * Finds the per-user data root and turns names taken from data into single safe path components.
 */
#include "vq/misc/sys/UserFolders.h"

#include <cstdlib>

namespace vq::misc::sys {

std::string GetUserDataRoot() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is ignored, and the HOME fallback is used instead.
  if (xdg && *xdg == '/') return xdg;
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.local/share";
}

std::u16string SafeFolderName(const std::u16string& _name) {
  if (_name == u"." || _name == u"..") return u"_";
  std::u16string safe = _name;
  for (char16_t& c : safe)
    if (c == u'/' || c == u'\\' || c == 0) c = u'_';
  return safe;
}

}  // namespace vq::misc::sys

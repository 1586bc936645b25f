#include "vq/misc/sys/Permissions.h"

#include <dirent.h>
#include <sys/stat.h>

#include <string>

#include "vq/misc/Utf.h"

namespace vq::misc::sys {
namespace {

void Restrict(const std::string& _path, bool _inherit, int _depth) {
  struct stat info {};
  if (::lstat(_path.c_str(), &info) != 0 || S_ISLNK(info.st_mode)) return;
  if (S_ISDIR(info.st_mode)) {
    ::chmod(_path.c_str(), 0700);
    if (!_inherit || _depth > 32) return;
    DIR* dir = ::opendir(_path.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") Restrict(_path + "/" + name, true, _depth + 1);
    }
    ::closedir(dir);
  } else if (S_ISREG(info.st_mode)) {
    ::chmod(_path.c_str(), 0600);
  }
}

}  // namespace

void SetOwnerOnlyAccess(const char16_t* _path, bool _inherit) {
  if (_path && *_path) Restrict(Utf16ToUtf8(_path), _inherit, 0);
}

}  // namespace vq::misc::sys

#include "vq/misc/sys/Permissions.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "vq/misc/Utf.h"

namespace vq::misc::sys {
namespace {

// Deeper folders are left as they are: a save folder is never that deep.
constexpr int kMaxDepth = 32;

// Takes group and others' rights and gives the owner read and write (and a folder's search),
// keeping what else the owner had: a program below stays runnable.
mode_t OwnerOnly(mode_t _mode, bool _folder) { return (_mode & S_IRWXU) | (_folder ? S_IRWXU : S_IRUSR | S_IWUSR); }

void RestrictBelow(int _folder, int _depth);

// Each name is opened relative to its folder's descriptor without following a link, and what
// was opened is what is looked at and changed (through its descriptor's name in /proc): a link
// met below the folder is never walked into, nor one swapped in for a file between the look and
// the change.
void Restrict(int _folder, const char* _name, bool _inherit, int _depth, bool _folderOnly = false) {
  const int fd = ::openat(_folder, _name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  struct stat info {};
  const bool folder = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
  if (folder || (S_ISREG(info.st_mode) && !_folderOnly)) {
    ::chmod(("/proc/self/fd/" + std::to_string(fd)).c_str(), OwnerOnly(info.st_mode, folder));
    if (folder && _inherit && _depth < kMaxDepth) RestrictBelow(fd, _depth);
  }
  ::close(fd);
}

void RestrictBelow(int _folder, int _depth) {
  const int fd = ::openat(_folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") Restrict(::dirfd(dir), name.c_str(), true, _depth + 1);
  }
  ::closedir(dir);
}

// The system follows a link that ends a name when a slash comes after it ("link/", "link/."),
// whatever O_NOFOLLOW says: those endings are taken off, so the link itself is what is looked
// at. Such a name names a folder or nothing (_folderOnly), as the system reads it.
std::string WithoutFolderEnding(std::string _name, bool& _folderOnly) {
  _folderOnly = false;
  for (;;) {
    if (_name.size() > 1 && _name.back() == '/') {
      _name.pop_back();
    } else if (_name.size() > 2 && _name.compare(_name.size() - 2, 2, "/.") == 0) {
      _name.pop_back();
    } else {
      return _name;
    }
    _folderOnly = true;
  }
}

}  // namespace

void SetOwnerOnlyAccess(const char16_t* _path, bool _inherit) {
  if (!_path || !*_path) return;
  bool folderOnly = false;
  const std::string name = WithoutFolderEnding(Utf16ToUtf8(_path), folderOnly);
  Restrict(AT_FDCWD, name.c_str(), _inherit, 0, folderOnly);
}

}  // namespace vq::misc::sys

// Files that are not regular files, made in a test's own folder: targets a writer must write
// into or refuse, but never replace or delete. No test aims a writer at a system file.
#pragma once
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace k47test {

// What a write may not change about a path: its kind and the file behind the name.
struct FileIdentity {
  mode_t type = 0;
  ino_t inode = 0;
  dev_t device = 0;  // what a device file stands for
  bool operator==(const FileIdentity& _o) const {
    return type == _o.type && inode == _o.inode && device == _o.device;
  }
};

inline FileIdentity IdentityOf(const std::string& _path) {
  struct stat info;
  if (::lstat(_path.c_str(), &info) != 0) return {};
  return {static_cast<mode_t>(info.st_mode & S_IFMT), info.st_ino, info.st_rdev};
}

inline bool MakeFifo(const std::string& _path) { return ::mkfifo(_path.c_str(), 0600) == 0; }

// A socket file that nothing listens on any more: it stays in the folder.
inline bool MakeSocket(const std::string& _path) {
  sockaddr_un address{};
  if (_path.size() >= sizeof(address.sun_path)) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, _path.c_str(), _path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
  ::close(fd);
  return bound;
}

// A character device of the test's own that stands for what /dev/null does (major 1, minor
// 3): writes into it vanish, and replacing it harms nothing. False where the user may not
// make devices (only root may); the caller then leaves that case out.
inline bool MakeNullDevice(const std::string& _path) {
  return ::mknod(_path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
}

}  // namespace k47test

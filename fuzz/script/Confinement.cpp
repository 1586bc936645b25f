#include "Confinement.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

namespace k47fuzz {

namespace {

std::string Failed(const std::string& _what) { return _what + ": " + std::strerror(errno); }

bool WriteSmallFile(const char* _path, const std::string& _text) {
  const int fd = ::open(_path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool written = ::write(fd, _text.data(), _text.size()) == ssize_t(_text.size());
  ::close(fd);
  return written;
}

// Root makes a mount namespace at once; another user makes it inside a user namespace of its
// own, where it keeps its own user and group ids.
std::string EnterNamespace() {
  if (::unshare(CLONE_NEWNS) == 0) return "";
  if (errno != EPERM) return Failed("a mount namespace");
  const uid_t uid = ::getuid();
  const gid_t gid = ::getgid();
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return Failed("a user and mount namespace");
  if (!WriteSmallFile("/proc/self/setgroups", "deny") ||
      !WriteSmallFile("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
      !WriteSmallFile("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1"))
    return Failed("the user namespace's ids");
  return "";
}

// The mount points of a list in the kernel's mountinfo form (field 5, with spaces and the like
// written in octal); nothing when it cannot be read, has a line without that field or does not
// hold the root: what it would leave writable is not known.
std::optional<std::vector<std::string>> MountPoints(const std::string& _list) {
  std::ifstream info(_list);
  std::vector<std::string> points;
  bool root = false;
  std::string line;
  while (std::getline(info, line)) {
    std::istringstream fields(line);
    std::string field;
    int read = 0;
    while (read < 5 && fields >> field) ++read;
    if (read < 5) return std::nullopt;
    std::string point;
    for (std::size_t at = 0; at < field.size(); ++at) {
      const bool octal = field[at] == '\\' && at + 3 < field.size() &&
                         field.find_first_not_of("01234567", at + 1) >= at + 4;
      point += octal ? char(std::stoi(field.substr(at + 1, 3), nullptr, 8)) : field[at];
      if (octal) at += 3;
    }
    root = root || point == "/";
    points.push_back(point);
  }
  if (info.bad() || !info.eof() || !root) return std::nullopt;
  return points;
}

bool Below(const std::string& _path, const std::string& _folder) {
  return _path == _folder || (_path.size() > _folder.size() && _path.compare(0, _folder.size(), _folder) == 0 &&
                              (_folder == "/" || _path[_folder.size()] == '/'));
}

// A bind remount keeps the flags it does not name only where it names them again.
unsigned long KeptFlags(const std::string& _point) {
  struct statvfs info {};
  if (::statvfs(_point.c_str(), &info) != 0) return 0;
  unsigned long flags = 0;
  if (info.f_flag & ST_NOSUID) flags |= MS_NOSUID;
  if (info.f_flag & ST_NODEV) flags |= MS_NODEV;
  if (info.f_flag & ST_NOEXEC) flags |= MS_NOEXEC;
  if (info.f_flag & ST_NOATIME) flags |= MS_NOATIME;
  if (info.f_flag & ST_NODIRATIME) flags |= MS_NODIRATIME;
  if (info.f_flag & ST_RELATIME) flags |= MS_RELATIME;
  return flags;
}

}  // namespace

const char* const kStaysWritable = "/dev/shm, /dev/pts and /proc outside /proc/sys";

std::string ConfineToFolder(const std::string& _folder, const std::string& _mountList) {
  char resolved[PATH_MAX] = {};
  if (!::realpath(_folder.c_str(), resolved)) return Failed("the folder " + _folder);
  const std::string folder = resolved;
  const std::string unreadable = "the mount list " + _mountList + " cannot be read";
  // Read before anything changes: a list that cannot be read leaves the process as it was.
  if (!MountPoints(_mountList)) return unreadable;
  if (std::string why = EnterNamespace(); !why.empty()) return "no namespace of its own (" + why + ")";
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return Failed("private mounts");
  if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0)
    return Failed("the folder's own mount");
  // The working folder still stands on the mount below the new one.
  if (::chdir(folder.c_str()) != 0) return Failed("the folder again");
  // The kernel's settings are part of /proc's mount: a mount of their own is made read-only.
  if (::mount("/proc/sys", "/proc/sys", nullptr, MS_BIND | MS_REC, nullptr) != 0)
    return Failed("a mount of /proc/sys");
  const std::optional<std::vector<std::string>> points = MountPoints(_mountList);
  if (!points) return unreadable;
  std::string partly;
  for (const std::string& point : *points) {
    if (Below(point, folder) || Below(point, "/dev/shm") || Below(point, "/dev/pts") ||
        (Below(point, "/proc") && !Below(point, "/proc/sys")))
      continue;
    // A mount point that went away since the listing has nothing left to write.
    if (::mount(nullptr, point.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY | KeptFlags(point), nullptr) != 0 &&
        errno != ENOENT)
      partly += (partly.empty() ? "" : ", ") + Failed(point);
  }
  return partly.empty() ? "" : "read-only in part: these stay writable: " + partly + ", and " + kStaysWritable;
}

std::string ConfinementLine(const std::string& _unconfined) {
  return "confined: " + (_unconfined.empty() ? "yes, the file system outside the run's folder is read-only but for " +
                                                   std::string(kStaysWritable)
                                             : "no, " + _unconfined);
}

}  // namespace k47fuzz

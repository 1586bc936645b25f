/*
 * Fills a FileStamp from stat: the modification time in nanoseconds, size, device and inode; an
 * empty path or failing stat returns false with the stamp untouched.
 */
#include "vq/misc/sys/FileStamp.h"

#include <sys/stat.h>

namespace vq::misc::sys {

bool GetFileStamp(const std::string& _path, FileStamp& _stamp) {
  struct stat info {};
  if (_path.empty() || ::stat(_path.c_str(), &info) != 0) return false;
  _stamp.writeTimeNs = static_cast<s64>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  _stamp.size = static_cast<u64>(info.st_size);
  _stamp.device = static_cast<u64>(info.st_dev);
  _stamp.inode = static_cast<u64>(info.st_ino);
  return true;
}

}  // namespace vq::misc::sys

// What identifies one version of a file on disk: its write time, size and file identity.
// A save by an editor that writes a new file and renames it over the old one changes the
// identity even when the time and size happen to match.
#pragma once
#include <string>

#include "vq/misc/Types.h"

namespace vq::misc::sys {

struct FileStamp {
  s64 writeTimeNs = 0;
  u64 size = 0;
  u64 device = 0;
  u64 inode = 0;
  bool operator==(const FileStamp& _o) const {
    return writeTimeNs == _o.writeTimeNs && size == _o.size && device == _o.device && inode == _o.inode;
  }
  bool operator!=(const FileStamp& _o) const { return !(*this == _o); }
};

// False when the file does not exist or cannot be examined.
bool GetFileStamp(const std::string& _path, FileStamp& _stamp);

}  // namespace vq::misc::sys

#include "vq/misc/sys/SafeSave.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace vq::misc::sys {
namespace {

int RenameFile(const char* _from, const char* _to) { return std::rename(_from, _to); }

ReplaceFileStep g_ReplaceFile = &RenameFile;

bool WriteAll(int _fd, const void* _data, std::size_t _size) {
  const char* p = static_cast<const char*>(_data);
  while (_size > 0) {
    const ssize_t written = ::write(_fd, p, _size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += written;
    _size -= static_cast<std::size_t>(written);
  }
  return true;
}

// Makes the rename itself survive a power loss; failure here does not undo the save.
void SyncFolderOf(const std::string& _path) {
  const std::size_t slash = _path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : _path.substr(0, slash));
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace

bool SaveFileSafely(const std::string& _path, const std::vector<SaveBlock>& _blocks) {
  if (_path.empty()) return false;
  std::string temporary = _path + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());  // created with mode 0600
  if (fd < 0) return false;
  bool ok = true;
  for (const SaveBlock& block : _blocks) {
    if (block.size > 0 && !WriteAll(fd, block.data, block.size)) {
      ok = false;
      break;
    }
  }
  ok = ok && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  ok = ok && g_ReplaceFile(temporary.c_str(), _path.c_str()) == 0;
  if (!ok) {
    ::unlink(temporary.c_str());
    return false;
  }
  SyncFolderOf(_path);
  return true;
}

ReplaceFileStep SetReplaceFileStep(ReplaceFileStep _step) {
  const ReplaceFileStep previous = g_ReplaceFile;
  g_ReplaceFile = _step ? _step : &RenameFile;
  return previous;
}

bool SaveFileSafely(const std::string& _path, const void* _data, std::size_t _size) {
  return SaveFileSafely(_path, std::vector<SaveBlock>{{_data, _size}});
}

}  // namespace vq::misc::sys

#include "vq/misc/sys/SafeSave.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vq::misc::sys {
namespace {

// mkstemp's pattern: the saved file's name, a dot and six letters or digits.
constexpr const char kTemporarySuffix[] = ".XXXXXX";
constexpr std::size_t kTemporaryLetters = sizeof(kTemporarySuffix) - 2;

int RenameFile(const char* _from, const char* _to) { return std::rename(_from, _to); }

std::string FolderOf(const std::string& _path) {
  const std::size_t slash = _path.rfind('/');
  return slash == std::string::npos ? "." : (slash == 0 ? "/" : _path.substr(0, slash));
}

bool IsTemporaryOf(const char* _entry, const std::string& _name) {
  const std::size_t length = std::strlen(_entry);
  if (length != _name.size() + 1 + kTemporaryLetters) return false;
  if (_name.compare(0, _name.size(), _entry, _name.size()) != 0 || _entry[_name.size()] != '.') return false;
  for (const char* p = _entry + _name.size() + 1; *p; ++p) {
    if (!std::isalnum(static_cast<unsigned char>(*p))) return false;
  }
  return true;
}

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
  const int fd = ::open(FolderOf(_path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace

bool SaveFileSafely(const std::string& _path, const std::vector<SaveBlock>& _blocks) {
  if (_path.empty()) return false;
  std::string temporary = _path + kTemporarySuffix;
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

void RemoveStaleTemporaries(const std::string& _path) {
  const std::string folder = FolderOf(_path);
  const std::string name = _path.substr(_path.rfind('/') == std::string::npos ? 0 : _path.rfind('/') + 1);
  if (name.empty()) return;
  DIR* listing = ::opendir(folder.c_str());
  if (!listing) return;
  std::vector<std::string> stale;
  while (const dirent* entry = ::readdir(listing)) {
    if (IsTemporaryOf(entry->d_name, name)) stale.push_back(folder + "/" + entry->d_name);
  }
  ::closedir(listing);
  for (const std::string& path : stale) ::unlink(path.c_str());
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

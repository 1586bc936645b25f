/*
 * Saves a file by writing a temporary beside the resolved target, syncing it and renaming it over
 * the target. Devices, and pipes when asked, are written in place instead. Symbolic links are
 * followed by hand so the temporary is made in the real file's folder. The rename goes through a
 * replaceable function pointer. RemoveStaleTemporaries deletes temporaries that an interrupted
 * save left. CSafeFile is used by constructing it, calling Write any number of times, then calling
 * Commit; its destructor abandons anything not committed.
 */
#include "vq/misc/sys/SafeSave.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "vq/diag/Log.h"

namespace vq::misc::sys {
namespace {

// A temporary is the target's name, a marker no person would give a file, and mkstemp's six
// letters or digits, so that the clean-up at start never takes a player's own file.
constexpr const char kTemporaryMarker[] = ".k47-unsaved-";
constexpr const char kTemporaryLetters[] = "XXXXXX";
// This is 6, the letters mkstemp replaces. IsTemporaryOf accepts only names with exactly that many
// letters after the marker.
constexpr std::size_t kTemporaryLetterCount = sizeof(kTemporaryLetters) - 1;
// The kernel's own limit on links followed in one path.
constexpr int kMaxLinksFollowed = 40;

int RenameFile(const char* _from, const char* _to) { return std::rename(_from, _to); }

// This is the step Commit uses to put the temporary in place. SetReplaceFileStep swaps it, and
// passing null restores RenameFile.
ReplaceFileStep g_ReplaceFile = &RenameFile;

std::string FolderOf(const std::string& _path) {
  const std::size_t slash = _path.rfind('/');
  // For example, "a/b" gives "a", "/b" gives "/", and "b" gives ".".
  return slash == std::string::npos ? "." : (slash == 0 ? "/" : _path.substr(0, slash));
}

std::string NameOf(const std::string& _path) {
  const std::size_t slash = _path.rfind('/');
  return slash == std::string::npos ? _path : _path.substr(slash + 1);
}

bool IsTemporaryOf(const char* _entry, const std::string& _name) {
  const std::size_t markerLength = sizeof(kTemporaryMarker) - 1;
  const std::size_t length = std::strlen(_entry);
  // For example, the name "save.dat" (8 characters), plus the 13-character marker, plus 6 letters,
  // needs an entry of exactly 27 characters.
  if (length != _name.size() + markerLength + kTemporaryLetterCount) return false;
  if (_name.compare(0, _name.size(), _entry, _name.size()) != 0) return false;
  if (std::strncmp(_entry + _name.size(), kTemporaryMarker, markerLength) != 0) return false;
  for (const char* p = _entry + _name.size() + markerLength; *p; ++p) {
    if (!std::isalnum(static_cast<unsigned char>(*p))) return false;
  }
  return true;
}

// The path a symbolic link names, relative to the link's folder when it is not absolute;
// empty when it cannot be read.
std::string ReadLink(const std::string& _link) {
  std::string target(256, '\0');
  while (true) {
    const ssize_t length = ::readlink(_link.c_str(), target.data(), target.size());
    if (length < 0) return {};
    // readlink writes no terminator and gives no full length. A result that fills the whole buffer
    // may be cut short, so the buffer is doubled and the read tried again.
    if (static_cast<std::size_t>(length) < target.size()) {
      target.resize(static_cast<std::size_t>(length));
      break;
    }
    target.resize(target.size() * 2);
  }
  if (target.empty() || target[0] == '/') return target;
  // A relative target is joined to the link's own folder, so the next lstat looks where the system
  // would.
  return FolderOf(_link) + "/" + target;
}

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

// Opens a device or FIFO for writing without waiting: a FIFO that nobody reads fails at once
// (ENXIO) instead of holding the caller. The writes themselves block as usual.
int OpenDirectly(const std::string& _path) {
  const int fd = ::open(_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return -1;
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool IsWrittenDirectly(SaveTargetKind _kind, DirectTargets _direct) {
  // Devices are always written in place. Pipes are written in place only with DevicesAndPipes;
  // otherwise they count as "not a file" and nothing is written.
  return _kind == SaveTargetKind::Device || (_kind == SaveTargetKind::Pipe && _direct == DirectTargets::DevicesAndPipes);
}

}  // namespace

SaveTarget ResolveSaveTarget(const std::string& _path) {
  std::string path = _path;
  // Each round takes one lstat. A chain longer than kMaxLinksFollowed, or a loop of links, ends as
  // Other with the caller's original path.
  for (int followed = 0; followed <= kMaxLinksFollowed; ++followed) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0) return {path, SaveTargetKind::File};  // made by the write
    if (S_ISREG(info.st_mode)) return {path, SaveTargetKind::File};
    if (S_ISCHR(info.st_mode)) return {path, SaveTargetKind::Device};
    if (S_ISFIFO(info.st_mode)) return {path, SaveTargetKind::Pipe};
    if (!S_ISLNK(info.st_mode)) return {path, SaveTargetKind::Other};
    const std::string next = ReadLink(path);
    if (next.empty()) return {path, SaveTargetKind::Other};
    path = next;
  }
  return {_path, SaveTargetKind::Other};
}

CSafeFile::CSafeFile(const std::string& _path, DirectTargets _direct) {
  if (_path.empty()) return;
  const SaveTarget target = ResolveSaveTarget(_path);
  m_Target = target.path;
  if (IsWrittenDirectly(target.kind, _direct)) {
    m_Fd = OpenDirectly(m_Target);
    return;
  }
  if (target.kind != SaveTargetKind::File) {
    VQ_LOG("core", diag::LogError, "%s is not a file; nothing is written into it", _path);
    return;
  }
  m_Temporary = m_Target + kTemporaryMarker + kTemporaryLetters;
  // mkstemp replaces the trailing XXXXXX in place, which is why the string's writable buffer is
  // passed.
  m_Fd = ::mkstemp(m_Temporary.data());  // created with mode 0600
  // With no temporary and no descriptor, Write and Commit return false, and Abandon has nothing to
  // unlink.
  if (m_Fd < 0) m_Temporary.clear();
}

CSafeFile::~CSafeFile() { Abandon(); }

bool CSafeFile::Write(const void* _data, std::size_t _size) {
  if (m_Fd < 0 || m_Failed) return false;
  // The first failed write is remembered, so every later Write and the Commit return false.
  if (_size > 0 && !WriteAll(m_Fd, _data, _size)) m_Failed = true;
  return !m_Failed;
}

bool CSafeFile::Commit() {
  if (m_Fd < 0) return false;
  bool ok = !m_Failed;
  // A device has nothing to flush to a disk (fsync fails there with EINVAL).
  if (!m_Temporary.empty()) ok = ok && ::fsync(m_Fd) == 0;
  // close is called before ok is tested, so the descriptor is released even after a failed write
  // or fsync, and a close failure still fails the save.
  ok = (::close(m_Fd) == 0) && ok;
  m_Fd = -1;
  // A directly written device or pipe has nothing to rename.
  if (m_Temporary.empty()) return ok;
  ok = ok && g_ReplaceFile(m_Temporary.c_str(), m_Target.c_str()) == 0;
  if (!ok) {
    // This removes only the temporary. The target keeps its previous contents.
    Abandon();
    return false;
  }
  m_Temporary.clear();
  SyncFolderOf(m_Target);
  return true;
}

void CSafeFile::Abandon() {
  if (m_Fd >= 0) ::close(m_Fd);
  m_Fd = -1;
  if (!m_Temporary.empty()) ::unlink(m_Temporary.c_str());
  m_Temporary.clear();
}

bool SaveFileSafely(const std::string& _path, const std::vector<SaveBlock>& _blocks) {
  CSafeFile file(_path);
  // Results of Write are not checked here. A failed write is remembered by the file and makes
  // Commit return false.
  for (const SaveBlock& block : _blocks) file.Write(block.data, block.size);
  return file.Commit();
}

bool SaveFileSafely(const std::string& _path, const void* _data, std::size_t _size) {
  return SaveFileSafely(_path, std::vector<SaveBlock>{{_data, _size}});
}

std::string MakeTemporaryFile() {
  const char* folder = std::getenv("TMPDIR");
  // For example, with no TMPDIR this gives "/tmp/k47.k47-unsaved-XXXXXX" before mkstemp fills in
  // the letters.
  std::string path = std::string(folder && *folder ? folder : "/tmp") + "/k47" + kTemporaryMarker + kTemporaryLetters;
  const int fd = ::mkstemp(path.data());
  if (fd < 0) return {};
  ::close(fd);
  return path;
}

void RemoveStaleTemporaries(const std::string& _path) {
  // The target is resolved the same way a save resolves it, so the search looks in the real file's
  // folder, where the temporaries were made.
  const std::string target = ResolveSaveTarget(_path).path;
  const std::string folder = FolderOf(target);
  const std::string name = NameOf(target);
  if (name.empty()) return;
  DIR* listing = ::opendir(folder.c_str());
  if (!listing) return;
  std::vector<std::string> stale;
  while (const dirent* entry = ::readdir(listing)) {
    if (IsTemporaryOf(entry->d_name, name)) stale.push_back(folder + "/" + entry->d_name);
  }
  ::closedir(listing);
  for (const std::string& path : stale) {
    struct stat info;
    // Only regular files are removed. A link, folder or other entry whose name matches is left
    // alone.
    if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) ::unlink(path.c_str());
  }
}

ReplaceFileStep SetReplaceFileStep(ReplaceFileStep _step) {
  const ReplaceFileStep previous = g_ReplaceFile;
  // The previous step is returned so that a caller can restore it later.
  g_ReplaceFile = _step ? _step : &RenameFile;
  return previous;
}

}  // namespace vq::misc::sys

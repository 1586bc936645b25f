/*
 * Implements the path and file helpers over POSIX calls: wide paths reach the system as UTF-8
 * through Narrow, and several helpers first turn backslashes into slashes. ResolveLoosePath walks
 * a path component by component, turning to FindEntryCaseless only where an exact name is missing;
 * EnumFolderFiles opens its folder through it. Created files get mode 0600 and folders 0700.
 */
#include "vq/misc/sys/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "vq/misc/Utf.h"
#include "vq/misc/sys/FolderListings.h"

namespace vq::misc::sys {
namespace {

std::string Narrow(const char16_t* _path) { return _path ? Utf16ToUtf8(_path) : std::string(); }

std::string Slashes(std::string _path) {
  for (char& c : _path) {
    if (c == '\\') c = '/';
  }
  return _path;
}

}  // namespace

bool IsFileExists(const std::string& _path) {
  struct stat info {};
  return !_path.empty() && ::stat(_path.c_str(), &info) == 0;
}

bool IsFileExists(const char16_t* _path) { return IsFileExists(Narrow(_path)); }

bool IsFolder(const std::string& _path) {
  struct stat info {};
  return ::stat(_path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string ResolveLoosePath(const std::string& _path) {
  const std::string path = Slashes(_path);
  if (path.empty()) return {};
  // The exact path is tried first; the component walk runs only when it is missing.
  if (IsFileExists(path)) return path;
  std::string resolved = path[0] == '/' ? "/" : "";
  std::size_t pos = 0;
  // Running to pos == size handles the last component; empty parts from doubled or trailing
  // slashes and '.' are skipped, so the walk resolves 'a//./b/' like 'a/b' and returns it without
  // a trailing slash.
  while (pos <= path.size()) {
    std::size_t slash = path.find('/', pos);
    if (slash == std::string::npos) slash = path.size();
    const std::string part = path.substr(pos, slash - pos);
    pos = slash + 1;
    if (part.empty() || part == ".") continue;
    std::string candidate = resolved.empty() || resolved.back() == '/' ? resolved + part : resolved + "/" + part;
    if (!IsFileExists(candidate)) {
      std::string found;
      // A missing '..' is never searched for; otherwise the name FindEntryCaseless finds for part
      // in the folder resolved so far replaces it, or the lookup ends empty.
      if (part == ".." || !FindEntryCaseless(resolved, part, found)) return {};
      candidate = resolved.empty() || resolved.back() == '/' ? resolved + found : resolved + "/" + found;
    }
    resolved = candidate;
  }
  return resolved;
}

bool IsPathRelative(const char16_t* _path) { return !_path || (_path[0] != u'/' && _path[0] != u'\\'); }

void PathAppend(std::u16string& _path, const std::u16string& _more) {
  std::size_t skip = 0;
  while (skip < _more.size() && (_more[skip] == u'/' || _more[skip] == u'\\')) ++skip;
  // Leading separators of _more are dropped and one '/' is added only when _path is non-empty,
  // lacks a trailing separator and text remains: 'a' + '\\b' gives 'a/b'.
  if (!_path.empty() && _path.back() != u'/' && _path.back() != u'\\' && skip < _more.size()) _path += u'/';
  _path.append(_more, skip, std::u16string::npos);
}

std::u16string CombinePath(const std::u16string& _folder, const std::u16string& _file) {
  if (!_file.empty() && !IsPathRelative(_file.c_str())) return _file;
  std::u16string path = _folder;
  PathAppend(path, _file);
  return path;
}

bool GetCurrentFolder(std::u16string& _folder) {
  std::string buffer(4096, '\0');
  if (!::getcwd(buffer.data(), buffer.size())) return false;
  _folder = Utf8ToUtf16(buffer.c_str());
  return true;
}

bool SetCurrentFolder(const char16_t* _path) { return _path && ::chdir(Narrow(_path).c_str()) == 0; }

bool CreateFolder(const char16_t* _path) {
  const std::string path = Slashes(Narrow(_path));
  if (path.empty()) return false;
  // Creates each prefix ending before a '/', then the whole path: '/a/b' makes '/a' then '/a/b'.
  // EEXIST is accepted for existing parts, but a plain file of that name also gives it, so
  // IsFolder decides.
  for (std::size_t pos = 1; pos <= path.size(); ++pos) {
    if (pos == path.size() || path[pos] == '/') {
      const std::string part = path.substr(0, pos);
      if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
  }
  return IsFolder(path);
}

void GetFolderContent(std::vector<std::u16string>& _list, const char16_t* _pattern) {
  const std::string pattern = Slashes(Narrow(_pattern));
  const std::size_t slash = pattern.rfind('/');
  // The folder keeps its trailing slash so folder + name is a usable path; without a slash the
  // current folder is listed. FNM_CASEFOLD matches the mask regardless of case.
  const std::string folder = slash == std::string::npos ? "" : pattern.substr(0, slash + 1);
  const std::string mask = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (::fnmatch(mask.c_str(), name.c_str(), FNM_CASEFOLD) == 0) _list.push_back(Utf8ToUtf16(folder + name));
  }
  ::closedir(dir);
}

int EnumFolderFiles(const char* _prefix, EnumFilesCallback _callback, void* _user) {
  if (!_prefix || !*_prefix || !_callback) return 0;
  std::string prefix = _prefix;
  if (prefix.back() != '/' && prefix.back() != '\\') prefix += '/';
  // The walk can return the folder without its trailing slash, hence the '/' in the stat path;
  // names keep the caller's prefix, so a caseless match is reported in the data's spelling.
  const std::string folder = ResolveLoosePath(prefix);
  if (folder.empty()) return 0;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return 0;
  int reported = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = prefix + entry->d_name;
    struct stat info {};
    if (::stat((folder + "/" + entry->d_name).c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
      _callback(_user, name.c_str());
      ++reported;
    }
  }
  ::closedir(dir);
  return reported;
}

namespace {
void ListBelow(const std::string& _root, const std::string& _relative, std::vector<std::string>& _names,
               int _depth) {
  DIR* dir = ::opendir((_relative.empty() ? _root : _root + "/" + _relative).c_str());
  // The folder is opened before the depth test, so one nested more than 64 levels down is closed
  // again unlisted.
  if (!dir || _depth > 64) {
    if (dir) ::closedir(dir);
    return;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string relative = _relative.empty() ? name : _relative + "/" + name;
    struct stat info {};
    // lstat keeps symbolic links out: links to folders are not entered and links to files are not
    // listed.
    if (::lstat((_root + "/" + relative).c_str(), &info) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      ListBelow(_root, relative, _names, _depth + 1);
    } else if (S_ISREG(info.st_mode)) {
      _names.push_back(relative);
    }
  }
  ::closedir(dir);
}
}  // namespace

bool ListFilesRecursive(const std::string& _folder, std::vector<std::string>& _names) {
  if (!IsFolder(_folder)) return false;
  ListBelow(_folder, "", _names, 0);
  return true;
}

std::FILE* FileOpenW(const char16_t* _path, const char16_t* _mode) {
  if (!_path || !_mode) return nullptr;
  return FileOpenA(Narrow(_path).c_str(), Narrow(_mode).c_str());
}

std::FILE* FileOpenA(const char* _path, const char* _mode) {
  if (!_path || !_mode || !*_path) return nullptr;
  const std::string mode = _mode;
  // Modes without 'w' or 'a' go straight to fopen; writing modes use open() so a newly created
  // file gets 0600, 'a' picks O_APPEND over O_TRUNC and '+' gives read-write access.
  if (mode.find_first_of("wa") == std::string::npos) return std::fopen(_path, _mode);
  const bool update = mode.find('+') != std::string::npos;
  const int flags = O_CREAT | O_CLOEXEC | (update ? O_RDWR : O_WRONLY) |
                    (mode.find('a') != std::string::npos ? O_APPEND : O_TRUNC);
  const int fd = ::open(_path, flags, 0600);
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, _mode);
  if (!file) ::close(fd);
  return file;
}

int CreateOwnerOnlyFile(const char16_t* _path) {
  if (!_path || !*_path) return -1;
  return ::open(Narrow(_path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
}

void CloseFileDescriptor(int _fd) {
  if (_fd >= 0) ::close(_fd);
}

int AccessW(const char16_t* _path, int _mode) { return AccessA(Narrow(_path).c_str(), _mode); }

int AccessA(const char* _path, int _mode) {
  if (!_path || !*_path) return -1;
  int mode = F_OK;
  // Only bits 2 (write) and 4 (read) of _mode count and existence is always tested, so mode 6
  // checks F_OK | W_OK | R_OK.
  if (_mode & 2) mode |= W_OK;
  if (_mode & 4) mode |= R_OK;
  return ::access(_path, mode) == 0 ? 0 : -1;
}

bool DeleteFile(const char16_t* _path) { return _path && ::unlink(Narrow(_path).c_str()) == 0; }

}  // namespace vq::misc::sys

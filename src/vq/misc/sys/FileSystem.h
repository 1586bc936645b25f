// Paths, folders and files on the Linux file system. Wide paths are UTF-16 and reach the
// system as UTF-8. Data written for a case-insensitive file system with `\` separators is
// still found: ResolveLoosePath does that for read-only data lookups.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

namespace vq::misc::sys {

bool IsFileExists(const std::string& _path);
bool IsFileExists(const char16_t* _path);
bool IsFolder(const std::string& _path);

// The existing file or folder a data path names: `\` is read as `/`, and a component not
// found by its exact name is matched without regard to ASCII case. Empty when none.
std::string ResolveLoosePath(const std::string& _path);
// The case-insensitive look-ups remember folder listings until the folder's times change;
// this drops them all (the file watcher calls it when a watched file changed).
void ForgetFolderListings();
// Folders read in full for case-insensitive look-ups so far.
unsigned GetFolderReadCount();

bool IsPathRelative(const char16_t* _path);
// _more appended to _path with one separator between them.
void PathAppend(std::u16string& _path, const std::u16string& _more);
// _file when it is absolute, else _folder joined with _file.
std::u16string CombinePath(const std::u16string& _folder, const std::u16string& _file);

bool GetCurrentFolder(std::u16string& _folder);
bool SetCurrentFolder(const char16_t* _path);
// Creates every missing folder of the path, readable and writable by the user only (0700).
// True when the folder exists afterwards; otherwise errno tells why.
bool CreateFolder(const char16_t* _path);

// Appends folder + name for every entry matching the last component of the pattern
// (`*` and `?` wildcards), folders included; `\` is read as `/`.
void GetFolderContent(std::vector<std::u16string>& _list, const char16_t* _pattern);
// Reports "prefix/name" for every file (not folder) one level inside the folder _prefix.
using EnumFilesCallback = void (*)(void* _user, const char* _name);
int EnumFolderFiles(const char* _prefix, EnumFilesCallback _callback, void* _user);

// Names of every regular file below _folder, relative to it with `/` separators (symbolic
// links are not followed). False when _folder cannot be read.
bool ListFilesRecursive(const std::string& _folder, std::vector<std::string>& _names);

// The runtime's open; a file that a writing mode creates is readable by the user only (0600).
std::FILE* FileOpenW(const char16_t* _path, const char16_t* _mode);
std::FILE* FileOpenA(const char* _path, const char* _mode);
// A new or emptied file for writing, readable by the user only; a descriptor, or -1.
int CreateOwnerOnlyFile(const char16_t* _path);
void CloseFileDescriptor(int _fd);
// The runtime's access test: mode 0 checks existence; 0 when allowed, -1 otherwise.
int AccessW(const char16_t* _path, int _mode);
int AccessA(const char* _path, int _mode);
bool DeleteFile(const char16_t* _path);

}  // namespace vq::misc::sys

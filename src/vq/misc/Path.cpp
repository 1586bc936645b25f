#include "vq/misc/Path.h"

#include "vq/misc/Utf.h"
#include "vq/misc/sys/FileSystem.h"
#include "vq/misc/sys/Permissions.h"

namespace vq::misc {
namespace {
bool IsSeparator(char16_t _c) { return _c == u'/' || _c == u'\\'; }
}  // namespace

std::u16string AppendPath(const std::u16string& _base, const std::u16string& _more) {
  std::u16string path = _base;
  sys::PathAppend(path, _more);
  return path;
}

bool CheckExistPath(const char16_t* _path) { return sys::IsFileExists(_path); }

void SetNamedFullAccess(const char16_t* _path, bool _inherit) { sys::SetOwnerOnlyAccess(_path, _inherit); }

std::string GetExtension(const std::string& _path) {
  const std::size_t dot = _path.rfind('.');
  if (dot == std::string::npos) return _path;
  return _path.substr(dot + 1);
}

const char16_t* PathFindFileName(const char16_t* _path) {
  if (!_path) return nullptr;
  const char16_t* name = _path;
  for (const char16_t* p = _path; *p; ++p) {
    if (IsSeparator(*p) && p[1]) name = p + 1;
  }
  return name;
}

const char16_t* PathFindExtension(const char16_t* _path) {
  if (!_path) return nullptr;
  const char16_t* dot = nullptr;
  const char16_t* p = _path;
  for (; *p; ++p) {
    if (*p == u'.') dot = p;
    else if (IsSeparator(*p) || *p == u' ') dot = nullptr;
  }
  return dot ? dot : p;
}

}  // namespace vq::misc

namespace vq::misc::sys {

// Scanning back from the end, the first separator after at least one other character is
// where the path is cut; a separator at the very end leaves it alone; none empties it.
bool RemoveLastPathComponent(std::u16string& _path) {
  if (_path.size() <= 1) return false;
  for (std::size_t i = _path.size() - 1; i > 0; --i) {
    if (_path[i] == u'/' || _path[i] == u'\\') {
      if (i == _path.size() - 1) return false;
      _path.resize(i);
      return true;
    }
  }
  _path.clear();
  return true;
}

}  // namespace vq::misc::sys

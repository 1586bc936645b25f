#include "PlaceGuard.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>

#include "vq/lua/vexbind/impl/CustomLuaVariable.h"
#include "vq/lua/vexbind/impl/GenericClass.h"
#include "vq/lua/vexbind/impl/Host.h"

namespace k47fuzz {

namespace fs = std::filesystem;

namespace {

// Where the first part of _path between separators that is longer than a file name starts, or
// npos.
std::size_t FirstOverlongPart(const std::string& _path) {
  for (std::size_t at = 0; at < _path.size();) {
    const std::size_t end = std::min(_path.find('/', at), _path.size());
    if (end - at > NAME_MAX) return at;
    at = end + 1;
  }
  return std::string::npos;
}

bool Below(const std::string& _path, const std::string& _folder) {
  return _path == _folder ||
         (_path.size() > _folder.size() && _path.compare(0, _folder.size(), _folder) == 0 && _path[_folder.size()] == '/');
}

}  // namespace

int ReadText(lua_State* _lua) {
  lua_getfield(_lua, 1, "c_str");
  lua_call(_lua, 0, 1);
  return 1;
}

CPlaceGuard::CPlaceGuard(const std::string& _folder) {
  std::error_code error;
  const fs::path folder = fs::weakly_canonical(fs::absolute(_folder, error), error);
  m_Folder = error ? std::string() : folder.string();
}

bool CPlaceGuard::Inside(const std::string& _text) const {
  if (m_Folder.empty()) return false;
  // The system reads a path up to its first zero byte, whatever the engine kept behind it.
  std::string text = _text.substr(0, _text.find('\0'));
  std::replace(text.begin(), text.end(), '\\', '/');
  if (!text.empty() && text[0] == '~') return false;
  // "C:": a drive on the system the data was written for.
  if (text.size() >= 2 && text[1] == ':') return false;
  const std::size_t overlong = FirstOverlongPart(text);
  if (overlong == std::string::npos) return Resolves(text);
  // The system goes no further than the long part; a function of paths that walks `..` by hand
  // first may leave another path, which must lie inside too.
  const std::string walked = fs::path(text).lexically_normal().generic_string();
  return Resolves(text.substr(0, overlong)) && (walked == text || Inside(walked));
}

// A relative path is taken from the working folder as the call will find it: a call may have
// moved it (within the folder: the path that moved it passed here too).
bool CPlaceGuard::Resolves(const std::string& _path) const {
  std::error_code error;
  const fs::path current = fs::current_path(error);
  if (error) return false;
  // A name in the working folder (the common text: an id, a member's name) is inside when the
  // folder is and the name is no link, which is all the system would look at.
  if (_path.find('/') == std::string::npos && _path != "." && _path != "..") {
    if (!Below(current.string(), m_Folder)) return false;
    struct stat info {};
    if (_path.empty()) return true;
    if (::lstat(_path.c_str(), &info) == 0 ? !S_ISLNK(info.st_mode) : errno == ENOENT) return true;
  }
  const fs::path path = fs::path(_path).is_absolute() ? fs::path(_path) : current / _path;
  const std::string resolved = fs::weakly_canonical(path, error).string();
  return !error && Below(resolved, m_Folder);
}

bool CPlaceGuard::Passes(lua_State* _lua, int _index, std::size_t* _length) const {
  if (_length) *_length = 0;
  if (!IsText(_lua, _index)) return true;
  // A string object that is gone names nothing: the layer refuses it at the call.
  const vexbind::i::CustomLuaVariable* block = vexbind::i::ToBlock(_lua, _index);
  if (block && !block->GetObject()) return true;
  // One that cannot be read now (no memory for it) is not passed on a guess.
  const std::optional<std::string> text = TextOf(_lua, _index);
  if (text && _length) *_length = text->size();
  return text && Inside(*text);
}

bool IsText(lua_State* _lua, int _index) {
  if (lua_type(_lua, _index) == LUA_TSTRING) return true;
  const vexbind::i::CustomLuaVariable* block = vexbind::i::ToBlock(_lua, _index);
  vexbind::CHost* host = vexbind::CHost::GetCurrent(_lua);
  if (!block || !block->GetClass() || !host) return false;
  const vexbind::i::FieldRoute* route = block->GetClass()->FindRoute(host, "c_str", false);
  return route && route->kind == vexbind::i::FieldRoute::Method;
}

std::optional<std::string> TextOf(lua_State* _lua, int _index) {
  _index = _index < 0 ? lua_gettop(_lua) + _index + 1 : _index;
  if (lua_type(_lua, _index) == LUA_TSTRING) {
    std::size_t size = 0;
    const char* text = lua_tolstring(_lua, _index, &size);
    return std::string(text, size);
  }
  if (!IsText(_lua, _index)) return std::nullopt;
  const int top = lua_gettop(_lua);
  lua_pushcfunction(_lua, &ReadText);
  lua_pushvalue(_lua, _index);
  std::optional<std::string> text;
  if (lua_pcall(_lua, 1, 1, 0) == 0 && lua_type(_lua, -1) == LUA_TSTRING) {
    std::size_t size = 0;
    const char* read = lua_tolstring(_lua, -1, &size);
    text = std::string(read, size);
  }
  lua_settop(_lua, top);
  return text;
}

}  // namespace k47fuzz

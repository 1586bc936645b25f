#include "PlaceGuard.h"

#include <algorithm>
#include <filesystem>

#include "vq/lua/vexbind/impl/CustomLuaVariable.h"
#include "vq/lua/vexbind/impl/GenericClass.h"
#include "vq/lua/vexbind/impl/Host.h"

namespace k47fuzz {

namespace fs = std::filesystem;

namespace {

// object.c_str(), where reading the method may raise as well as calling it.
int ReadCStr(lua_State* _lua) {
  lua_getfield(_lua, 1, "c_str");
  lua_call(_lua, 0, 1);
  return 1;
}

}  // namespace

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
  // A relative path is taken from the working folder as the call will find it: a call may have
  // moved it (within the folder: the path that moved it passed here too).
  std::error_code error;
  const fs::path path = fs::path(text).is_absolute() ? fs::path(text) : fs::current_path(error) / text;
  if (error) return false;
  const std::string resolved = fs::weakly_canonical(path, error).string();
  if (error) return false;
  return resolved == m_Folder || (resolved.size() > m_Folder.size() && resolved.compare(0, m_Folder.size(), m_Folder) == 0 &&
                                  resolved[m_Folder.size()] == '/');
}

bool CPlaceGuard::Passes(lua_State* _lua, int _index) const {
  if (!IsText(_lua, _index)) return true;
  // A string object that is gone names nothing: the layer refuses it at the call.
  const vexbind::i::CustomLuaVariable* block = vexbind::i::ToBlock(_lua, _index);
  if (block && !block->GetObject()) return true;
  // One that cannot be read now (no memory for it) is not passed on a guess.
  const std::optional<std::string> text = TextOf(_lua, _index);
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
  lua_pushcfunction(_lua, &ReadCStr);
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

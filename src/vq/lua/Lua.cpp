// The engine's Lua host (see Lua.h).
#include "vq/lua/Lua.h"

#include <lfs.h>

#include <algorithm>
#include <cstdarg>
#include <string>
#include <vector>

#include "vq/diag/Assert.h"
#include "vq/diag/Log.h"
#include "vq/diag/Message.h"
#include "vq/core/TimeManager.h"
#include "vq/lua/vexbind/impl/ErrorText.h"
#include "vq/misc/FileWatcher.h"
#include "vq/misc/GamePack.h"
#include "vq/misc/Utf.h"

namespace vq::lua {

std::map<std::string, CLua*> CLua::m_Luas;
std::vector<CLua*> CLua::m_Released;

namespace {
u32 g_LastCollection = 0;
int g_GcStepSize = CLua::GC_STEP_SIZE;

int OpenLibraries(lua_State* _state) {
  luaL_openlibs(_state);
  luaopen_lfs(_state);
  return 0;
}
}  // namespace

CLua::CLua(const std::string& _name, bool _watch) : m_Lua(GetState()), m_Name(_name) {
  if (_watch) m_Watcher = std::make_unique<vq::misc::CFileWatcher>(true, WATCH_INTERVAL_MS);
  // Protected: an arena too full for the libraries gives a host without a state (its calls do
  // nothing), never Lua's panic, which ends the process.
  if (m_Lua && lua_cpcall(m_Lua, &OpenLibraries, nullptr) != 0) {
    VQ_LOG("lua", vq::diag::LogError, "can't open the libraries of Lua state \"%s\": not enough memory", _name.c_str());
    CloseState();
    m_Lua = nullptr;
  }
  if (m_Lua) lua_settop(m_Lua, 0);
  if (!m_Name.empty()) {
    auto found = m_Luas.find(m_Name);
    VQ_ASSERT_TEXT(found == m_Luas.end(), "f==m_Luas.end()");
    if (found == m_Luas.end()) m_Luas.emplace(m_Name, this);
  }
}

CLua::~CLua() {
  // Finalisers run while the state closes: holders must already read the host as gone.
  m_Life.EndLife();
  if (!m_Name.empty()) {
    auto found = m_Luas.find(m_Name);
    if (found != m_Luas.end() && found->second == this) m_Luas.erase(found);
  }
  CloseState();
  m_Lua = nullptr;
  m_Watcher.reset();
}

CLua* CLua::GetLua(const std::string& _name) {
  auto found = m_Luas.find(_name);
  return found == m_Luas.end() ? nullptr : found->second;
}

bool CLua::CallChunk(int _top) {
  int status = LUA_ERRRUN;
  {
    ActiveScope active(this);
    if (active.Pushed()) status = lua_pcall(m_Lua, 0, LUA_MULTRET, 0);
  }
  if (status != 0) ReportTopError(m_Lua);
  // A chunk's results and a non-text error value are not wanted: left on the stack they
  // would pile up with every load and reload.
  lua_settop(m_Lua, _top);
  return status == 0;
}

void CLua::ReleaseFromScript(CLua* _lua) {
  if (!_lua) return;
  if (!_lua->IsRunning()) {
    delete _lua;
    return;
  }
  VQ_LOG("lua", vq::diag::LogError, "Lua state \"%s\" was collected while it runs: it closes when its call ends",
         _lua->m_Name.c_str());
  auto found = m_Luas.find(_lua->m_Name);
  if (found != m_Luas.end() && found->second == _lua) m_Luas.erase(found);
  m_Released.push_back(_lua);
}

bool CLua::IsRunning() const {
  for (int i = 0; i < vexbind::g_HostStack.Size(); ++i) {
    if (vexbind::g_HostStack[std::size_t(i)] == this) return true;
  }
  return false;
}

void CLua::DeleteReleased() {
  for (std::size_t i = 0; i < m_Released.size();) {
    CLua* lua = m_Released[i];
    if (lua->IsRunning()) {
      ++i;
      continue;
    }
    m_Released.erase(m_Released.begin() + std::ptrdiff_t(i));
    delete lua;
  }
}

// Each public entry ends by deleting the hosts released while it ran, this one among them:
// nothing may touch the members after that.
void CLua::LoadScript(const char* _path) {
  LoadScriptFile(_path);
  DeleteReleased();
}

void CLua::LoadScriptFile(const char* _path) {
  if (!m_Lua || !_path) return;
  const int top = lua_gettop(m_Lua);
  vq::misc::CGamePack& pack = vq::misc::g_GamePack::Instance();
  VQ_ASSERT_TEXT(pack.Access(_path), "g_GamePack::Instance().Access(_script)");
  u32 size = 0;
  const void* bytes = pack.GetFile(_path, &size);
  if (!bytes) {
    // A missing script is logged in every build: the game would otherwise go on silently.
    VQ_LOG("lua", vq::diag::LogError, "can't open script %s", _path);
  } else {
    // "@" makes Lua's messages begin with the path and the line, as for a file.
    const std::string chunkName = std::string("@") + _path;
    const int result = luaL_loadbuffer(m_Lua, static_cast<const char*>(bytes), size, chunkName.c_str());
    if (result == LUA_ERRSYNTAX) {
      vq::diag::message::ShowFormatA("Error", "failed to load lua file: %s (LUA_ERRSYNTAX)", _path);
    } else if (result == LUA_ERRMEM) {
      vq::diag::message::ShowFormatA("Error", "failed to load lua file: %s (LUA_ERRMEM)", _path);
    }
    VQ_ASSERT_TEXT(result == 0, "res == 0");
    if (result == 0) {
      CallChunk(top);
    } else {
      ReportTopError(m_Lua);
    }
    pack.Release(bytes);
  }
  // Watched whether or not it loaded, so a broken script loads again once it is fixed.
  if (m_Watcher) m_Watcher->WatchFile(ToWide(_path), false);
  lua_settop(m_Lua, top);
}

void CLua::LoadLuaScripts(const char* _folder) {
  if (!_folder) return;
  struct Listing {
    std::string folder;
    std::vector<std::string> names;
  } listing{_folder, {}};
  vq::misc::g_GamePack::Instance().EnumFiles(
      _folder,
      [](void* _user, const char* _name) {
        auto* found = static_cast<Listing*>(_user);
        const std::string name = _name;
        if (name.find('/', found->folder.size()) == std::string::npos && name.find(".lua") != std::string::npos) {
          found->names.push_back(name);
        }
      },
      &listing);
  for (const std::string& name : listing.names) LoadScriptFile(name.c_str());
  DeleteReleased();
}

bool CLua::Run(const std::string& _chunk) {
  const bool ran = RunChunk(_chunk);
  DeleteReleased();
  return ran;
}

bool CLua::RunChunk(const std::string& _chunk) {
  if (!m_Lua) return false;
  const int top = lua_gettop(m_Lua);
  if (luaL_loadbuffer(m_Lua, _chunk.data(), _chunk.size(), _chunk.c_str()) != 0) {
    ReportTopError(m_Lua);
    lua_settop(m_Lua, top);
    return false;
  }
  return CallChunk(top);
}

bool CLua::Run(const std::u16string& _chunk) { return Run(vq::misc::Utf16ToUtf8(_chunk)); }

void CLua::CheckFileChanges() {
  if (!m_Watcher || !m_Watcher->IsFilesChanged()) return;
  for (const std::u16string& path : m_Watcher->GetChangedFiles()) LoadScriptFile(ToNarrow(path).c_str());
  m_Watcher->ResetChanges();
  DeleteReleased();
}

void CLua::Tick() { Tick(u32(vq::core::g_CurrentTime)); }

void CLua::Tick(u32 _now) {
  if (s32(_now - g_LastCollection) <= s32(GC_INTERVAL_MS)) return;
  g_LastCollection = _now;
  // A finaliser may delete or release a named host: the map is walked over a copy of its
  // entries, and a host is stepped only while it is still named.
  std::vector<CLua*> named;
  for (auto& lua : m_Luas) named.push_back(lua.second);
  for (CLua* lua : named) {
    const bool live = std::any_of(m_Luas.begin(), m_Luas.end(), [lua](const auto& _entry) { return _entry.second == lua; });
    if (live) lua->StepCollector(g_GcStepSize);
  }
  DeleteReleased();
}

void CLua::StepCollector(int _size) {
  if (!m_Lua) return;
  const int top = lua_gettop(m_Lua);
  ActiveScope active(this);
  if (!active.Pushed()) return;
  // A finaliser may raise: the error is reported like any script error.
  auto step = [_size](lua_State* _state) { lua_gc(_state, LUA_GCSTEP, _size); };
  if (vexbind::RunProtected(m_Lua, step) != 0) ReportTopError(m_Lua);
  lua_settop(m_Lua, top);
}

void CLua::SetGcStepSize(int _size) { g_GcStepSize = _size; }

void CLua::Error(const char* _format, ...) {
  va_list args;
  va_start(args, _format);
  const std::string text = vexbind::i::FormatErrorText(_format, args, ERROR_TEXT_LIMIT);
  va_end(args);
  vq::diag::message::ShowA("Lua Error", text.c_str());
  vq::diag::CLog::Instance()->WriteLine("lua", vq::diag::LogError, text);
}

std::u16string ToWide(const std::string& _text) { return vq::misc::Utf8ToUtf16(_text); }
std::string ToNarrow(const std::u16string& _text) { return vq::misc::Utf16ToUtf8(_text); }

}  // namespace vq::lua

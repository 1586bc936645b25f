// The core binder and the classes of the engine core: the application, reached through the
// one constant vq.core.g_Application, and its texture, font and audio managers. Scripts only
// ever receive references to these single instances; no class here has a constructor.
//
// Getters come in const and non-const pairs under one name, so that a read-only object
// still reaches the const form; where the engine has one member for both, the bound forms
// call it through MemberCall. CResourceDeclarations has no class of its own for scripts, so
// GetResourceDeclarations reports that it cannot be pushed.
#include "vq/lua/CoreLuaBind.h"

#include <boost/intrusive_ptr.hpp>
#include <stdexcept>
#include <string>

#include "vq/core/Application.h"
#include "vq/core/AudioManager.h"
#include "vq/core/Settings.h"
#include "vq/core/TextureManager.h"
#include "vq/graphics/FontManager.h"
#include "vq/graphics/Renderer.h"
#include "vq/graphics/ResourceDeclarations.h"
#include "vq/graphics/Texture.h"
#include "vq/gui/WidgetManager.h"
#include "vq/lua/CoreLuaBindDeclarations.h"
#include "vq/lua/MemberAdapters.h"
#include "vq/lua/vexbind/Declarations.h"

namespace vq::core {

namespace {

using lua::MemberCall;
using vexbind::Overload;

vexbind::Class<CApplication> DeclareApplication() {
  return vexbind::Class<CApplication>("CApplication")
      .RefuseConstruction()
      .Constant("DebugNone", DebugNone)
      .Constant("DebugCheats", DebugCheats)
      .Constant("DebugLight", DebugLight)
      .Constant("DebugHeavy", DebugHeavy)
      .Method("Load", &CApplication::Load)
      .Method("SetMainWindow", &CApplication::SetMainWindow)
      .Method("GetMainWindow", &MemberCall<&CApplication::GetMainWindow>::Mutable)
      .Method("GetTopWindow", &MemberCall<&CApplication::GetTopWindow>::Mutable)
      .Method("ChangeScreenMode", &CApplication::ChangeScreenMode)
      .Method("GetAppDataFolder", &CApplication::GetAppDataFolder)
      .Method("Shutdown", &CApplication::Shutdown)
      .Method("Stop", &CApplication::Stop)
      .Method("GetSettings", Overload<const CSettings&() const>(&CApplication::GetSettings))
      .Method("GetSettings", Overload<CSettings&()>(&CApplication::GetSettings))
      .Method("GetResourceDeclarations",
              Overload<const CResourceDeclarations&() const>(&CApplication::GetResourceDeclarations))
      .Method("GetResourceDeclarations", Overload<CResourceDeclarations&()>(&CApplication::GetResourceDeclarations))
      .Method("GetTimeManager", &MemberCall<&CApplication::GetTimeManager>::Mutable)
      .Method("GetRenderer", &MemberCall<&CApplication::GetRenderer>::ReadOnly)
      .Method("GetRenderer", &MemberCall<&CApplication::GetRenderer>::Mutable)
      .Method("GetTextureManager", &MemberCall<&CApplication::GetTextureManager>::Mutable)
      .Method("GetFontManager", &MemberCall<&CApplication::GetFontManager>::Mutable)
      .Method("GetAudioManager", &MemberCall<&CApplication::GetAudioManager>::Mutable)
      .Method("GetWidgetManager", &MemberCall<&CApplication::GetWidgetManager>::ReadOnly)
      .Method("GetWidgetManager", &MemberCall<&CApplication::GetWidgetManager>::Mutable)
      .Method("GetDebugLevel", &CApplication::GetDebugLevel)
      .Method("SetDebugLevel", &CApplication::SetDebugLevel)
      .Method("LimitFPS", &CApplication::LimitFPS);
}

// Only a texture with texture data has an id (the manager asserts one).
const char* TextureId(const CTextureManager& _manager, const graphics::CTexture& _texture) {
  if (!_texture.GetData()) throw std::invalid_argument("the texture has no texture data");
  return _manager.GetItemId(_texture);
}

// nil is no prefix at all.
void PreloadSurfacesByPrefix(CTextureManager& _manager, const char* _prefix) {
  _manager.PreloadSurfacesByPrefix(_prefix ? _prefix : "");
}

vexbind::Class<CTextureManager> DeclareTextureManager() {
  using graphics::CTexture;
  return vexbind::Class<CTextureManager>("CTextureManager")
      .RefuseConstruction()
      .Method("GetItem", Overload<const CTexture*(const char*) const>(&CTextureManager::GetItem))
      .Method("GetItem", Overload<CTexture*(const char*)>(&CTextureManager::GetItem))
      .Method("GetItemId", &TextureId)
      .Method("PreloadSurfacesByPrefix", &PreloadSurfacesByPrefix)
      .Method("StopSurfacesPreloading", &CTextureManager::StopSurfacesPreloading)
      .Method("UnloadAllOnDemandSurfaces", &CTextureManager::UnloadAllOnDemandSurfaces);
}

vexbind::Class<CFontManager> DeclareFontManager() {
  using graphics::CFont;
  return vexbind::Class<CFontManager>("CFontManager")
      .RefuseConstruction()
      .Method("GetItem", Overload<const CFont*(const char*) const>(&CFontManager::GetItem))
      .Method("GetItem", Overload<CFont*(const char*)>(&CFontManager::GetItem))
      .Method("GetItemId", &CFontManager::GetItemId)
      .Method("GetItemId", &MemberCall<&CFontManager::GetItemId>::Mutable);
}

// Members that address a sound by play id or by name share one Lua name: a number picks
// the play id, a text the name.
vexbind::Class<CAudioManager> DeclareAudioManager() {
  using A = CAudioManager;
  using Name = const std::string&;
  return vexbind::Class<A>("CAudioManager")
      .RefuseConstruction()
      .Method("IsAudioAvailable", &A::IsAudioAvailable)
      .Method("PauseAll", &A::PauseAll)
      .Method("GetGlobalVolume", &A::GetGlobalVolume)
      .Method("SetGlobalVolume", &A::SetGlobalVolume)
      .Method("SetVolume", Overload<bool(u32, float, float, float)>(&A::SetVolume))
      .Method("SetVolume", Overload<bool(Name, float, float, float)>(&A::SetVolume))
      .Method("GetVolume", Overload<float(u32) const>(&A::GetVolume))
      .Method("GetVolume", Overload<float(Name) const>(&A::GetVolume))
      .Method("GetMaxVolume", &A::GetMaxVolume)
      .Method("GetPosition", &A::GetPosition)
      .Method("SetPosition", &A::SetPosition)
      .Method("GetPriority", Overload<int(u32) const>(&A::GetPriority))
      .Method("GetRepeatCount", Overload<int(u32) const>(&A::GetRepeatCount))
      .Method("GetBalance", Overload<float(u32) const>(&A::GetBalance))
      .Method("GetSpeed", Overload<float(u32) const>(&A::GetSpeed))
      .Method("GetLength", Overload<double(Name) const>(&A::GetLength))
      .Method("Play", &A::Play)
      .Method("StopAll", &A::StopAll)
      .Method("Stop", Overload<bool(u32, float)>(&A::Stop))
      .Method("Stop", Overload<bool(Name, float)>(&A::Stop))
      .Method("IsSound", Overload<bool(Name) const>(&A::IsSound))
      .Method("IsSound", Overload<bool(u32) const>(&A::IsSound))
      .Method("SetGroupVolume", &A::SetGroupVolume)
      .Method("GetGroupVolume", &A::GetGroupVolume)
      .Method("StopGroup", &A::StopGroup)
      .Method("UnloadAllOnDemandSounds", &A::UnloadAllOnDemandSounds);
}

}  // namespace

void BindCore(vexbind::CHost& _host) {
  _host.BeginBinding();
  vexbind::Namespace core("core");
  core.AddConstant(vexbind::Constant("VQ_Unknown", lua::VQ_Unknown))
      .AddConstant(vexbind::Constant("VQ_Windows", lua::VQ_Windows))
      .AddConstant(vexbind::Constant("VQ_MacOSX", lua::VQ_MacOSX))
      .AddConstant(vexbind::Constant("VQ_iPhone", lua::VQ_iPhone))
      .AddClass(DeclareApplication())
      .AddClass(DeclareTextureManager())
      .AddClass(DeclareFontManager())
      .AddClass(DeclareAudioManager());
  lua::core_bind::DeclareSettings(core);
  lua::core_bind::DeclareTimers(core);
  core.AddConstant(vexbind::Constant("g_Application", g_Application))
      .AddConstant(vexbind::Constant("g_VQPlatform", lua::g_VQPlatform));
  vexbind::Namespace vq("vq");
  vq.AddNamespace(core);
  _host.Bind(vq);
  _host.EndBinding();
}

}  // namespace vq::core

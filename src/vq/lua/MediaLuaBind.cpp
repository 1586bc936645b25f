// Particle systems, Flash movies and videos. Members that assume a renderer, a name, a timer
// or a group get what the script passed checked first (GraphicsLuaChecks.h).
#include <stdexcept>
#include <string>

#include "vq/graphics/Flash.h"
#include "vq/graphics/OpaqueVideo.h"
#include "vq/graphics/ParticleSystem.h"
#include "vq/graphics/TranslucentVideo.h"
#include "vq/graphics/VideoPlayer.h"
#include "vq/lua/GraphicsLuaBindParts.h"
#include "vq/lua/GraphicsLuaChecks.h"

namespace vq::graphics {

namespace {

using lua::NameToLoad;
using lua::RendererToDrawOn;
using misc::Vector;

// ---- Particle systems ------------------------------------------------------------------

CParticleSystem ParticlesOnTimer(core::CTimer* _timer) { return CParticleSystem(lua::HeldTimer(_timer)); }

// Goes through the same lua::HeldTimer check as the factory constructor ParticlesOnTimer, so a
// timer set later is taken the same way as one given at construction.
void SetParticleTimer(CParticleSystem& _system, core::CTimer* _timer) { _system.SetTimer(lua::HeldTimer(_timer)); }

void UpdateParticles(CParticleSystem& _system) {
  // A system with no timer is refused with std::logic_error, which the binding turns into a script
  // error, before Update is reached.
  if (!_system.GetTimer()) throw std::logic_error("the particle system has no timer");
  _system.Update();
}

void RenderParticles(const CParticleSystem& _system, CRenderer* _renderer) {
  // Render is not const on the engine side. The const_cast lets scripts call Render on a system
  // they hold as const, and the checked renderer is passed by address.
  const_cast<CParticleSystem&>(_system).Render(&RendererToDrawOn(_renderer));
}

// Taking the system by non-const reference makes IsDead a non-const method for scripts, while
// EmiterSize takes it as const.
bool IsDead(CParticleSystem& _system) { return _system.IsDead(); }
// The size comes back as a Vector<float> value, so what a script changes in it does not reach the
// emitter.
Vector<float> EmiterSize(const CParticleSystem& _system) { return _system.GetEmiterSize(); }

// ---- Flash -----------------------------------------------------------------------------

std::u16string GetFlashVariable(CFlash& _flash, const char16_t* _name) { return _flash.GetVariable(_name); }

// ---- The video player ------------------------------------------------------------------

CVideoPlayer PlayerInGroup(core::CGroupTimer* _group) { return CVideoPlayer(lua::HeldGroup(_group)); }

// Both names go through NameToLoad before the engine sees them. The bool is the engine's own load
// result.
bool LoadPlayer(CVideoPlayer& _player, const char* _name) { return _player.LoadFromFile(NameToLoad(_name)); }
// The second LoadFromFile overload takes a separate alpha file, and both names are checked.
bool LoadPlayerWithAlpha(CVideoPlayer& _player, const char* _name, const char* _alphaName) {
  return _player.LoadFromFile(NameToLoad(_name), NameToLoad(_alphaName));
}
// LoadFromFileAlpha takes a single file name, unlike the two-name LoadFromFile.
bool LoadPlayerStacked(CVideoPlayer& _player, const char* _name) {
  return _player.LoadFromFileAlpha(NameToLoad(_name));
}

// Drawing a frame changes nothing that scripts see of the player.
CVideoPlayer& Showing(const CVideoPlayer& _player) { return const_cast<CVideoPlayer&>(_player); }
// Draws through Showing, so scripts can call it on a player they hold as const.
void DrawPlayer(const CVideoPlayer& _player, CRenderer* _renderer, float _x, float _y) {
  Showing(_player).Draw(RendererToDrawOn(_renderer), _x, _y);
}
// The second Draw overload adds a width and a height to the position.
void DrawPlayerIn(const CVideoPlayer& _player, CRenderer* _renderer, float _x, float _y, float _width,
                  float _height) {
  Showing(_player).Draw(RendererToDrawOn(_renderer), _x, _y, _width, _height);
}

// ---- Videos decoded on the main thread -------------------------------------------------

bool LoadOpaque(COpaqueVideo& _video, const char* _name) { return _video.LoadFromFile(NameToLoad(_name)); }
// Unlike the player, the translucent video has only the two-name form.
bool LoadTranslucent(CTranslucentVideo& _video, const char* _name, const char* _alphaName) {
  return _video.LoadFromFile(NameToLoad(_name), NameToLoad(_alphaName));
}

// One template serves both video classes, and the sound name is checked like the file names.
template <class V>
bool AttachSound(V& _video, const char* _sound) {
  return _video.AttachSound(NameToLoad(_sound));
}
// Instantiated for both COpaqueVideo and CTranslucentVideo through AddPlayback.
template <class V>
void DrawVideo(V& _video, CRenderer* _renderer, float _x, float _y) {
  _video.Draw(RendererToDrawOn(_renderer), _x, _y);
}
// The Draw overload with a width and a height.
template <class V>
void DrawVideoIn(V& _video, CRenderer* _renderer, float _x, float _y, float _width, float _height) {
  _video.Draw(RendererToDrawOn(_renderer), _x, _y, _width, _height);
}

// Pausing a video that is not loaded, or resuming one that is not paused, is a mistake of the
// script's: refused here rather than reaching the engine's assertions.
template <class V>
void PauseVideo(V& _video) {
  // The load check comes first, so an unloaded video is reported as not loaded rather than as not
  // paused.
  if (!_video.IsLoaded()) throw std::logic_error("the video is not loaded");
  _video.Pause();
}
template <class V>
void ResumeVideo(V& _video) {
  if (!_video.IsLoaded()) throw std::logic_error("the video is not loaded");
  // Checked only after the load check: resuming a loaded video that is playing is refused here.
  if (!_video.IsPaused()) throw std::logic_error("the video is not paused");
  _video.Resume();
}

// A member of the common video base as a member of V, so that scripts call it on V.
template <class V, class F>
F V::*Of(F CTheoraVideo::*_member) {
  // Converts a pointer to a member of CTheoraVideo into a pointer to a member of V. For example,
  // Of<COpaqueVideo>(&CTheoraVideo::GetWidth) yields an F COpaqueVideo::* that Class<COpaqueVideo>
  // can register. It compiles only where CTheoraVideo is an accessible, unambiguous base of V.
  return static_cast<F V::*>(_member);
}

// What both video classes publish between their LoadFromFile and their end.
template <class V>
vexbind::Class<V>& AddPlayback(vexbind::Class<V>& _video) {
  // Returns the same class reference, so that callers can keep chaining. Both Draw overloads and
  // Pause and Resume go through the wrappers above rather than through CTheoraVideo directly.
  return _video.Method("AttachSound", &AttachSound<V>)
      .Method("GetTexture", Of<V>(&CTheoraVideo::GetTexture))
      .Method("GetWidth", Of<V>(&CTheoraVideo::GetWidth))
      .Method("GetHeight", Of<V>(&CTheoraVideo::GetHeight))
      .Method("Draw", &DrawVideo<V>)
      .Method("Draw", &DrawVideoIn<V>)
      .Method("Update", Of<V>(&CTheoraVideo::Update))
      .Method("GetDuration", Of<V>(&CTheoraVideo::GetDuration))
      .Method("GetTime", Of<V>(&CTheoraVideo::GetTime))
      .Method("Pause", &PauseVideo<V>)
      .Method("Resume", &ResumeVideo<V>)
      .Method("MoveToTime", Of<V>(&CTheoraVideo::MoveToTime))
      .Method("CycleAfterEnd", Of<V>(&CTheoraVideo::CycleAfterEnd));
}

}  // namespace

// SizeSetter picks the SetEmiterSize overload that takes a const Vector<float>&, and that is the
// only form scripts get.
vexbind::i::GenericClass* DeclareParticleSystem() {
  using SizeSetter = void (CParticleSystem::*)(const Vector<float>&);
  // The constants are cast to int so that they reach scripts as plain numbers. Scripts make a
  // system either from a timer through ParticlesOnTimer or as an explicit copy.
  return vexbind::Class<CParticleSystem>("CParticleSystem")
      .FactoryConstructor(&ParticlesOnTimer)
      .ExplicitConstructor<const CParticleSystem&>()
      .Constant("IsStopEmit", int(CParticleSystem::IsStopEmit))
      .Constant("IsContinuous", int(CParticleSystem::IsContinuous))
      .Method("LoadById", &CParticleSystem::LoadById)
      .Method("Reset", &CParticleSystem::Reset)
      .Method("Update", &UpdateParticles)
      .Method("Render", &RenderParticles)
      .Method("GetLifeParticlesCount", &CParticleSystem::GetLifeParticlesCount)
      .Method("DropOldPos", &CParticleSystem::DropOldPos)
      .Method("IsDead", &IsDead)
      .Method("GetFlags", &CParticleSystem::GetFlags)
      .Method("SetFlags", &CParticleSystem::SetFlags)
      .Method("GetEmission", &CParticleSystem::GetEmission)
      .Method("SetEmission", &CParticleSystem::SetEmission)
      .Method("GetEmiterSize", &EmiterSize)
      .Method("SetTimer", &SetParticleTimer)
      .Method("SetEmiterSize", vexbind::Overload<SizeSetter>(&CParticleSystem::SetEmiterSize))
      .Method("SetLocation", &CParticleSystem::SetLocation);
}

// GetVariable goes through GetFlashVariable, which takes the name as a char16_t pointer, while the
// other three members are bound as they stand.
vexbind::i::GenericClass* DeclareFlash() {
  return vexbind::Class<CFlash>("CFlash")
      .Method("Play", &CFlash::Play)
      .Method("Stop", &CFlash::Stop)
      .Method("SetVariable", &CFlash::SetVariable)
      .Method("GetVariable", &GetFlashVariable);
}

// The only constructor goes through PlayerInGroup, which passes the group timer through
// lua::HeldGroup.
vexbind::i::GenericClass* DeclareVideoPlayer() {
  return vexbind::Class<CVideoPlayer>("CVideoPlayer")
      .FactoryConstructor(&PlayerInGroup)
      .Method("LoadFromFile", &LoadPlayer)
      .Method("LoadFromFile", &LoadPlayerWithAlpha)
      .Method("LoadFromFileAlpha", &LoadPlayerStacked)
      .Method("IsTransparent", &CVideoPlayer::IsTransparent)
      .Method("GetWidth", &CVideoPlayer::GetWidth)
      .Method("GetHeight", &CVideoPlayer::GetHeight)
      .Method("Draw", &DrawPlayer)
      .Method("Draw", &DrawPlayerIn)
      .Method("Update", &CVideoPlayer::Update)
      .Method("GetDuration", &CVideoPlayer::GetDuration)
      .Method("GetTime", &CVideoPlayer::GetTime);
}

// Release and LoadFromFile are registered before the shared playback methods, whereas
// CTranslucentVideo adds Release after them.
vexbind::i::GenericClass* DeclareOpaqueVideo() {
  vexbind::Class<COpaqueVideo> video("COpaqueVideo");
  video.Constructor<>()
      .Method("Release", Of<COpaqueVideo>(&CTheoraVideo::Release))
      .Method("LoadFromFile", &LoadOpaque);
  return AddPlayback(video);
}

// LoadFromFile here takes two names, then the shared playback methods follow, with Release added
// last.
vexbind::i::GenericClass* DeclareTranslucentVideo() {
  vexbind::Class<CTranslucentVideo> video("CTranslucentVideo");
  video.Constructor<>().Method("LoadFromFile", &LoadTranslucent);
  return AddPlayback(video).Method("Release", Of<CTranslucentVideo>(&CTheoraVideo::Release));
}

}  // namespace vq::graphics

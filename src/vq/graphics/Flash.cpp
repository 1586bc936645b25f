/*
 * Plays a movie through a control object, shows its frames on a texture and keeps a sound from the
 * audio manager in step with it. Play, Stop, Pause and Resume move a player between stopped,
 * playing and paused, acting on the movie and its sound together. A nested pause count means
 * several Pause calls need as many Resume calls. Each player is listed process-wide while it
 * exists, so PauseAll can pause or resume all of them and mirror the count into a movie variable.
 * RenderToSurface paints the current frame into the texture's buffer on request.
 */
#include "vq/graphics/Flash.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <vector>

#include "vq/core/AudioManager.h"
#include "vq/core/TextureManager.h"
#include "vq/diag/Assert.h"
#include "vq/graphics/Texture.h"
#include "vq/misc/Format.h"
#include "vq/misc/Utf.h"
#include "vq/misc/sys/FileSystem.h"
#include "vq/misc/sys/StartupFolder.h"

namespace vq::graphics {

namespace {

// Every value of the sound as declared.
constexpr int kDeclared = -2;

// SetQuality indexes this with its argument 0..2 and ignores other values.
const char* const kQualities[] = {"Low", "Medium", "High"};

// Never destroyed: a player may go during the process's exit, after this file's statics
// (a widget that another file's static list releases then).
std::vector<CFlash*>& LivePlayers() {
  static auto* s_Players = new std::vector<CFlash*>();
  return *s_Players;
}

core::CAudioManager& Audio() { return *core::CAudioManager::Instance(); }

}  // namespace

CFlash::CFlash(const std::u16string& _movie, u32 _width, u32 _height, const SoundNameT& _soundName)
    : m_Control(CreateFlashControl()) {
  LivePlayers().push_back(this);
  // Registration happens before Load, so a player whose load fails still stays in the list until
  // it is destroyed.
  Load(_movie, _width, _height, _soundName);
}

CFlash::~CFlash() {
  m_Texture.reset();
  m_Control.reset();
  std::vector<CFlash*>& players = LivePlayers();
  // The erase-remove step drops this player, so PauseAll never reaches a destroyed one.
  players.erase(std::remove(players.begin(), players.end(), this), players.end());
}

bool CFlash::Load(const std::u16string& _movie, u32 _width, u32 _height, const SoundNameT& _soundName) {
  // An empty name fails before anything changes. A failing LoadMovie fails after Stop, leaving the
  // player stopped with its previous size and sound.
  if (_movie.empty()) return false;
  // The working folder of the program, not whatever folder a script has made current.
  const std::u16string path = misc::sys::CombinePath(misc::sys::GetStartupFolder(), _movie);
  Stop();
  if (!m_Control->LoadMovie(path)) return false;
  m_Size = misc::Vector<int>(misc::ScalarCast<int>(_width), misc::ScalarCast<int>(_height));
  m_SoundName = _soundName;
  // Stop has just made the state stopped, so Play goes ahead and starts the sound under the new
  // name.
  Play();

  m_Texture.reset();
  const u32 kMaxSide = std::numeric_limits<u16>::max();
  // CreateSurface takes u16 sides. A zero or oversized side leaves no texture, and RenderToSurface
  // then returns null.
  CSurface* surface = _width > 0 && _height > 0 && _width <= kMaxSide && _height <= kMaxSide
                          ? core::CTextureManager::Instance()->CreateSurface(u16(_width), u16(_height))
                          : nullptr;
  VQ_ASSERT_TEXT(surface, "surface");
  if (surface) m_Texture = std::make_unique<CTexture>(surface);
  m_Control->SetSize(_width, _height);
  return true;
}

void CFlash::Play() {
  // Play only starts from stopped; playing or paused players ignore it. Starting resets the pause
  // count to zero.
  if (m_State != StateStopped) return;
  m_PauseCount = 0;
  m_Control->Play();
  // Passing kDeclared for the five parameters keeps each value as the sound declares it. The
  // volume the sound starts with is kept as the unmuted level.
  m_SoundId = Audio().Play(m_SoundName.c_str(), kDeclared, kDeclared, kDeclared, kDeclared, kDeclared);
  m_Volume = Audio().GetVolume(m_SoundId);
  ApplyVolume();
  m_State = StatePlaying;
}

void CFlash::Stop() {
  if (m_State == StateStopped) return;
  m_Control->GotoFrame(0);
  m_Control->StopPlay();
  Audio().Stop(m_SoundId, 0);
  m_State = StateStopped;
}

void CFlash::Pause() {
  ++m_PauseCount;
  // The count rises even when the player is not playing, so a later Resume still has to balance
  // it.
  if (m_State != StatePlaying) return;
  m_Control->StopPlay();
  Audio().Pause(m_SoundId, true);
  m_State = StatePaused;
}

void CFlash::Resume() {
  // Only the Resume that brings the count to zero or below restarts play, and a count below zero
  // is reset to 0. Two Pause calls need two Resume calls.
  if (--m_PauseCount >= 1) return;
  m_PauseCount = 0;
  if (m_State != StatePaused) return;
  m_Control->Play();
  Audio().Pause(m_SoundId, false);
  m_State = StatePlaying;
}

void CFlash::Update() {
  // A movie that ended on its own is rewound and its sound stopped, as an explicit Stop would do.
  if (m_State == StatePlaying && !m_Control->IsPlaying()) Stop();
}

CTexture* CFlash::RenderToSurface(bool _draw) {
  if (_draw && m_Texture) {
    CSurface* surface = m_Texture->GetSurface();
    // The buffer is created on the first drawn frame. If there is still none, nothing is painted,
    // but the texture is returned anyway.
    if (!surface->GetBuffer()) surface->CreateBuffer();
    if (u32* pixels = surface->GetBuffer()) {
      m_Control->Paint(pixels, surface->GetWidth(), surface->GetHeight());
      surface->CommitBits();
    }
  }
  return m_Texture.get();
}

void CFlash::SetVariable(const char16_t* _name, const char16_t* _value) {
  // A null value is sent as an empty string; a null name does nothing.
  if (_name) m_Control->SetVariable(_name, _value ? _value : u"");
}

std::u16string CFlash::GetVariable(const char16_t* _name) const {
  return _name ? m_Control->GetVariable(_name) : std::u16string();
}

void CFlash::SetMute(bool _mute) {
  m_Muted = _mute;
  ApplyVolume();
}

// Muting sends volume 0 but keeps m_Volume, so unmuting restores the previous level.
void CFlash::ApplyVolume() { Audio().SetVolume(m_SoundId, m_Muted ? 0.0f : m_Volume, 0, 0); }

void CFlash::SetQuality(int _quality) {
  if (_quality >= 0 && _quality < int(std::size(kQualities))) m_Control->SetQuality(kQualities[_quality]);
}

int CFlash::ReadPauseCount() const {
  // Decimal text; a movie without the variable reads as 0.
  const long value = std::strtol(misc::Utf16ToUtf8(GetVariable(PauseCountVariable)).c_str(), nullptr, 10);
  // Clamping one short of the int limits keeps the ++ and -- in PauseAll from overflowing.
  return int(std::clamp<long>(value, std::numeric_limits<int>::min() + 1, std::numeric_limits<int>::max() - 1));
}

void CFlash::PauseAll(bool _pause) {
  // Each player's own pause count changes first. The movie variable is then read, stepped by one
  // and written back, so the movie sees how many global pauses are in effect.
  for (CFlash* player : LivePlayers()) {
    int count;
    if (_pause) {
      player->Pause();
      count = player->ReadPauseCount();
      VQ_ASSERT_TEXT(count >= 0, "pause_count >= 0");
      ++count;
    } else {
      player->Resume();
      count = player->ReadPauseCount();
      VQ_ASSERT_TEXT(count > 0, "pause_count > 0");
      --count;
    }
    player->SetVariable(PauseCountVariable, misc::FormatW(u"%i", count).c_str());
  }
}

}  // namespace vq::graphics

// The Flash player: runs a movie on a Flash control and paints it into a texture of its own,
// with movie variables, and plays the movie's declared sound in step with it (started,
// paused and stopped with the movie). Every live player is paused and resumed together when
// the application loses or regains the user.
#pragma once
#include <memory>
#include <string>

#include "vq/graphics/flash/FlashControl.h"
#include "vq/misc/Geometry.h"
#include "vq/misc/String.h"
#include "vq/misc/WeakLink.h"

namespace vq::graphics {

class CTexture;

class CFlash {
 public:
  enum State { StatePaused = 0, StatePlaying = 1, StateStopped = 2 };
  using SoundNameT = vq::String<char, 88>;
  static constexpr u32 NoSound = 0xFFFFFFFF;
  // The movie variable through which a movie sees how often the program paused it.
  static constexpr const char16_t* PauseCountVariable = u"pause_count";

  CFlash(const std::u16string& _movie, u32 _width, u32 _height, const SoundNameT& _soundName);
  ~CFlash();
  CFlash(const CFlash&) = delete;
  CFlash& operator=(const CFlash&) = delete;

  // Loads and starts a movie; a relative path is taken from the program's working folder.
  // False for an empty path or a movie the control cannot load (the old texture stays).
  bool Load(const std::u16string& _movie, u32 _width, u32 _height, const SoundNameT& _soundName);
  // Only from the stopped state.
  void Play();
  void Stop();
  // Pauses nest: the movie goes on when every Pause has its Resume.
  void Pause();
  void Resume();
  // Once per frame: a movie that ended goes back to its first frame and stops.
  void Update();
  // With _draw, paints the current frame into the texture first; null without a movie.
  CTexture* RenderToSurface(bool _draw);

  const misc::Vector<int>& GetSize() const { return m_Size; }
  int GetState() const { return m_State; }
  void SetVariable(const char16_t* _name, const char16_t* _value);
  std::u16string GetVariable(const char16_t* _name) const;
  // Muted, the sound plays on at volume 0.
  void SetMute(bool _mute);
  int GetTotalFrames() const { return m_Control->GetTotalFrames(); }
  int GetCurrentFrame() const { return m_Control->GetCurrentFrame(); }
  // 0 low, 1 medium, 2 high; other values change nothing.
  void SetQuality(int _quality);

  static double GetFlashVersion() { return GetFlashControlVersion(); }
  // Pauses (true) or resumes every live player, in the order they were made, and counts it
  // in each movie's "pause_count".
  static void PauseAll(bool _pause);

  // Scripts keep players after the widget that showed them dropped them.
  const misc::CLifeToken& GetLifeToken() const { return m_Life; }

 private:
  void ApplyVolume();
  int ReadPauseCount() const;

  std::unique_ptr<CFlashControl> m_Control;
  int m_State = StateStopped;
  misc::Vector<int> m_Size;
  int m_PauseCount = 0;
  std::unique_ptr<CTexture> m_Texture;
  SoundNameT m_SoundName;
  u32 m_SoundId = NoSound;
  float m_Volume = 100.0f;
  bool m_Muted = false;
  misc::CLifeToken m_Life;
};

}  // namespace vq::graphics

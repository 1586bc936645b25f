// Ogg Theora video decoded on the main thread, straight from the data pack, into a texture
// that scripts draw: a colour track, and for translucent video an alpha track whose luma is
// the opacity, decoded in lockstep. Its clock is the time manager's frame time; a declared
// sound can be attached and is paused, moved, looped and stopped with the video.
#pragma once
#include <memory>
#include <vector>

#include "vq/graphics/Texture.h"
#include "vq/misc/Types.h"
#include "vq/misc/WeakLink.h"

namespace vq::graphics {

class CRenderer;
class CSurface;

class CTheoraVideo {
 public:
  CTheoraVideo(const CTheoraVideo&) = delete;
  CTheoraVideo& operator=(const CTheoraVideo&) = delete;

  // Closes the video and gives up the surface.
  void Release();
  // Plays the declared sound with the video; false without a video or when it does not play.
  bool AttachSound(const char* _soundId);
  CTexture& GetTexture() { return m_Texture; }
  // A negative width or height is the surface's.
  void Draw(CRenderer& _renderer, float _x, float _y, float _width, float _height);
  void Draw(CRenderer& _renderer, float _x, float _y) { Draw(_renderer, _x, _y, -1, -1); }
  void Update();
  // Milliseconds.
  u32 GetTime() const { return m_Ctx.Time; }
  u32 GetDuration() const { return m_Ctx.Duration; }
  // Nested: each Pause needs its Resume.
  void Pause();
  void Resume();
  // A video is loaded from LoadFromFile until its end (when it does not cycle) or Release.
  bool IsLoaded() const { return m_Ctx.IsAvailable; }
  bool IsPaused() const { return m_Ctx.PauseCount > 0; }
  // Earlier times restart from the file's beginning, later ones decode forward; nothing for
  // a time past the duration.
  void MoveToTime(u32 _time);
  // The surface's size; the decoded frame's while a video plays without one; else 0.
  u32 GetWidth() const;
  u32 GetHeight() const;
  void CycleAfterEnd(bool _cycle);

  // Scripts watch videos that the engine hands them.
  const misc::CLifeToken& GetLifeToken() const { return m_Life; }

 protected:
  CTheoraVideo();
  ~CTheoraVideo();

  // The colour file, and for translucent video the alpha file.
  bool Load(const char* _colourName, const char* _alphaName);

 private:
  struct Track;
  struct Context {
    std::vector<u32> Pixels;  // the decoded frame's size; empty until the first conversion
    u32 Time = 0;
    u32 Duration = 0;
    s32 PauseCount = 0;
    bool Ready = false;  // a newer frame is due: the next draw converts and uploads
    bool End = false;
    bool IsAvailable = false;
    bool Cycle = false;
    u32 Sound = 0;
  };

  bool OpenTrack(std::unique_ptr<Track>& _track, const char* _name);
  bool StartPlaying(const char* _name);
  bool PrepareSurface(u32 _width, u32 _height);
  void DropSurface();
  // One packet on every track; the colour track's result.
  int DecodeTracks();
  // False at the end of the colour track (which closes a video that does not cycle) and for
  // a refused packet.
  bool DecodeNextFrame();
  bool Convert();
  double FrameTimeMs() const;
  void CloseVideo();

  Context m_Ctx;
  std::unique_ptr<Track> m_Colour;
  std::unique_ptr<Track> m_Alpha;
  CSurface* m_Surface = nullptr;
  CTexture m_Texture;
  u32 m_ChunkSize = 0;
  misc::CLifeToken m_Life;
};

}  // namespace vq::graphics

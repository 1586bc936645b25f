// The Flash control under the Flash player: loads a movie, runs and stops it, exchanges
// movie variables and paints its current frame. This platform has no Flash player, so its
// control is the inert one; tests put a control of their own behind the player.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "vq/misc/Types.h"

namespace vq::graphics {

class CFlashControl {
 public:
  virtual ~CFlashControl() = default;

  // _path is absolute.
  virtual bool LoadMovie(const std::u16string& _path) = 0;
  // The movie is stretched to exactly this size.
  virtual void SetSize(u32 _width, u32 _height) = 0;
  virtual void Play() = 0;
  virtual void StopPlay() = 0;
  virtual void GotoFrame(int _frame) = 0;
  virtual bool IsPlaying() = 0;
  virtual void SetVariable(const std::u16string& _name, const std::u16string& _value) = 0;
  // Empty when the movie has no such variable.
  virtual std::u16string GetVariable(const std::u16string& _name) = 0;
  // -1 without a movie.
  virtual int GetTotalFrames() = 0;
  virtual int GetCurrentFrame() = 0;
  // "Low", "Medium" or "High".
  virtual void SetQuality(const char* _quality) = 0;
  // Paints the current frame over the A8R8G8B8 pixels (rows of _width, top to bottom) as
  // they are: what the frame leaves transparent keeps the previous frame.
  virtual void Paint(u32* _pixels, u32 _width, u32 _height) = 0;
};

using FlashControlFactory = std::function<std::unique_ptr<CFlashControl>()>;

// A new control: the installed factory's, else this platform's (never null).
std::unique_ptr<CFlashControl> CreateFlashControl();
// Null puts this platform's control back.
void SetFlashControlFactory(FlashControlFactory _factory);
// The major version of this platform's Flash control; 0 when there is none.
double GetFlashControlVersion();

}  // namespace vq::graphics

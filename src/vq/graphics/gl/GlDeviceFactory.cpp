// Device creation on SDL windows and the adapter's display modes.
#include "vq/graphics/gl/GlDeviceFactory.h"

#include <SDL.h>

#include <string>

#include "vq/diag/Log.h"
#include "vq/graphics/gl/GlDevice.h"

namespace vq::graphics::gl {
namespace {

// Sets what SDL uses when it next makes a window or context: a 3.3 core, double-buffered context
// with no depth or stencil buffer. Device creation and the hidden window both call it before SDL
// creates anything, so the two match.
void SetContextAttributes() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

class CGlDeviceFactory : public CDeviceFactory {
 public:
  DeviceResult CreateDevice(void* _window, u32 /*_width*/, u32 /*_height*/, bool _fullscreen,
                            CDevice** _device) override {
    *_device = nullptr;
    SetContextAttributes();
    CGlDevice* device = CGlDevice::Create(static_cast<SDL_Window*>(_window), _fullscreen);
    // A failed Create leaves its reason in SDL's error text, which is read here before any other
    // SDL call can replace it.
    if (!device) {
      // Attempts repeat every frame: a reason is logged when it changes, not each time.
      const std::string reason = SDL_GetError();
      if (reason != m_LastFailure) VQ_LOG("graphics", 2, "OpenGL 3.3 context: %s", reason);
      m_LastFailure = reason;
      return ResultFail;
    }
    // Clearing on success means the first failure after a working device is logged, even when its
    // reason matches one logged before.
    m_LastFailure.clear();
    *_device = device;
    return ResultOk;
  }

  // Lists the modes of display 0 only. Modes SDL cannot read and modes under 24 bits per pixel are
  // skipped, and every kept mode is reported as 32-bit. For example, a 1920x1080 mode at 24 bits
  // and 60 Hz becomes 1920, 1080, 32, 60.
  void GetDisplayModes(std::vector<DisplayMode>& _modes) override {
    _modes.clear();
    // A negative count on error runs the loop zero times, so the list stays empty.
    int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
      SDL_DisplayMode mode{};
      if (SDL_GetDisplayMode(0, i, &mode) != 0) continue;
      u32 bits = SDL_BITSPERPIXEL(mode.format);
      if (bits < 24) continue;
      _modes.push_back({static_cast<u32>(mode.w), static_cast<u32>(mode.h), 32,
                        static_cast<u32>(mode.refresh_rate)});
    }
  }

 private:
  std::string m_LastFailure;
};

}  // namespace

std::unique_ptr<CDeviceFactory> CreateDeviceFactory() {
  return std::make_unique<CGlDeviceFactory>();
}

void* CreateHiddenWindow(u32 _width, u32 _height) {
  // Video is started only when it is not already running. If starting fails, the reason goes to
  // the log at level 3 and no window is made.
  if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    VQ_LOG("graphics", 3, "SDL video: %s", SDL_GetError());
    return nullptr;
  }
  // Set before the window exists, so the window can take the 3.3 core context that CreateDevice
  // later asks for.
  SetContextAttributes();
  SDL_Window* window =
      SDL_CreateWindow("k47", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                       static_cast<int>(_width), static_cast<int>(_height),
                       SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!window) VQ_LOG("graphics", 3, "SDL window: %s", SDL_GetError());
  return window;
}

// Null is accepted and ignored, so a failed CreateHiddenWindow can be passed straight in.
void DestroyHiddenWindow(void* _window) {
  if (_window) SDL_DestroyWindow(static_cast<SDL_Window*>(_window));
}

}  // namespace vq::graphics::gl

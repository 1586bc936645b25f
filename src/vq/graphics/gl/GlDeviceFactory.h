// The device layer's root object on OpenGL, and a hidden window for programs that draw
// without the application's window (tests and benchmarks).
#pragma once
#include <memory>

#include "vq/graphics/DeviceLayer.h"

namespace vq::graphics::gl {

std::unique_ptr<CDeviceFactory> CreateDeviceFactory();

// A hidden window of the given size able to take an OpenGL 3.3 core context; null (and
// the reason on the "graphics" log channel) when none can be made. Destroy with
// DestroyHiddenWindow.
void* CreateHiddenWindow(u32 _width, u32 _height);
void DestroyHiddenWindow(void* _window);

}  // namespace vq::graphics::gl

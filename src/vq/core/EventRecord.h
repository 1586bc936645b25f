// One window message being handled, in the Windows shape the application expects.
#pragma once
#include "vq/misc/Types.h"

namespace vq::core {

// The platform's window; opaque above the adapter.
using WindowHandle = void*;

struct EventRecord {
  WindowHandle hwnd = nullptr;
  u32 message = 0;
  u32 wParam = 0;
  u32 lParam = 0;
  s32 result = 0;
  bool inProgress = false;
};

}  // namespace vq::core

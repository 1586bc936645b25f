// The one hidden 1024x768 window and renderer that every benchmark of this program draws or
// uploads through: a second window would make a second device and lose the first's textures.
#pragma once
#include "support/HiddenWindowRenderer.h"

namespace k47bench {

constexpr vq::u32 FrameWidth = 1024;
constexpr vq::u32 FrameHeight = 768;

inline k47test::CHiddenWindowRenderer& SharedFrame() {
  static k47test::CHiddenWindowRenderer frame{FrameWidth, FrameHeight};
  return frame;
}

}  // namespace k47bench

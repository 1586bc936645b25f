// A video with transparency: a colour file and an alpha file of the same frame size, whose
// luma is the opacity (16 transparent, 235 opaque).
#pragma once
#include "vq/graphics/TheoraVideo.h"

namespace vq::graphics {

class CTranslucentVideo : public CTheoraVideo {
 public:
  CTranslucentVideo() = default;
  bool LoadFromFile(const char* _colourName, const char* _alphaName) { return Load(_colourName, _alphaName); }
};

}  // namespace vq::graphics

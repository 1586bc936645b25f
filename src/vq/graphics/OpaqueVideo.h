// An opaque video: one Ogg Theora file.
#pragma once
#include "vq/graphics/TheoraVideo.h"

namespace vq::graphics {

class COpaqueVideo : public CTheoraVideo {
 public:
  COpaqueVideo() = default;
  // Loads and shows the first frame.
  bool LoadFromFile(const char* _name) { return Load(_name, nullptr); }
};

}  // namespace vq::graphics

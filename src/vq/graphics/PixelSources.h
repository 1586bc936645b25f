// A count of the changes to what texture pixels are read from: a texture's surface or
// declaration block, a surface's copy of its pixels in system memory, the alpha masks. A hit
// test that worked out where a texture's pixels lie may use that answer while the count
// stands, instead of comparing every pointer it went through at each test.
#pragma once
#include "vq/misc/Types.h"

namespace vq::graphics {

class CPixelSources {
 public:
  static u32 Generation() { return s_Generation; }
  // Called by whatever changes a pixel source; main thread only, as are the readers.
  static void Changed() {
    if (++s_Generation == 0) s_Generation = 1;
  }

 private:
  // Never 0, so that 0 can stand for "not worked out yet".
  static inline u32 s_Generation = 1;
};

}  // namespace vq::graphics

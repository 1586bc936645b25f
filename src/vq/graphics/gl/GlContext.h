// GL objects may be released by their owners after the device (and its context) is gone;
// they then must not call GL. Each object remembers the context it was made in.
#pragma once
#include "vq/misc/Types.h"

namespace vq::graphics::gl {

// Changes whenever a device's context is destroyed.
u32 CurrentContextGeneration();
void EndContextGeneration();

}  // namespace vq::graphics::gl

// A rectangle of a surface in texture coordinates (0 to 1): top-left u1, v1 and
// bottom-right u2, v2. Stored as four floats in texture data blocks.
#pragma once

namespace vq::graphics {

struct UVRect {
  float u1;
  float v1;
  float u2;
  float v2;
};
static_assert(sizeof(UVRect) == 16, "UVRect is stored as four floats");

}  // namespace vq::graphics

// What the shader compiler hands to the device: GLSL 330 fragment source text, ending in
// a NUL. Samplers are named after their register (SamplerName) so the device binds
// register N to texture stage N; varyings are named after their semantic (v_color0,
// v_color1, v_texcoord0), which the device's vertex stage writes.
#pragma once
#include <string>

namespace vq::graphics {

inline std::string SamplerName(unsigned _register) { return "vq_sampler" + std::to_string(_register); }

}  // namespace vq::graphics

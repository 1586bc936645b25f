// What the shader compiler hands to the device: GLSL 330 fragment source text, ending in
// a NUL. Samplers are named after their register (SamplerName) so the device binds
// register N to texture stage N; varyings are named after their semantic (v_color0,
// v_color1, v_texcoord0), which the device's vertex stage writes. Float constants are
// read from one array of float4 registers (ConstantsName), indexed by register, in the
// std140 uniform block ConstantsBlockName, which the device backs with one buffer of all
// its registers.
#pragma once
#include <string>

namespace vq::graphics {

inline std::string SamplerName(unsigned _register) { return "vq_sampler" + std::to_string(_register); }

constexpr const char* ConstantsName = "vq_c";
constexpr const char* ConstantsBlockName = "vq_constants";
inline std::string ConstantName(unsigned _register) {
  return std::string(ConstantsName) + "[" + std::to_string(_register) + "]";
}

// Float4 registers a pixel shader can read (ps_3_0 has the most).
constexpr unsigned PixelConstantRegisters = 224;

}  // namespace vq::graphics

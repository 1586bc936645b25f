// The tolerance of the engine's geometry tests: the float nearest to 0.001.
#pragma once

namespace vq::misc {

constexpr float kGeometryEpsilon = 0.001f;

}  // namespace vq::misc

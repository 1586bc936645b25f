// The one random generator of every particle system: a 32-bit multiplicative sequence, so an
// effect repeats exactly from the same seed. Main thread only.
#pragma once
#include "vq/misc/Types.h"

namespace vq::graphics {

class CParticleRandom {
 public:
  static constexpr u32 InitialSeed = 7;
  static constexpr u32 Multiplier = 16807;
  // 1 / 32767: the 15 bits taken from the seed become a float in [0, 1].
  static constexpr float Scale = 3.0518509e-5f;

  // The next value in [0, 1].
  static float Next() {
    s_Seed *= Multiplier;
    return float((s_Seed >> 16) & 0x7FFF) * Scale;
  }
  // One draw spread over [_a, _b] (or [_b, _a]).
  static float Range(float _a, float _b) { return Next() * (_b - _a) + _a; }

  static u32 GetSeed() { return s_Seed; }
  // Effects that must repeat (tests, recordings) start again from a known seed.
  static void SetSeed(u32 _seed) { s_Seed = _seed; }

 private:
  inline static u32 s_Seed = InitialSeed;
};

}  // namespace vq::graphics

// The declaration of one particle effect: a plain 384-byte record, the same in memory, in
// properties/particles.bindump and in the block compiled from the particle XML files.
// Angles are radians, times milliseconds, speeds pixels per second.
#pragma once
#include <type_traits>

#include "vq/graphics/Color.h"
#include "vq/misc/String.h"
#include "vq/misc/Types.h"
#include "vq/misc/Vector.h"

namespace vq::graphics {

// Bits of the record's flags word.
enum ParticleFlags : u32 {
  ParticleFlagAdditive = 0x200,
  ParticleFlagContinuous = 0x800,
  ParticleFlagBurst = 0x1000,
  ParticleFlagFollowMotion = 0x2000,
  ParticleFlagStopEmit = 0x8000,
  ParticleFlagRandomSpinSide = 0x20000,
  ParticleFlagGravityBySize = 0x40000,
  ParticleFlagGravityDividedBySize = 0x80000,
  ParticleFlagWind = 0x100000,
  ParticleFlagWindBySize = 0x200000,
  ParticleFlagWindDividedBySize = 0x400000,
  ParticleFlagCarryParticles = 0x800000,
  ParticleFlagOnOutline = 0x1000000,
  ParticleFlagAccelerateFromEmitter = 0x2000000,
};

enum ParticleEmitterType : s32 { ParticleEmitterRectangle = 0, ParticleEmitterEllipse = 1 };

// The five numbers of the size and spin curves.
enum ParticleCurve {
  ParticleCurveStart = 0,
  ParticleCurveMiddle,
  ParticleCurveEnd,
  ParticleCurveVariation,
  ParticleCurveBaseVariation,
  ParticleCurveValues
};

// Every field has a value from the start (the fields a declaration must set are 0), so a
// compiled record is the same from run to run, byte for byte.
struct ParticleDesc {
  static constexpr u32 RecordSize = 384;
  // Written to a field that nothing reads; kept for the file's sake.
  static constexpr float UnusedDefault = 0.0001f;

  vq::String<char, 88> id;
  misc::Vector<float> pos;
  float direction = 0;
  float spread = 0;
  float start_speed_max = 0;
  float start_speed_min = 0;
  float rad_acc_max = 0;
  float rad_acc_min = 0;
  float tang_acc_max = 0;
  float tang_acc_min = 0;
  float grav_max = 0;
  float grav_min = 0;
  float wind_max = 0;
  float wind_min = 0;
  float life_time_max = 0;
  float life_time_min = 0;
  s32 max_life_particles = 0;
  float emission = 0;
  float unused = UnusedDefault;
  float system_life_time = 0;
  u32 flags = 0;
  float wind_direction = 0;
  s32 emiter_type = ParticleEmitterRectangle;
  misc::Vector<float> emiter_size;
  float emiter_angle = 0;
  float spin[ParticleCurveValues] = {};
  float size[ParticleCurveValues] = {};
  Color start_color;
  Color mid_color;
  Color end_color;
  Color var_color;
  Color base_var_color;
  // (cos, sin) of the wind direction, filled in when a system takes the record.
  misc::Vector<float> wind_vector;
  vq::String<char, 88> tex_id;
};

static_assert(sizeof(ParticleDesc) == ParticleDesc::RecordSize, "particle record size");
static_assert(std::is_trivially_copyable_v<ParticleDesc>, "particle records copy as memory");

}  // namespace vq::graphics

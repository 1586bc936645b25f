// Loading, emitting and moving particles. The order of the random draws is part of the
// behaviour: effects repeat exactly from the same seed.
#include "vq/graphics/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "vq/core/TextureManager.h"
#include "vq/diag/Assert.h"
#include "vq/diag/Log.h"
#include "vq/graphics/ParticleRandom.h"
#include "vq/graphics/ParticlesLoader.h"
#include "vq/misc/ScalarCast.h"

namespace vq::graphics {

namespace {

using Vec = misc::Vector<float>;
using Random = CParticleRandom;

// The full turn as the effects were authored against it (slightly more than 2 pi).
constexpr float kFullTurn = 6.29f;
// The ellipse fallback in EmitterOffset draws its angle only over this half turn and picks the
// sign of y itself.
constexpr float kHalfTurn = kFullTurn / 2;
// SetDirection and SetSpread map degrees onto kFullTurn, so 90 degrees becomes 1.5725, not exactly
// pi / 2.
constexpr float kDegreesPerTurn = 360.0f;
// Below this in both components a vector has no direction and is kept as it is.
constexpr float kDirectionEpsilon = 0.0001f;
// Sizes this small neither scale gravity nor wind.
constexpr float kSizeEpsilon = 0.00001f;
// How many rectangle draws the filled ellipse tests before it falls back to a point on a chord.
constexpr int kEmitterTries = 3;

// A vector too short to have a direction comes back unchanged, so a zero offset stays zero instead
// of dividing by zero.
inline Vec Normalised(const Vec& _v) {
  if (std::fabs(_v.x) <= kDirectionEpsilon && std::fabs(_v.y) <= kDirectionEpsilon) return _v;
  return _v / std::sqrt(_v.x * _v.x + _v.y * _v.y);
}

// 255 when at least 255, else truncated; a value below 0 (or not a number) is 0.
u8 ColorByte(float _value) {
  // Written as !(> 0) so that NaN also lands here and gives 0.
  if (!(_value > 0)) return 0;
  return _value >= 255 ? 255 : u8(_value);
}

// For example 65000 + 1000 = 66000 gives 0xFFFF; the sum < _add test catches a u32 sum that
// wrapped for an _add near 2^32.
u16 AddSaturated(u16 _value, u32 _add) {
  const u32 sum = u32(_value) + _add;
  return sum > 0xFFFF || sum < _add ? u16(0xFFFF) : u16(sum);
}

// Indexes 0 to 3 read R, G, B, A; any other index reads alpha.
float Channel(const Color& _color, int _index) {
  switch (_index) {
    case 0: return _color.Red;
    case 1: return _color.Green;
    case 2: return _color.Blue;
    default: return _color.Alpha;
  }
}

}  // namespace

CParticleSystem::CParticleSystem(core::CTimer* _timer) : m_LocalTimer(_timer) {}

bool CParticleSystem::LoadById(const vq::String<char, 88>& _id) {
  if (_id.empty()) return false;
  const ParticleDesc* desc = CParticlesLoader::Instance()->Find(_id);
  if (!desc) {
    VQ_LOG("particle", diag::LogError, "cannot load particle: %s", _id.c_str());
    return false;
  }
  LoadDefinition(*desc);
  return true;
}

// The whole record is copied, and the old emitter position is dropped so the next emission does
// not draw a path from a stale position.
void CParticleSystem::LoadDefinition(const ParticleDesc& _desc) {
  m_Definition = _desc;
  m_HasPreviousPosition = 0;
  SetWindDirection(m_Definition.wind_direction);
  if (!m_Definition.tex_id.empty() && !SetTexture(m_Definition.tex_id))
    VQ_LOG("particle", diag::LogWarning, "texture not found: %s", m_Definition.tex_id.c_str());

  // The pool holds what the emission produces over the longest expected life, with room.
  float headroom = 1.0f;
  // Example: emission 100 per second, life_time_max 2000, continuous gives headroom 2 * 1.5 = 3
  // and count 300; a burst keeps headroom 1, so count equals emission.
  int count = m_Definition.max_life_particles;
  if (m_AutomaticPoolSize) {
    const u32 flags = m_Definition.flags;
    if (!(flags & ParticleFlagBurst)) {
      float life = m_Definition.life_time_max;
      // A timed system emits for at most system_life_time, so the shorter of the two bounds the
      // particles alive at once.
      if (!(flags & ParticleFlagContinuous)) life = std::min(life, m_Definition.system_life_time);
      headroom = life / 1000.0f * LifeHeadroomFactor;
    }
    count = misc::ScalarCast<int>(headroom * m_Definition.emission);
    if (m_Definition.max_life_particles < count) {
      // The declared maximum wins, and headroom -1 stops SetEmission from growing the pool later.
      headroom = -1;
      count = m_Definition.max_life_particles;
    }
  } else {
    headroom = -1;
  }
  m_LifeHeadroom = headroom;
  // A negative or oversized count becomes MaximumParticles here, and SetMaxLifeParticles clamps it
  // again to 0..MaximumParticles.
  if (count < 0 || count > MaximumParticles) count = MaximumParticles;
  SetMaxLifeParticles(count);
}

void CParticleSystem::Update() {
  VQ_ASSERT_TEXT(m_LocalTimer, "m_LocalTimer && \"You should set a timer for CParticleSystem\"");
  if (!m_LocalTimer) {
    if (!m_ReportedNoTimer)
      VQ_LOG("particle", diag::LogError, "particle system '%s' is updated without a timer", m_Definition.id.c_str());
    m_ReportedNoTimer = 1;
    return;
  }
  const int dt = m_LocalTimer->GetFrameDelta();
  // A negative frame delta runs the update as 0 ms.
  Update(dt > 0 ? u32(dt) : 0u);
}

// Moving first means particles emitted in this call are not moved until the next update; their
// spread of ages comes from the emission offset instead.
void CParticleSystem::Update(u32 _dt) {
  Move(_dt);
  Emit(_dt);
}

void CParticleSystem::Move(u32 _dt) {
  const float dtf = float(_dt);
  const float dts = float(_dt) / 1000.0f;
  // Copies, not references: particle writes cannot change them, so they stay in registers.
  const u32 flags = m_Definition.flags;
  const Vec wind = m_Definition.wind_vector;
  const Vec emitter = m_Definition.pos;
  Particle* particles = m_Particles.data();
  u32 count = m_ParticlesCount;
  u32 i = 0;
  // Dead particles are removed by moving the last live one into their slot, so pool order changes;
  // i is not advanced, and the moved particle is handled in the same pass.
  while (i < count) {
    Particle& p = particles[i];
    // Saturated: a long life must not wrap back to young.
    p.age = AddSaturated(p.age, _dt);
    if (p.age > p.life) {
      --count;
      p = particles[count];
      continue;
    }
    // Before half life the first pair of speeds applies, after it the second, which EmitOne set so
    // the size and spin curves pass through their middle values.
    if (p.age < p.life / 2) {
      p.rotation += p.rotation_speed1 * dtf;
      p.size += p.size_speed1 * dtf;
    } else {
      p.rotation += p.rotation_speed2 * dtf;
      p.size += p.size_speed2 * dtf;
    }
    // With AccelerateFromEmitter the radial pull is centred on the current emitter; otherwise it
    // uses the particle's own origin.
    const Vec centre = (flags & ParticleFlagAccelerateFromEmitter) ? emitter : Vec(p.origin_x, p.origin_y);
    const Vec n = Normalised(p.position - centre);
    // (-n.y, n.x) is n turned a quarter turn, so the tangential acceleration pushes sideways
    // around the centre.
    Vec acc = n * p.radial_acc + Vec(-n.y, n.x) * p.tangential_acc;
    if (flags & ParticleFlagWind) {
      if (!(flags & ParticleFlagWindBySize)) {
        acc += wind * p.wind;
      } else if (p.size > kSizeEpsilon) {
        acc += (flags & ParticleFlagWindDividedBySize) ? wind * p.wind / p.size : wind * p.size * p.wind;
      }
    }
    // Velocity is updated before position, so this frame's acceleration already moves the particle
    // in this frame.
    p.velocity += acc * dts;
    if (!(flags & ParticleFlagGravityBySize)) {
      p.velocity.y += p.gravity * dts;
    } else if (p.size > kSizeEpsilon) {
      p.velocity.y += (flags & ParticleFlagGravityDividedBySize) ? p.gravity * dts / p.size : p.size * p.gravity * dts;
    }
    p.position += p.velocity * dts;
    ++i;
  }
  m_ParticlesCount = u16(count);
  m_Elapsed += _dt;
  // An empty pool gives its memory back; Emit resizes it to max_life_particles again before the
  // next birth.
  if (m_ParticlesCount == 0) std::vector<Particle>().swap(m_Particles);
}

void CParticleSystem::Emit(u32 _dt) {
  VQ_ASSERT_TEXT(m_LocalTimer, "m_LocalTimer && \"You should set a timer for CParticleSystem\"");
  const u32 flags = m_Definition.flags;
  // Without FollowMotion the motion angle cannot turn new particles, whatever SetLocation set it
  // to.
  if (!(flags & ParticleFlagFollowMotion)) m_MotionAngle = 0;
  int count = 0;
  // A burst emits emission particles once, then waits for Reset or RestartBurst.
  if (flags & ParticleFlagBurst) {
    if (m_BurstPending) {
      count = misc::ScalarCast<int>(m_Definition.emission);
      m_BurstPending = 0;
    }
  } else if ((flags & ParticleFlagContinuous) || float(m_Elapsed) < m_Definition.system_life_time) {
    m_EmissionAccumulator += float(_dt);
    // Emission 0 or StopEmit clears the backlog, so resuming does not release a burst of particles
    // held back.
    if (!(m_Definition.emission > 0) || (flags & ParticleFlagStopEmit)) {
      m_EmissionAccumulator = 0;
    } else {
      // Example: 30 per second gives a period of 33.33 ms; a 50 ms frame emits 1 and keeps 16.67,
      // the next 50 ms frame reaches 66.67 and emits 2, keeping 0.
      const float period = 1000.0f / m_Definition.emission;
      count = misc::ScalarCast<int>(m_EmissionAccumulator / period);
      m_EmissionAccumulator -= float(count) * period;
    }
  }
  if (count <= 0) return;
  // Points from the current emitter position back to the previous one; EmitOne spreads births
  // along it.
  const Vec pathDelta = m_PreviousPosition - m_Definition.pos;
  const int maximum = m_Definition.max_life_particles;
  // The pool only grows here; it is never shrunk below its current size.
  if (m_Particles.size() < std::size_t(maximum)) m_Particles.resize(std::size_t(maximum));
  for (int i = 0; i < count; ++i) {
    // Births are spread over the frame as starting ages: count 4 and dt 40 give ages 0, 10, 20,
    // 30.
    const float offset = float(i) / float(count) * float(_dt);
    // Offsets only grow with i: once one is past the longest life, every later one is too.
    if (offset > m_Definition.life_time_max) break;
    if (m_ParticlesCount >= maximum) break;
    VQ_ASSERT_TEXT(m_ParticlesCount < std::size_t(GetMaxLifeParticles()), "m_ParticlesCount<size_t(GetMaxLifeParticles())");
    VQ_ASSERT_TEXT(m_ParticlesCount < m_Particles.size(), "m_ParticlesCount < m_Particles.size()");
    if (m_ParticlesCount >= m_Particles.size()) break;
    EmitOne(u32(i), u32(count), offset, pathDelta);
  }
}

// Offsets are relative to the emitter's centre and are turned later by EmitOne; every branch fixes
// how many random draws are used.
Vec CParticleSystem::EmitterOffset() const {
  const float w = m_Definition.emiter_size.x;
  const float h = m_Definition.emiter_size.y;
  const bool outline = (m_Definition.flags & ParticleFlagOnOutline) != 0;
  // y is drawn before x; swapping them would change every effect made from a given seed.
  const auto inRectangle = [w, h] {
    const float ry = Random::Next();
    const float rx = Random::Next();
    return Vec(rx * w - w / 2, ry * h - h / 2);
  };
  switch (m_Definition.emiter_type) {
    case ParticleEmitterRectangle: {
      if (!outline) return inRectangle();
      // s walks the perimeter 2w + 2h: with w 10 and h 4, s = 5 gives (0, -2) on the top edge and
      // s = 12 gives (5, 0) on the right edge.
      const float s = Random::Next() * (2 * w + 2 * h);
      if (s < w) return Vec(w / 2 - s, -h / 2);
      if (s < w + h) return Vec(w / 2, -h / 2 + (w + h - s));
      if (s < 2 * w + h) return Vec(-w / 2 + w - (2 * w + h - s), h / 2);
      return Vec(-w / 2, -h / 2 + h - (2 * w + 2 * h - s));
    }
    case ParticleEmitterEllipse: {
      if (outline) {
        const float a = Random::Next() * kFullTurn;
        return Vec(std::cos(a) * w / 2, std::sin(a) * h / 2);
      }
      // Each try uses two draws and accepts a point inside the ellipse x^2/(w/2)^2 + y^2/(h/2)^2
      // <= 1.
      for (int attempt = 0; attempt < kEmitterTries; ++attempt) {
        const Vec o = inRectangle();
        if (o.x * o.x / ((w / 2) * (w / 2)) + o.y * o.y / ((h / 2) * (h / 2)) <= 1) return o;
      }
      // The fallback takes x on the ellipse at angle a and draws y evenly over the vertical chord
      // from -k to k at that x.
      const float a = Random::Next() * kHalfTurn;
      const float k = std::fabs(std::sin(a) * h / 2);
      const float x = std::cos(a) * w / 2;
      return Vec(x, k - Random::Next() * (2 * k));
    }
    // An unknown emitter type emits every particle at the emitter's centre.
    default:
      return Vec(0, 0);
  }
}

void CParticleSystem::EmitOne(u32 _index, u32 _count, float _offset, const Vec& _pathDelta) {
  const ParticleDesc& d = m_Definition;
  Particle& p = m_Particles[m_ParticlesCount++];
  // The age starts at the emission offset, saturated to 16 bits like the ages in Move.
  p.age = _offset >= 65535.0f ? u16(0xFFFF) : u16(_offset);

  const Vec o = EmitterOffset();
  const float dist = std::sqrt(o.x * o.x + o.y * o.y);
  const Vec dir = Normalised(o);
  // The offset's direction is turned by theta in the sense of (x c + y s, y c - x s), then scaled
  // back to its length dist.
  const float theta = d.emiter_angle - m_MotionAngle - m_ExtraAngle;
  const float c = std::cos(theta), s = std::sin(theta);
  p.position = d.pos + Vec(dir.x * c + dir.y * s, dir.y * c - dir.x * s) * dist;
  // Particle i of count sits i/count of the way back toward the previous position, so a
  // fast-moving emitter leaves a trail instead of clumps.
  if (m_HasPreviousPosition && m_InterpolateEmission) p.position += _pathDelta * (float(_index) / float(_count));
  p.origin_x = misc::ScalarCast<s16>(p.position.x);
  p.origin_y = misc::ScalarCast<s16>(p.position.y);

  p.radial_acc = Random::Range(d.rad_acc_min, d.rad_acc_max);
  p.gravity = Random::Range(d.grav_min, d.grav_max);
  // The wind value is drawn only when the flag is set, so turning wind on shifts every later draw
  // of the sequence.
  p.wind = (d.flags & ParticleFlagWind) ? Random::Range(d.wind_min, d.wind_max) : 0.0f;
  p.tangential_acc = Random::Range(d.tang_acc_min, d.tang_acc_max);

  // phi is direction plus motion and owner angles, give or take spread / 2; velocity (sin phi,
  // -cos phi) means phi 0 points toward negative y.
  const float phi = Random::Next() * d.spread + d.direction + m_MotionAngle + m_ExtraAngle - d.spread / 2;
  const float speed = Random::Range(d.start_speed_min, d.start_speed_max);
  p.velocity = Vec(std::sin(phi) * speed, -std::cos(phi) * speed);

  // A negative life would wrap to a long one in 16 bits: such a particle lives 0 ms.
  const float life = Random::Range(d.life_time_min, d.life_time_max);
  // Example: a drawn life of 70000 becomes 65500, and -5 becomes 0.
  p.life = life >= float(MaximumLife) ? MaximumLife : (life > 0 ? u16(life) : u16(0));
  // The half life in ms is the divisor that makes each speed pair cover one half of the life.
  const float half = float(p.life) / 2;

  // Channels are drawn alpha first; particles keep them as R, G, B, A.
  const int drawOrder[4] = {3, 0, 1, 2};
  // One base offset per channel is added to the start, middle and end colours alike.
  float base[4];
  for (int channel : drawOrder) base[channel] = Random::Next() * Channel(d.base_var_color, channel);
  for (int channel : drawOrder) {
    const float start = Channel(d.start_color, channel);
    const float middle = Channel(d.mid_color, channel);
    const float variation = Channel(d.var_color, channel);
    // Example: start 100, middle 200, variation 51 draws the start in [100, 120] before the base
    // offset is added.
    p.start_color[channel] = ColorByte(Random::Range(start, start + (middle - start) * variation / 255) + base[channel]);
    p.mid_color[channel] = ColorByte(middle + base[channel]);
    p.end_color[channel] = ColorByte(Channel(d.end_color, channel) + base[channel]);
  }

  const float* size = d.size;
  // sizeBase is added to the start and middle targets alike: start 10, middle 20, end 0, variation
  // 0.5 and life 1000 draw a size in [10, 15]; a draw of 12 gives speed1 (20 - 12) / 500 = 0.016
  // and speed2 -20 / 500 = -0.04 per ms.
  const float sizeBase = Random::Next() * size[ParticleCurveBaseVariation];
  p.size = Random::Range(size[ParticleCurveStart],
                         size[ParticleCurveStart] +
                             (size[ParticleCurveMiddle] - size[ParticleCurveStart]) * size[ParticleCurveVariation]) +
           sizeBase;
  p.size_speed1 = (size[ParticleCurveMiddle] + sizeBase - p.size) / half;
  p.size_speed2 = (size[ParticleCurveEnd] - size[ParticleCurveMiddle]) / half;

  const float* spin = d.spin;
  // The motion and owner angles are added to the spin so sprites turn with the emitter.
  const float turn = m_MotionAngle + m_ExtraAngle;
  const float spinBase = Random::Next() * spin[ParticleCurveBaseVariation];
  p.rotation = Random::Range(spin[ParticleCurveStart] + turn,
                             spin[ParticleCurveStart] + turn +
                                 (spin[ParticleCurveMiddle] - spin[ParticleCurveStart]) * spin[ParticleCurveVariation]) +
               spinBase;
  p.rotation_speed1 = (spin[ParticleCurveMiddle] + turn + spinBase - p.rotation) / half;
  p.rotation_speed2 = (spin[ParticleCurveEnd] - spin[ParticleCurveMiddle]) / half;
  // This extra draw happens only when the flag is set.
  if ((d.flags & ParticleFlagRandomSpinSide) && Random::Next() > 0.5f) {
    p.rotation_speed1 = -p.rotation_speed1;
    p.rotation_speed2 = -p.rotation_speed2;
  }
}

// Example: total 100, step 30 runs updates of 30, 30 and 30, then 10, with the timer set to the
// end of each step first.
void CParticleSystem::AdvanceTime(u32 _total, u32 _step) {
  if (_total == 0) return;
  const int start = m_LocalTimer ? m_LocalTimer->GetTime() : 0;
  u32 done = 0;
  // A step of 0 would never reach the total: the whole time then goes in one update.
  while (_step > 0 && _total > done + _step) {
    if (m_LocalTimer) m_LocalTimer->SetTime(start + int(done + _step));
    Update(_step);
    done += _step;
  }
  if (m_LocalTimer) m_LocalTimer->SetTime(start + int(_total));
  Update(_total - done);
}

// The pool keeps its memory; only the live count is cleared, and a burst is armed again.
void CParticleSystem::Reset() {
  if (m_LocalTimer) m_LocalTimer->SetTime(0);
  m_Elapsed = 0;
  m_BurstPending = 1;
  m_ParticlesCount = 0;
}

bool CParticleSystem::IsDead() const {
  const u32 flags = m_Definition.flags;
  // A burst is dead once its particles are gone, even before it has been emitted again.
  if (flags & ParticleFlagBurst) return m_ParticlesCount == 0;
  if (flags & ParticleFlagContinuous) return false;
  // A timed system dies once it is past its life time and its last particle has gone.
  return float(m_Elapsed) > m_Definition.system_life_time && m_ParticlesCount == 0;
}

void CParticleSystem::Pause(bool _pause) {
  if (m_LocalTimer) m_LocalTimer->Pause(_pause);
}

bool CParticleSystem::IsPaused() const { return m_LocalTimer && m_LocalTimer->IsPaused(); }

void CParticleSystem::SetLocation(float _x, float _y) {
  const Vec next(_x, _y);
  const Vec delta = next - m_Definition.pos;
  // Origins move by the delta truncated to whole pixels, while carried positions move by the exact
  // delta.
  const int dx = misc::ScalarCast<int>(delta.x), dy = misc::ScalarCast<int>(delta.y);
  const bool carry = (m_Definition.flags & ParticleFlagCarryParticles) != 0;
  for (u32 i = 0; i < m_ParticlesCount; ++i) {
    Particle& p = m_Particles[i];
    p.origin_x = misc::ScalarCast<s16>(p.origin_x + dx);
    p.origin_y = misc::ScalarCast<s16>(p.origin_y + dy);
    if (carry) p.position += delta;
  }
  if (m_Definition.flags & ParticleFlagFollowMotion) {
    if (std::fabs(delta.x) > kDirectionEpsilon || std::fabs(delta.y) > kDirectionEpsilon) {
      const Vec n = Normalised(delta);
      // Rounding may put the component a hair past 1, where acos has no value.
      m_MotionAngle = std::acos(std::min(1.0f, std::max(-1.0f, n.y)));
      // acos gives 0..pi from y alone; x > 0 flips the sign. Moving down (0, 5) gives 0, up gives
      // pi, right (5, 0) gives -pi/2.
      if (n.x > 0) m_MotionAngle = -m_MotionAngle;
    } else {
      m_MotionAngle = 0;
    }
  }
  // The first call sets the previous position to the new one, so the first emission has no path to
  // spread along.
  if (m_HasPreviousPosition) {
    m_PreviousPosition = m_Definition.pos;
  } else {
    m_PreviousPosition = next;
    m_HasPreviousPosition = 1;
  }
  m_Definition.pos = next;
}

void CParticleSystem::SetEmission(float _emission) {
  if (!(_emission > 0)) _emission = 0;
  // Example: headroom 3 and emission 200 ask for 600 particles, which is cut to 512; the pool is
  // never shrunk here.
  if (_emission > 0 && m_LifeHeadroom > 0) {
    const int count = misc::ScalarCast<int>(m_LifeHeadroom * _emission);
    if (count > m_Definition.max_life_particles) m_Definition.max_life_particles = std::min(count, MaximumParticles);
  }
  m_Definition.emission = _emission;
}

bool CParticleSystem::SetTexture(const vq::String<char, 88>& _id) {
  CTexture* texture = core::CTextureManager::Instance()->GetItem(_id.c_str());
  if (!texture) return false;
  m_Texture = texture;
  // The id is copied and its hash refreshed so it matches its new text.
  m_Definition.tex_id = _id.c_str();
  m_Definition.tex_id.UpdateHash();
  return true;
}

void CParticleSystem::SetWindDirection(float _radians) {
  m_Definition.wind_direction = _radians;
  // Move scales this unit vector by each particle's wind value.
  m_Definition.wind_vector = Vec(std::cos(_radians), std::sin(_radians));
}

void CParticleSystem::SetMaxLifeParticles(int _count) {
  // The pool never grows past its limit, whoever asks.
  m_Definition.max_life_particles = std::min(std::max(_count, 0), MaximumParticles);
}

// Example: 180 degrees is stored as 3.145.
void CParticleSystem::SetDirection(float _degrees) { m_Definition.direction = _degrees / kDegreesPerTurn * kFullTurn; }

void CParticleSystem::SetSpread(float _degrees) { m_Definition.spread = _degrees / kDegreesPerTurn * kFullTurn; }

// A negative time is stored as 0.
void CParticleSystem::SetLifeTimeMax(float _ms) { m_Definition.life_time_max = std::max(_ms, 0.0f); }

void CParticleSystem::SetLifeTimeMin(float _ms) { m_Definition.life_time_min = std::max(_ms, 0.0f); }

void CParticleSystem::SetSize(float _start, float _middle, float _end, float _variation, float _baseVariation) {
  // The first four values are kept at 0 or above; the base variation may be negative.
  const float values[ParticleCurveValues] = {std::max(_start, 0.0f), std::max(_middle, 0.0f), std::max(_end, 0.0f),
                                             std::max(_variation, 0.0f), _baseVariation};
  std::copy(values, values + ParticleCurveValues, m_Definition.size);
}

// The variation colours are left as the declaration set them.
void CParticleSystem::SetColors(const Color& _start, const Color& _middle, const Color& _end) {
  m_Definition.start_color = _start;
  m_Definition.mid_color = _middle;
  m_Definition.end_color = _end;
}

}  // namespace vq::graphics

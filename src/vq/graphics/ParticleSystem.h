// One running particle effect: a copy of a declaration, an emitter that places new
// particles on its shape, a fixed pool of live particles moved by speed, accelerations,
// gravity and wind, and the drawing of each particle as a textured quad. The system's own
// timer drives it; clip objects, scenes and scripts own systems.
#pragma once
#include <vector>

#include "vq/core/TimerWrapper.h"
#include "vq/graphics/ParticleDesc.h"
#include "vq/misc/String.h"
#include "vq/misc/Types.h"
#include "vq/misc/Vector.h"

namespace vq::graphics {

class CRenderer;
class CTexture;

class CParticleSystem {
 public:
  static constexpr u32 IsContinuous = ParticleFlagContinuous;
  static constexpr u32 IsStopEmit = ParticleFlagStopEmit;
  static constexpr int MaximumParticles = 512;
  static constexpr u16 MaximumLife = 65500;
  // Pools are sized for the longest expected life times this much.
  static constexpr float LifeHeadroomFactor = 1.5f;

  struct Particle {
    float rotation;
    // Per millisecond, in the first and in the second half of the life.
    float rotation_speed1, rotation_speed2;
    float size;
    float size_speed1, size_speed2;
    float gravity, wind, radial_acc, tangential_acc;
    u16 life;
    u16 age;
    // R, G, B, A at birth, at half life and at death.
    u8 start_color[4], mid_color[4], end_color[4];
    misc::Vector<float> position;
    misc::Vector<float> velocity;
    // The emitter position at birth, moved along with the emitter: the centre of the radial
    // and tangential accelerations.
    s16 origin_x, origin_y;
  };

  // Takes ownership of the timer (which may be null).
  explicit CParticleSystem(core::CTimer* _timer = nullptr);
  // The copy runs on a copy of the timer.
  CParticleSystem(const CParticleSystem& _other) = default;
  CParticleSystem& operator=(const CParticleSystem& _other) = default;
  ~CParticleSystem() = default;

  // Takes the declaration with that id; false for an empty id or one not declared.
  bool LoadById(const vq::String<char, 88>& _id);
  // Takes a declaration record as it is (LoadById's work after the look-up).
  void LoadDefinition(const ParticleDesc& _desc);

  void SetTimer(core::CTimer* _timer) { m_LocalTimer.Reset(_timer); }
  core::CTimer* GetTimer() { return m_LocalTimer.Get(); }

  // By the timer's frame delta.
  void Update();
  // Moves the live particles, then emits.
  void Update(u32 _dt);
  // Runs the system ahead by _total ms in steps of at most _step ms, the timer moving along.
  void AdvanceTime(u32 _total, u32 _step);
  void Render(CRenderer* _renderer);
  void Reset();
  bool IsDead() const;
  void Pause(bool _pause);
  bool IsPaused() const;

  void SetLocation(float _x, float _y);
  const misc::Vector<float>& GetLocation() const { return m_Definition.pos; }
  void DropOldPos() { m_HasPreviousPosition = 0; }

  u32 GetFlags() const { return m_Definition.flags; }
  void SetFlags(u32 _flags) { m_Definition.flags = _flags; }
  float GetEmission() const { return m_Definition.emission; }
  void SetEmission(float _emission);
  const misc::Vector<float>& GetEmiterSize() const { return m_Definition.emiter_size; }
  void SetEmiterSize(const misc::Vector<float>& _size) { m_Definition.emiter_size = _size; }
  void SetEmiterSize(float _width, float _height) { m_Definition.emiter_size = misc::Vector<float>(_width, _height); }
  u16 GetLifeParticlesCount() const { return m_ParticlesCount; }
  const vq::String<char, 88>& GetId() const { return m_Definition.id; }
  const vq::String<char, 88>& GetTextureId() const { return m_Definition.tex_id; }
  const ParticleDesc& GetDefinition() const { return m_Definition; }

  // The scale multiplies the texture's size when drawing; the angle turns the emitter and the
  // emission cone as the owner's rotation.
  void SetScale(const misc::Vector<float>& _scale) { m_Scale = _scale; }
  const misc::Vector<float>& GetScale() const { return m_Scale; }
  void SetAngle(float _angle) { m_ExtraAngle = _angle; }
  float GetAngle() const { return m_ExtraAngle; }
  // False, with nothing changed, when the texture manager has no texture of that id.
  bool SetTexture(const vq::String<char, 88>& _id);
  const CTexture* GetTexture() const { return m_Texture; }
  void SetWindDirection(float _radians);
  void SetMaxLifeParticles(int _count);
  int GetMaxLifeParticles() const { return m_Definition.max_life_particles; }

  // Degrees, stored in the record's radians.
  void SetDirection(float _degrees);
  void SetSpread(float _degrees);
  void SetLifeTimeMax(float _ms);
  void SetLifeTimeMin(float _ms);
  // Start, middle, end, variation and base variation.
  void SetSize(float _start, float _middle, float _end, float _variation, float _baseVariation);
  void SetColors(const Color& _start, const Color& _middle, const Color& _end);
  void SetEmiterAngle(float _radians) { m_Definition.emiter_angle = _radians; }
  // The next update emits the burst again.
  void RestartBurst() { m_BurstPending = 1; }
  std::size_t GetPoolSize() const { return m_Particles.size(); }
  // The live particles, in pool order.
  const Particle* GetParticles() const { return m_Particles.data(); }

 private:
  void Move(u32 _dt);
  void Emit(u32 _dt);
  void EmitOne(u32 _index, u32 _count, float _offset, const misc::Vector<float>& _pathDelta);
  misc::Vector<float> EmitterOffset() const;

  std::vector<Particle> m_Particles;
  ParticleDesc m_Definition;
  core::CTimerWrapper m_LocalTimer;
  const CTexture* m_Texture = nullptr;
  float m_MotionAngle = 0;
  u32 m_Elapsed = 0;
  misc::Vector<float> m_PreviousPosition{-100000.0f, -100000.0f};
  float m_LifeHeadroom = -1;
  float m_EmissionAccumulator = 0;
  float m_ExtraAngle = 0;
  misc::Vector<float> m_Scale{1.0f, 1.0f};
  u8 m_BurstPending = 1;
  u8 m_AutomaticPoolSize = 1;
  u8 m_InterpolateEmission = 1;
  u8 m_HasPreviousPosition = 0;
  // A missing timer is logged once per system, not every frame.
  u8 m_ReportedNoTimer = 0;
  u16 m_ParticlesCount = 0;
};

}  // namespace vq::graphics

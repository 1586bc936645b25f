// A clip object that places a particle system in a clip: key points move, turn, tint and
// resize the emitter, and their custom flags start (1), restart (2) and stop (4) emission.
#pragma once
#include "vq/graphics/ParticleSystem.h"
#include "vq/misc/animation/ClipObject.h"

namespace vq::misc::anim {

class CParticleObject : public CClipObject {
 public:
  enum CustomFlags : u32 { CustomFlagStart = 1, CustomFlagRestart = 2, CustomFlagStop = 4 };
  // The system is run ahead in steps of this many milliseconds.
  static constexpr u32 AdvanceStep = 20;
  // An emitter smaller than this in a direction counts as this large when scaling.
  static constexpr float MinimumBaseSize = 50.0f;
  // No particle lives longer, so running a system further ahead shows nothing new; a damaged
  // declaration could otherwise keep the program stepping for hours.
  static constexpr u32 MaximumAdvanceTime = graphics::CParticleSystem::MaximumLife;

  explicit CParticleObject(const char* _particleId);
  CParticleObject(const CParticleObject& _other) = default;

  static const char* GetClassType() { return "particle"; }

  void Draw(graphics::CRenderer* _renderer) override;
  void Update() override { m_System.Update(); }
  const Id& GetResourceId() const override { return m_System.GetId(); }
  Vector<float> GetPos() const override { return m_Position; }
  void SetPoly(const Poly<4>& _poly) override;
  Poly<4> GetPoly() const override;
  void ResetPoly() override;
  void SetAngle(float _angle) override;
  float GetAngle() const override { return m_Angle; }
  void SetColor(const graphics::Color& _color) override { m_Color = _color; }
  graphics::Color GetColor() const override { return m_Color; }
  void SetAdditiveBlend(bool _additive) override;
  bool IsAdditiveBlend() const override;
  u32 GetFlipFlags() const override { return m_FlipFlags; }
  void SetFlipFlags(u32 _flags) override { m_FlipFlags = _flags; }
  u32 GetCustomFlags() const override { return m_CustomFlags; }
  void SetCustomFlags(u32 _flags) override;
  void Reload() override;
  void Load(const ClipObjectBase* _object, const LoadPathHelper& _paths) override;
  const char* GetType() const override { return GetClassType(); }
  CClipObject* Clone() const override { return new CParticleObject(*this); }
  void Play() override;
  void Stop() override;
  void ApplyPos(const Vector<float>& _pos) override;

  // Starts the system of that declaration afresh, run ahead by the advance time.
  void SetParticle(const char* _id);
  void SetFixEmit(bool _fixEmit);
  bool IsFixEmit() const { return m_FixEmit; }
  void SetScale(bool _scale);
  bool IsScale() const { return m_ScaleMode; }
  // Longer times are cut to MaximumAdvanceTime.
  void SetAdvanceTime(u32 _ms);
  u32 GetAdvanceTime() const { return m_AdvanceTime; }
  graphics::CParticleSystem& GetSystem() { return m_System; }
  const Vector<float>& GetScaleFactor() const { return m_Scale; }

 private:
  Vector<float> BaseSize() const;
  void RunAhead() { m_System.AdvanceTime(m_AdvanceTime, AdvanceStep); }
  void PauseSystem(bool _pause);

  graphics::CParticleSystem m_System;
  float m_Angle = 0.f;
  graphics::Color m_Color;
  u32 m_AdvanceTime = 0;
  Vector<float> m_Scale{1.f, 1.f};
  Vector<float> m_BaseEmitterSize;
  float m_BaseEmission = 0.f;
  u32 m_FlipFlags = 0;
  u32 m_CustomFlags = 0;
  Vector<float> m_Position;
  bool m_ScaleMode = false;
  bool m_FixEmit = true;
};

}  // namespace vq::misc::anim

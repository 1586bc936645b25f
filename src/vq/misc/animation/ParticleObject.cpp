/*
 * Places a particle system in a clip and maps the clip's position, angle, size, colour and flips
 * onto it. With fix-emit on, position and angle go into the system itself; otherwise Draw applies
 * them through a matrix. SetPoly turns the quad's size into a scale against the emitter size and
 * emission recorded when the system was loaded. The scale mode chooses whether that scale changes
 * the emission, the system scale or the emitter size. Custom flags from key points start, restart
 * or stop the system while playing, and Play pauses it up front when any key state carries the
 * start flag.
 */
#include "vq/misc/animation/ParticleObject.h"

#include <algorithm>
#include <cmath>

#include "vq/core/TimeManager.h"
#include "vq/diag/Log.h"
#include "vq/graphics/Renderer.h"
#include "vq/misc/GeometryFunctions.h"

namespace vq::misc::anim {

namespace {
using Vec = Vector<float>;
}  // namespace

CParticleObject::CParticleObject(const char* _particleId) {
  // Runs before any system is loaded, pushing the default position, angle and quad into it.
  SetFixEmit(true);
  // The timer is attached before SetParticle, which runs the system ahead.
  m_System.SetTimer(core::CTimeManager::Instance()->AttachTimer(nullptr));
  SetParticle(_particleId);
}

void CParticleObject::PauseSystem(bool _pause) {
  if (m_System.IsPaused() != _pause) m_System.Pause(_pause);
}

void CParticleObject::SetParticle(const char* _id) {
  // Reset first, so a null or empty id leaves the system as Reset left it rather than keeping the
  // previous one.
  m_System.Reset();
  if (_id && *_id) m_System.LoadById(_id);
  RunAhead();
  // Captured after running ahead; SetPoly scales against these values.
  m_BaseEmission = m_System.GetEmission();
  m_BaseEmitterSize = m_System.GetEmiterSize();
}

void CParticleObject::SetAdvanceTime(u32 _ms) {
  if (_ms > MaximumAdvanceTime)
    VQ_LOG("anim", diag::LogWarning, "Particle advance time %u ms is cut to %u ms", _ms, MaximumAdvanceTime);
  m_AdvanceTime = std::min(_ms, MaximumAdvanceTime);
}

Vec CParticleObject::BaseSize() const {
  // Example: an emitter of 20 by 100 counts as 50 by 100.
  return Vec(std::max(m_BaseEmitterSize.x, MinimumBaseSize), std::max(m_BaseEmitterSize.y, MinimumBaseSize));
}

void CParticleObject::SetPoly(const Poly<4>& _poly) {
  const Vec base = BaseSize();
  // Only corners 0 and 2 are read: a quad 200 wide over a base width of 50 gives an x scale of 4.
  m_Scale = Vec(std::fabs(_poly.Point(2).x - _poly.Point(0).x) / base.x,
                std::fabs(_poly.Point(2).y - _poly.Point(0).y) / base.y);
  const Vec scaledEmitter(m_BaseEmitterSize.x * m_Scale.x, m_BaseEmitterSize.y * m_Scale.y);
  // Three modes: scale mode off, scale mode with fix-emit, and scale mode without it. In the
  // first, a base emission of 10 at scale (2, 3) becomes 60.
  if (!m_ScaleMode) {
    // The area is filled by emitting more particles from a larger emitter.
    m_System.SetEmission(m_BaseEmission * m_Scale.x * m_Scale.y);
    m_System.SetScale(Vec(1.f, 1.f));
    m_System.SetEmiterSize(scaledEmitter);
  } else if (m_FixEmit) {
    m_System.SetScale(m_Scale);
    m_System.SetEmiterSize(scaledEmitter);
  } else {
    // The drawing matrix scales the whole system instead.
    m_System.SetEmission(m_BaseEmission);
    m_System.SetScale(Vec(1.f, 1.f));
    m_System.SetEmiterSize(m_BaseEmitterSize);
  }
}

// Rebuilt from the scale rather than kept, centred on the origin: base 50 by 100 at scale 2 gives
// a rectangle at (-50, -100) sized 100 by 200, so SetPoly(GetPoly()) re-applies the current scale.
Poly<4> CParticleObject::GetPoly() const {
  const Vec base = BaseSize();
  const Vec size(base.x * m_Scale.x, base.y * m_Scale.y);
  return Poly4FromRect(Rect<float>(-size.x / 2, -size.y / 2, size.x, size.y));
}

void CParticleObject::ResetPoly() {
  // Scale 1 gives the base size.
  m_Scale = Vec(1.f, 1.f);
  SetPoly(GetPoly());
}

void CParticleObject::SetAngle(float _angle) {
  m_Angle = _angle;
  // Without fix-emit the system stays unrotated and Draw's matrix rotates it by m_Angle.
  m_System.SetAngle(m_FixEmit ? _angle : 0.f);
}

void CParticleObject::SetAdditiveBlend(bool _additive) {
  const u32 flags = m_System.GetFlags();
  // Only the additive bit changes; the other flags are kept.
  m_System.SetFlags(_additive ? flags | graphics::ParticleFlagAdditive : flags & ~u32(graphics::ParticleFlagAdditive));
}

bool CParticleObject::IsAdditiveBlend() const { return (m_System.GetFlags() & graphics::ParticleFlagAdditive) != 0; }

void CParticleObject::SetCustomFlags(u32 _flags) {
  // Checked in the order start, restart, stop, each re-reading the paused state: flags 1 | 4 on a
  // paused system unpause it and run it ahead, then reset and pause it again.
  if (IsPlaying()) {
    if (m_System.IsPaused() && (_flags & CustomFlagStart)) {
      PauseSystem(false);
      RunAhead();
    }
    if (!m_System.IsPaused() && (_flags & CustomFlagRestart)) {
      m_System.Reset();
      RunAhead();
    }
    if (!m_System.IsPaused() && (_flags & CustomFlagStop)) {
      m_System.Reset();
      PauseSystem(true);
    }
  } else {
    // Outside play any flags only unpause the system.
    PauseSystem(false);
  }
  m_CustomFlags = _flags;
}

void CParticleObject::Reload() { m_System.SetTexture(m_System.GetTextureId()); }

void CParticleObject::Load(const ClipObjectBase* _object, const LoadPathHelper& _paths) {
  if (_object) {
    const auto& particle = _object->PayloadAs<CClipsLoader::ParticlePayload>();
    // Run ahead by the previous advance time: the declared one is taken after the system.
    SetParticle(particle.particle.c_str());
    SetAdvanceTime(particle.advance_time);
    // Each of these setters re-applies the quad under the new mode.
    SetFixEmit(particle.fix_emit != 0);
    SetScale(particle.scale != 0);
  }
  CClipObject::Load(_object, _paths);
}

void CParticleObject::SetFixEmit(bool _fixEmit) {
  // The position, angle and quad are re-applied under the new mode, with DropOldPos called right
  // after the new location is set.
  m_FixEmit = _fixEmit;
  ApplyPos(GetPos());
  m_System.DropOldPos();
  SetAngle(GetAngle());
  SetPoly(GetPoly());
}

void CParticleObject::SetScale(bool _scale) {
  m_ScaleMode = _scale;
  SetPoly(GetPoly());
}

void CParticleObject::Play() {
  // An object that is not stopped is resumed by the base class without touching the system.
  if (GetAnimationState() != AnimationStateStopped) {
    CClipObject::Play();
    return;
  }
  m_System.Reset();
  const KeyPoint* states = GetKeyStates();
  bool waitsForStart = false;
  // Any key state with the start flag keeps the system paused until that flag is applied.
  for (u32 i = 0; states && i < EnumKeyStates(); ++i) waitsForStart = waitsForStart || (states[i].custom_flags & CustomFlagStart);
  if (waitsForStart) {
    PauseSystem(true);
  } else {
    PauseSystem(false);
    RunAhead();
  }
  CClipObject::Play();
}

void CParticleObject::Stop() {
  // Stopping leaves the system unpaused.
  PauseSystem(false);
  CClipObject::Stop();
}

void CParticleObject::ApplyPos(const Vec& _pos) {
  m_Position = _pos;
  // Without fix-emit the system's location is left alone and Draw translates it to m_Position.
  if (m_FixEmit) m_System.SetLocation(_pos.x, _pos.y);
}

void CParticleObject::Draw(graphics::CRenderer* _renderer) {
  // A fully transparent object draws nothing.
  if (!_renderer || !IsVisible() || m_Color.Alpha == 0) return;
  // Only a colour other than the default tints; it is multiplied into the renderer's colour, which
  // is restored afterwards.
  const bool tinted = m_Color != graphics::Color();
  if (tinted) {
    _renderer->PushColor();
    _renderer->SetColor(_renderer->GetColor() * m_Color);
  }
  const float fx = (m_FlipFlags & FlipHorizontal) ? -1.f : 1.f;
  const float fy = (m_FlipFlags & FlipVertical) ? -1.f : 1.f;
  // With fix-emit and no flips the system already sits in place, so no matrix is pushed.
  const bool transformed = !(m_FixEmit && m_FlipFlags == 0);
  if (transformed) {
    const Vec& location = m_System.GetLocation();
    // Moves the system's location to the origin, flips there (fix-emit) or rotates and scales,
    // then translates to m_Position.
    FloatMatrix matrix = MatrixTranslation(-location.x, -location.y);
    if (m_FixEmit) {
      matrix = matrix * MatrixScale(fx, fy);
    } else {
      const Vec scale = m_ScaleMode ? m_Scale : Vec(1.f, 1.f);
      matrix = matrix * MatrixRotation(m_Angle) * MatrixScale(scale.x * fx, scale.y * fy);
    }
    matrix = matrix * MatrixTranslation(m_Position.x, m_Position.y);
    _renderer->PushMatrix();
    _renderer->ApplyMatrix(matrix);
  }
  m_System.Render(_renderer);
  if (transformed) _renderer->PopMatrix();
  if (tinted) _renderer->PopColor();
}

}  // namespace vq::misc::anim

/*
 * Runs the animation shared by every kind of clip object. Each object reads its clock either from
 * its own timer or as the game time minus a start time, and can switch to a timer when it first
 * pauses or stops. Its key points are read in place from the declaration until a write asks for a
 * private copy. Each frame walks from the start of the current period through the key points that
 * have been reached, storing their values and starting their sounds, then interpolates toward the
 * next key point. The walk and the stretch of time shown toward the next key point are kept
 * between frames, so frames between key points only move the share of the way. Anything that
 * changes the key points, type, direction, clock or state drops what was kept.
 */
#include "vq/misc/animation/ClipObject.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>

#include "vq/core/AudioManager.h"
#include "vq/diag/Assert.h"
#include "vq/misc/GeometryFunctions.h"
#include "vq/misc/animation/ClipObjectWalk.h"
#include "vq/misc/animation/ClipSounds.h"
#include "vq/misc/animation/KeyPointLerp.h"
#include "vq/misc/animation/PathObject.h"

namespace vq::misc::anim {

namespace {

using Vec = Vector<float>;

// Path coefficients up to this far past 1 are still on the path.
constexpr float kCoefTolerance = 1.001f;

// Built once and never freed. Its hash is computed before first use.
const CClipObject::Id& EmptyId() {
  static const CClipObject::Id* empty = [] {
    auto* id = new CClipObject::Id();
    id->UpdateHash();
    return id;
  }();
  return *empty;
}

// A coefficient brought back onto the path: whole turns are dropped, a negative one counts
// from the end.
float WrapCoef(float _x) {
  float r = std::fabs(_x);
  if (r > kCoefTolerance) r -= std::floor(r);
  return _x < 0.f ? 1.f - r : r;
}

}  // namespace

CClipObject::CClipObject(core::CGroupTimer* _parent) {
  // The timer runs under the parent group. Without a parent, the start time anchors the clock at
  // the current game time.
  if (_parent)
    m_Timer.Reset(GameTime().AttachTimer(_parent));
  else
    m_StartTime = GameTime().GetTime();
}

CClipObject::CClipObject(const CClipObject& _other)
    : m_States(_other.m_States),
      m_Path(_other.m_Path),
      m_Timer(_other.m_Timer),
      m_KeyCount(_other.m_KeyCount),
      m_SoundCount(_other.m_SoundCount),
      m_LastInterpolateTime(_other.m_LastInterpolateTime),
      m_StartTime(_other.m_StartTime),
      m_WalkTime(_other.m_WalkTime),
      m_SoundsDisabled(_other.m_SoundsDisabled),
      m_Visible(_other.m_Visible),
      m_OwnStates(_other.m_OwnStates),
      m_State(_other.m_State),
      m_Type(_other.m_Type),
      m_Direction(_other.m_Direction),
      m_WalkKept(_other.m_WalkKept),
      m_SnapDeclared(_other.m_SnapDeclared),
      m_Shown(_other.m_Shown),
      m_WalkPeriodStart(_other.m_WalkPeriodStart),
      m_Walk(_other.m_Walk),
      m_Base(_other.m_Base),
      m_UserFlags(_other.m_UserFlags),
      m_OwnCopy(_other.m_OwnCopy) {
  if (!m_OwnStates) return;
  // A copy that owned its key points now points at its own copy of them. Otherwise it shares the
  // declaration's array. m_Life is not copied, so the copy gets a token of its own.
  m_States = m_OwnCopy.data();
  // The shown way's key points are the other object's own.
  DropShownWay();
}

CClipObject::~CClipObject() {
  // Sounds are keyed by this object, so they are stopped before it goes away.
  StopAllSounds();
  FreeOwnStates();
}

const CClipObject::Id& CClipObject::GetResourceId() const { return EmptyId(); }

const CClipObject::Id& CClipObject::GetId() const { return m_Base ? m_Base->id : EmptyId(); }

void CClipObject::FreeOwnStates() {
  // m_States is cleared only when it pointed into the copy being freed. The shown way is dropped
  // because its key point pointers may point into that copy.
  m_OwnCopy.clear();
  m_OwnCopy.shrink_to_fit();
  if (m_OwnStates) m_States = nullptr;
  m_OwnStates = false;
  DropShownWay();
}

void CClipObject::MakeOwnStates() {
  if (m_OwnStates) return;
  VQ_ASSERT_TEXT(m_States != 0, "m_States != 0");
  VQ_ASSERT_TEXT(EnumKeyStates() != 0, "EnumKeyStates() != 0");
  if (!m_States || EnumKeyStates() == 0) return;
  // Copies exactly EnumKeyStates() key points. The walk is dropped because the shown way points
  // into the old array.
  m_OwnCopy.assign(m_States, m_States + EnumKeyStates());
  m_States = m_OwnCopy.data();
  m_OwnStates = true;
  DropWalk();
}

void CClipObject::Load(const ClipObjectBase* _object, const LoadPathHelper& _paths) {
  // Clears everything from an earlier declaration before the new one is read. The key points are
  // then read in place, not copied.
  FreeOwnStates();
  m_States = nullptr;
  DropWalk();
  StopAllSounds();
  VQ_ASSERT_TEXT(m_OwnStates == false, "m_OwnStates == false");
  VQ_ASSERT_TEXT(_object && _object->keypointsnum <= MaxKeyPoints, "_object->keypointsnum <= 126");
  if (!_object) return;
  m_States = _object->KeyPoints();
  VQ_ASSERT_TEXT(reinterpret_cast<std::size_t>(m_States) % 4 == 0, "(size_t)m_States % 4 == 0");
  m_Base = _object;
  m_SnapDeclared = _object->snap != 0;
  m_KeyCount = _object->keypointsnum;
  m_SoundCount = _object->soundpointsnum;
  SetPos(_object->pos);
  SetPoly(_object->poly);
  SetAngle(_object->angle);
  SetColor(_object->color);
  SetAdditiveBlend(_object->additive_blend != 0);
  SetFlipFlags(_object->flip_flags);
  SetUserFlags(s32(_object->user_flags));
  SetVisible(_object->visible != 0);
  SetAnimationType(_object->animation_type);
  SetAnimationDirection(_object->animation_direction);
  // A declared path id that matches no path leaves the object with a null path.
  if (!_object->path.empty()) SetPath(_paths.FindPath(_object->path));
  VQ_ASSERT_TEXT(m_States != 0, "m_States != 0");
  // Type names are compared by their text: the same literal may sit at two addresses (one per
  // translation unit that inlines GetClassType), as it does under AddressSanitizer.
  VQ_ASSERT_TEXT(EnumKeyStates() != 0 || std::strcmp(GetType(), CPathObject::GetClassType()) == 0,
                 "EnumKeyStates() != 0 || GetType() == CPathObject::GetClassType()");
}

void CClipObject::SetPos(const Vec& _pos) {
  Vec pos = _pos;
  // Snapping replaces the position with the nearest point on the path. ApplyPos stores the
  // position without snapping.
  if (IsSnapping()) {
    const CPath& path = m_Path->GetPath();
    pos = path.GetPosByCoef(path.GetNearestCoef(_pos, nullptr));
  }
  ApplyPos(pos);
}

bool CClipObject::IsSnapToPath() const {
  VQ_ASSERT_TEXT(m_Base != 0, "m_Base != 0");
  return m_Base && m_Base->snap;
}

void CClipObject::SetAnimationType(u32 _type) {
  // Values outside the enumeration leave the type unchanged. A valid change drops the kept walk,
  // because the period and whether it repeats depend on the type.
  if (_type > AnimationTypePingPong) return;
  m_Type = u8(_type);
  DropWalk();
}

void CClipObject::SetAnimationDirection(u32 _direction) {
  if (_direction > AnimationDirectionBackward) return;
  m_Direction = u8(_direction);
  DropWalk();
}

KeyPoint CClipObject::GetState() const {
  KeyPoint state;
  state.pos = GetPos();
  // The coefficient is filled in only for an object snapped to a path. It is the path point
  // nearest the current position.
  if (m_Base && m_Base->snap && m_Path) state.coef = m_Path->GetPath().GetNearestCoef(state.pos, nullptr);
  state.poly = GetPoly();
  state.angle = GetAngle();
  state.color = GetColor();
  state.flip_flags = GetFlipFlags();
  state.custom_flags = GetCustomFlags();
  return state;
}

const CClipObject::Id& CClipObject::GetSound(int _time) const {
  if (!m_Base) return EmptyId();
  const SoundPoint* sounds = m_Base->SoundPoints();
  for (u32 i = 0; i < m_Base->soundpointsnum; ++i)
    if (s64(sounds[i].time) == _time) return sounds[i].id;
  return EmptyId();
}

// For example, a last key point at 1000 gives a period of 1000 for loop or once, and 2000 for
// ping-pong.
int CClipObject::GetPeriodTime() const {
  const u32 n = EnumKeyStates();
  if (n == 0 || !m_States) return 0;
  const s64 last = m_States[n - 1].time;
  return ToClockTime(m_Type == AnimationTypePingPong ? 2 * last : last);
}

// Worked examples with the last key point at 1000. Loop at clock 2500 gives 500. Loop at clock
// 2000 gives 1000, not 0, so the exact end shows the last key point. Ping-pong at 1500 gives 2000
// − 1500 = 500. Once at 1500 is clamped to 1000.
int CClipObject::GetTime() const {
  const u32 n = EnumKeyStates();
  if (n == 0 || !m_States) return 0;
  const s64 last = m_States[n - 1].time;
  // A period of no length (or less) stands still at its start.
  if (last <= 0) return 0;
  const s64 c = GetElapsedTime();
  const bool backward = m_Direction == AnimationDirectionBackward;
  switch (m_Type) {
    case AnimationTypeLoop: {
      s64 m = c % last;
      if (c != 0 && m == 0) m = last;
      return ToClockTime(backward ? last - m : m);
    }
    case AnimationTypePingPong: {
      s64 m = c % (2 * last);
      if (c != 0 && m == 0) m = 2 * last;
      if (backward) return ToClockTime(m <= last ? last - m : m - last);
      return ToClockTime(m <= last ? m : 2 * last - m);
    }
    default: {
      const s64 v = std::clamp<s64>(c, 0, last);
      return ToClockTime(backward ? last - v : v);
    }
  }
}

const KeyPoint* CClipObject::FindKeyPoint(int _time) const {
  for (u32 i = 0; i < EnumKeyStates() && m_States; ++i)
    if (m_States[i].time == _time) return &m_States[i];
  return nullptr;
}

KeyPoint* CClipObject::FindKeyPointForWrite(int _time) {
  // The write copy is made on first use. With no key points there is nothing to copy or return.
  if (EnumKeyStates() == 0) return nullptr;
  MakeOwnStates();
  // The caller may change the times the walk went by.
  DropWalk();
  for (KeyPoint& point : m_OwnCopy)
    if (point.time == _time) return &point;
  return nullptr;
}

void CClipObject::SetClock(int _ms) {
  if (m_Timer)
    m_Timer->SetTime(_ms);
  else
    m_StartTime = ToClockTime(s64(GameTime().GetTime()) - _ms);
}

void CClipObject::EnsureTimer() {
  if (m_Timer) return;
  // The new timer starts at the current clock, so the animation does not jump when it switches
  // from the start time to the timer.
  const int now = GetElapsedTime();
  m_Timer.Reset(GameTime().AttachTimer(nullptr));
  m_Timer->SetTime(now);
}

void CClipObject::Play() {
  if (m_State == AnimationStatePaused) {
    sounds::DropFinished(this);
    sounds::Pause(this, false);
  }
  if (m_Timer && m_Timer->IsPaused()) m_Timer->Pause(false);
  // One below the clock, so the next AnimateIfChanged sees a change and animates.
  m_LastInterpolateTime = GetElapsedTime() - 1;
  DropShownWay();
  m_State = AnimationStatePlaying;
}

void CClipObject::Pause() {
  // Sounds are paused even without key points. The state changes only when there is a clock to
  // pause.
  sounds::DropFinished(this);
  sounds::Pause(this, true);
  if (EnumKeyStates() == 0) return;
  EnsureTimer();
  if (!m_Timer->IsPaused()) m_Timer->Pause(true);
  m_State = AnimationStatePaused;
}

void CClipObject::Stop() {
  StopAllSounds();
  if (EnumKeyStates() == 0) return;
  EnsureTimer();
  m_Timer->SetTime(0);
  if (!m_Timer->IsPaused()) m_Timer->Pause(true);
  // With −1, the next frame starts fresh: LastPeriodStart returns 0, and a single key point is
  // applied again.
  m_LastInterpolateTime = -1;
  DropShownWay();
  m_State = AnimationStateStopped;
}

void CClipObject::SetTime(int _ms, bool _update) {
  if (EnumKeyStates() == 0) return;
  SetClock(_ms);
  // SetTime moves the last animated time to just below the new clock, so no key points in between
  // are walked. MoveTime keeps the old last time, so the next walk passes and fires them.
  m_LastInterpolateTime = GetElapsedTime() - 1;
  DropShownWay();
  if (_update) Animate();
}

void CClipObject::MoveTime(int _ms, bool _update) {
  if (EnumKeyStates() == 0) return;
  SetClock(_ms);
  if (_update) Animate();
}

void CClipObject::DisableSounds(bool _disable) {
  // Nothing happens when the setting is unchanged, so sounds are not muted or unmuted twice.
  if (_disable == m_SoundsDisabled) return;
  m_SoundsDisabled = _disable;
  sounds::DropFinished(this);
  sounds::Mute(this, _disable);
}

void CClipObject::StopAllSounds() { sounds::StopAll(this); }

bool CClipObject::IsRepeating(int _period) const {
  const u32 n = EnumKeyStates();
  // A period of no length, or key points whose walk would not move time on, would repeat
  // for ever within one frame: such an animation plays once.
  return m_Type != AnimationTypeOnce && n >= 2 && _period > 0 && m_States[n - 1].time > m_States[0].time;
}

inline void CClipObject::StartWalk(s64 _periodStart, int _period, bool _repeating) {
  // The kept walk is reused when it was started from the same period start and last moved at the
  // current last animated time.
  if (m_WalkKept && m_WalkTime == m_LastInterpolateTime && m_WalkPeriodStart == _periodStart) return;
  m_Walk = Walk();
  m_Walk.period = _period;
  m_Walk.repeating = _repeating;
  m_Walk.last = s16(int(EnumKeyStates()) - 1);
  if (m_Direction == AnimationDirectionBackward) {
    // Backward walks from the last index down to 0, a step of −1 at a time.
    std::swap(m_Walk.first, m_Walk.last);
    m_Walk.step = -1;
  }
  m_Walk.cur = m_Walk.first;
  m_Walk.base = _periodStart;
  m_WalkPeriodStart = _periodStart;
}

s64 CClipObject::LastPeriodStart(int _period, bool _repeating) const {
  // Before the first animation (−1), or for an animation that does not repeat, the walk starts at
  // 0. For example, a last time of 2500 with a period of 1000 gives 2000.
  if (m_LastInterpolateTime == -1 || !_repeating) return 0;
  // Most frames stay inside the period the kept walk started in: no division needed.
  const s64 last = m_LastInterpolateTime;
  if (m_WalkKept && m_WalkPeriodStart >= 0 && m_WalkPeriodStart <= last && last - m_WalkPeriodStart < _period)
    return m_WalkPeriodStart;
  return s64(m_LastInterpolateTime / _period) * _period;
}

// Any kind, through its virtual setters; a final kind instantiates its own walk.
template void CClipObject::AnimateAs(CClipObject& _kind, s64 _clock);
template bool CClipObject::StepKeptWay(CClipObject& _kind, int _clock);

void CClipObject::Animate(s64 _clock) { AnimateAs(*this, _clock); }

bool CClipObject::StartAnimating(s64 _clock) {
  const u32 n = EnumKeyStates();
  if (n == 0 || !m_States) return false;
  if (m_State == AnimationStateStopped) {
    AnimateStill(_clock);
    return false;
  }
  if (n == 1) {
    // The state of a single key point is applied only on the first frame after a reset to −1.
    if (m_LastInterpolateTime == -1) ApplyState(*this, m_States[0], 0, -1);
    // Remembered, so the key point and its sound start once, not at every frame.
    m_LastInterpolateTime = ToClockTime(_clock);
    return false;
  }
  // The period and its kind change only with what drops the kept walk.
  const int period = m_WalkKept ? m_Walk.period : GetPeriodTime();
  const bool repeating = m_WalkKept ? m_Walk.repeating : IsRepeating(period);
  StartWalk(LastPeriodStart(period, repeating), period, repeating);
  return true;
}

// Shows the state at a clock without walking or firing anything. Past the last key point, the last
// key point is shown. Otherwise the first pair around the clock is used: at clock 150, between key
// points at 100 and 300, t = 0.25. If the first key point does not interpolate, t is 0. A clock
// before the first key point matches no pair and applies nothing.
void CClipObject::AnimateStill(s64 _clock) {
  const u32 n = EnumKeyStates();
  if (n == 1) {
    ApplyState(*this, m_States[0], -1, -1);
    return;
  }
  const KeyPoint& last = m_States[n - 1];
  if (_clock > last.time) {
    ApplyInterpolated(last, last, 0.5f);
    return;
  }
  for (u32 i = 0; i + 1 < n; ++i) {
    const KeyPoint& a = m_States[i];
    const KeyPoint& b = m_States[i + 1];
    if (a.time <= _clock && _clock <= b.time) {
      const s64 span = s64(b.time) - a.time;
      VQ_ASSERT_TEXT(!a.interpolate || span > 0, "delta_time > 0");
      const float t = a.interpolate && span > 0 ? float(_clock - a.time) / float(span) : 0.f;
      ApplyInterpolated(a, b, t);
      return;
    }
  }
}

void CClipObject::ApplyInterpolated(const KeyPoint& _a, const KeyPoint& _b, float _t) {
  // Starting from _a keeps _a's values in the fields Interpolate does not set.
  KeyPoint state = _a;
  Interpolate(_a, _b, _t, state);
  ApplyState(*this, state, -1, -1);
}

inline void CClipObject::Interpolate(const KeyPoint& _a, const KeyPoint& _b, float _t, KeyPoint& _target) const {
  // The path coefficient moves only along a path; without one it keeps the target's value.
  const float coef = _target.coef;
  const lerp::MovingFloats moving = lerp::LerpMovingFloats(_a, _b, _t);
  // The floats that move between key points lie together at kMovingFloatsOffset and are written in
  // one copy.
  std::memcpy(reinterpret_cast<unsigned char*>(&_target) + lerp::kMovingFloatsOffset, &moving, sizeof(moving));
  _target.coef = m_Path ? InterpolatePathCoef(_a, _b, _t) : coef;
  _target.color = lerp::LerpColor(_a.color, _b.color, _t);
  _target.flip_flags = lerp::LerpFlipFlags(_a, _b, _t);
  // Custom flags are events: seen only on their key point.
  if (_t > 1.f - lerp::kKeyPointTolerance)
    _target.custom_flags = _b.custom_flags;
  else if (_t < lerp::kKeyPointTolerance)
    _target.custom_flags = _a.custom_flags;
  else
    _target.custom_flags = 0;
}

float CClipObject::InterpolatePathCoef(const KeyPoint& _a, const KeyPoint& _b, float _t) const {
  const float fa = WrapCoef(_a.coef), fb = WrapCoef(_b.coef);
  // An open path moves straight from one coefficient to the other.
  if (!m_Path->IsClosed()) return fa + (fb - fa) * _t;
  // Round a closed path the shorter way.
  const float forward = fb >= fa ? fb - fa : 1.f - fa + fb;
  const float backward = fa >= fb ? fa - fb : 1.f - fb + fa;
  return WrapCoef(backward <= forward ? fa - backward * _t : fa + forward * _t);
}

void CClipObject::StartSound(s64 _keyTime, s64 _start) {
  if (!m_Base || m_SoundCount == 0) return;
  const SoundPoint* sounds = m_Base->SoundPoints();
  const SoundPoint* sound = nullptr;
  for (u32 i = 0; i < m_Base->soundpointsnum && !sound; ++i)
    if (s64(sounds[i].time) == _keyTime && !sounds[i].id.empty()) sound = &sounds[i];
  if (!sound) return;
  // How far the clock has already run past the key point, so the sound starts that far in. A
  // _start of −1 starts it from the beginning, and a negative lateness is clamped to 0.
  const s64 late = _start == -1 ? 0 : s64(GetElapsedTime()) - _start;
  VQ_ASSERT_TEXT(late >= 0, "time_forward >= 0");
  sounds::StartLate(this, sound->id.c_str(), std::max<s64>(late, 0));
}

}  // namespace vq::misc::anim

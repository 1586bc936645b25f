// The walk of a clip object's animation over its key points, for the kind that stores the
// values: the base class for any kind (through its virtual setters), a final kind for its
// own values (called directly). Included only where an animation is instantiated.
#pragma once
#include <cstdlib>
#include <limits>
#include <utility>

#include "vq/diag/Assert.h"
#include "vq/misc/animation/ClipObject.h"
#include "vq/misc/animation/PathObject.h"

namespace vq::misc::anim {

inline bool CClipObject::Advance(Walk& _walk) const {
  if (_walk.cur == _walk.last) {
    if (!_walk.repeating) return true;
    if (m_Type == AnimationTypeLoop) {
      // The period's first key point shares its time with the previous period's last.
      _walk.cur = _walk.first;
      return false;
    }
    std::swap(_walk.first, _walk.last);
    _walk.step = s8(-_walk.step);
  }
  if (_walk.cur == _walk.last) return false;
  const int next = _walk.cur + _walk.step;
  _walk.base += (s64(m_States[next].time) - m_States[_walk.cur].time) * _walk.step;
  _walk.cur = s16(next);
  _walk.moved = true;
  return false;
}

inline void CClipObject::MeasureWay() {
  m_Shown.interpolating = false;
  // Before the first key point (a negative clock) nothing was passed: nothing to show.
  if (!m_Walk.moved) return;
  const KeyPoint& previous = m_States[m_Walk.cur - m_Walk.step];
  const s64 span = std::llabs(s64(m_States[m_Walk.cur].time) - previous.time);
  VQ_ASSERT_TEXT(!previous.interpolate || span > 0, "delta_time > 0");
  m_Shown.reached = m_Walk.base - span;
  m_Shown.span = float(span);
  m_Shown.interpolating = previous.interpolate && span > 0;
}

template <class Kind>
void CClipObject::AnimateAs(Kind& _kind, s64 _clock) {
  // A shown way is kept only while the walk stands as the steps below would leave it: the
  // key points, the state, the period and the walk's start all still hold.
  const bool kept = m_Shown.until != std::numeric_limits<s64>::min();
  // Most frames pass no key point: only the share of the way moves.
  if (kept && _clock >= m_Shown.from && _clock < m_Shown.until) {
    ShowKeptWay(_kind, ToClockTime(_clock));
    return;
  }
  DropShownWay();
  if (!kept && !StartAnimating(_clock)) return;
  WalkOn(_kind, _clock);
}

template <class Kind>
void CClipObject::WalkOn(Kind& _kind, s64 _clock) {
  VQ_ASSERT_TEXT(_clock >= m_LastInterpolateTime, "time >= m_LastInterpolateTime");
  Walk& walk = m_Walk;
  while (walk.base <= m_LastInterpolateTime) {
    if (Advance(walk)) {
      MeasureWay();
      KeepWalk();
      return;
    }
  }
  while (walk.base <= _clock) {
    const KeyPoint& reached = m_States[walk.cur];
    ApplyState(_kind, reached, reached.time, walk.base);
    if (Advance(walk)) {
      m_LastInterpolateTime = ToClockTime(_clock);
      MeasureWay();
      KeepWalk();
      return;
    }
  }
  ShowWayToNextKeyPoint(_kind, _clock);
}

template <class Kind>
void CClipObject::ShowWayToNextKeyPoint(Kind& _kind, s64 _clock) {
  MeasureWay();
  if (m_Shown.interpolating && _clock != m_Shown.reached)
    _kind.ApplyInterpolated(m_States[m_Walk.cur - m_Walk.step], m_States[m_Walk.cur],
                            float(_clock - m_Shown.reached) / m_Shown.span);
  m_LastInterpolateTime = ToClockTime(_clock);
  KeepWalk();
}

template <class Kind>
void CClipObject::ApplyState(Kind& _kind, const KeyPoint& _state, s64 _keyTime, s64 _start) {
  _kind.ApplyValues(IsSnapping() ? m_Path->GetPath().GetPosByCoef(_state.coef) : _state.pos, _state);
  if (_keyTime >= 0 && m_SoundCount != 0 && !m_SoundsDisabled) StartSound(_keyTime, _start);
}

}  // namespace vq::misc::anim

// The walk of a clip object's animation over its key points, for the kind that stores the
// values: the base class for any kind (through its virtual setters), a final kind for its
// own values (called directly). Included only where an animation is instantiated.
#pragma once
#include <algorithm>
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
  MeasureWay(m_States[m_Walk.cur - m_Walk.step], m_States[m_Walk.cur], m_Walk.base);
}

inline void CClipObject::MeasureWay(const KeyPoint& _from, const KeyPoint& _to, s64 _toTime) {
  const s64 span = std::llabs(s64(_to.time) - _from.time);
  VQ_ASSERT_TEXT(!_from.interpolate || span > 0, "delta_time > 0");
  m_Shown.reached = _toTime - span;
  m_Shown.start = &_from;
  m_Shown.end = &_to;
  m_Shown.span = float(span);
  m_Shown.interpolating = _from.interpolate && span > 0;
}

inline void CClipObject::KeepWalk() {
  m_WalkTime = m_LastInterpolateTime;
  m_WalkKept = true;
  DropShownWay();
  // The clocks for which the next frame would find the walk kept (StartWalk with
  // LastPeriodStart's answer) and standing before its next key point: inside the period the
  // walk started in, short of the key point; a walk of a once-animation starts at 0, and a
  // negative clock is left to the whole walk.
  const s64 last = m_LastInterpolateTime;
  if (m_State == AnimationStateStopped || last == -1) return;
  if (!m_Walk.repeating) {
    if (m_WalkPeriodStart != 0) return;
    m_Shown.from = 0;
    m_Shown.until = m_Walk.base;
    return;
  }
  const s64 start = m_WalkPeriodStart;
  if (start < 0 || start > last || last - start >= m_Walk.period) return;
  m_Shown.from = start;
  m_Shown.until = std::min(m_Walk.base, start + m_Walk.period);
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
bool CClipObject::StepKeptWay(Kind& _kind, int _clock) {
  // The way ends at the walk's next key point (not at the end of its period), a key point
  // follows that one in travel order, and the walk stands past the last animated time. (A
  // dropped way's end is never a walk's key point time: walks start at 0 or later.)
  const s16 cur = m_Walk.cur;
  const s64 base = m_Walk.base;
  if (_clock < m_Shown.until || m_Shown.until != base || cur == m_Walk.last || m_LastInterpolateTime >= base)
    return false;
  const s8 step = m_Walk.step;
  const KeyPoint& reached = m_States[cur];
  const KeyPoint& following = m_States[cur + step];
  const s64 delta = s64(following.time) - reached.time;
  const s64 nextBase = base + delta * step;
  if (_clock >= nextBase) return false;
  ApplyState(_kind, reached, reached.time, base);
  // What WalkOn's step, MeasureWay and KeepWalk leave, from what the kept way vouches for:
  // the state is not stopped, the clock is past 0 and, repeating, past the period's start.
  m_Walk.cur = s16(cur + step);
  m_Walk.base = nextBase;
  m_Walk.moved = true;
  MeasureWay(reached, following, nextBase);
  ShowShareOfWay(_kind, _clock);
  m_LastInterpolateTime = _clock;
  m_WalkTime = _clock;
  if (!m_Walk.repeating)
    m_Shown.until = nextBase;
  else if (s64(_clock) - m_Shown.from < m_Walk.period)
    m_Shown.until = std::min(nextBase, m_Shown.from + m_Walk.period);
  else
    DropShownWay();
  return true;
}

template <class Kind>
void CClipObject::ShowWayToNextKeyPoint(Kind& _kind, s64 _clock) {
  MeasureWay();
  ShowShareOfWay(_kind, _clock);
  m_LastInterpolateTime = ToClockTime(_clock);
  KeepWalk();
}

template <class Kind>
[[gnu::always_inline]] inline void CClipObject::ApplyState(Kind& _kind, const KeyPoint& _state, s64 _keyTime, s64 _start) {
  _kind.ApplyValues(IsSnapping() ? m_Path->GetPath().GetPosByCoef(_state.coef) : _state.pos, _state);
  if (_keyTime >= 0 && m_SoundCount != 0 && !m_SoundsDisabled) StartSound(_keyTime, _start);
}

}  // namespace vq::misc::anim

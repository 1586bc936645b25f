/*
 * Carries out timed widget effects that move a widget, fade its colour, or add or remove its
 * flags. Each effect stores its delay as a relative time until InitWidget adds the current time of
 * its own timer, so InitWidget must run before UpdateWidget. Position and colour then blend
 * linearly from the values read at InitWidget toward the target. Once the end time passes they set
 * the exact target and mark themselves dead. The flags effect waits for its time, applies once and
 * dies.
 */
#include "vq/gui/ChangeEffects.h"

#include "vq/core/TimeManager.h"
#include "vq/gui/BaseWidget.h"
#include "vq/misc/ScalarCast.h"

namespace vq::gui {

CTimedEffect::CTimedEffect(core::CGroupTimer* _group)
    : m_Timer(core::CTimeManager::Instance()->AttachTimer(_group)) {}

// With no timer the effect sees a time of 0 that never advances.
float CTimedEffect::Now() const { return m_Timer ? static_cast<float>(m_Timer->GetTime()) : 0.0f; }

CPositionChangeEffect::CPositionChangeEffect(const misc::Vector<float>& _target, float _duration, float _delay,
                                             core::CGroupTimer* _group)
    : CTimedEffect(_group), m_Target(_target), m_StartTime(_delay), m_Duration(_duration) {}

void CPositionChangeEffect::InitWidget(CBaseWidget& _widget) {
  m_StartOffset = _widget.GetOffset();
  // The delay becomes an absolute start: a delay of 100 with the timer at 500 gives a start of
  // 600.
  m_StartTime += Now();
}

void CPositionChangeEffect::UpdateWidget(CBaseWidget& _widget) {
  const float now = Now();
  // Any frame at or past the end snaps to the exact target, so a late frame never overshoots; a
  // zero duration also ends here once its start is reached.
  if (now >= m_StartTime + m_Duration) {
    _widget.SetOffset(m_Target.x, m_Target.y);
    OnFinished(_widget);
  } else if (m_Duration != 0.0f && now >= m_StartTime) {
    // From (0,0) to (100,0) over 200, with 50 elapsed, this gives (25,0).
    const misc::Vector<float> offset = (m_Target - m_StartOffset) * (now - m_StartTime) / m_Duration + m_StartOffset;
    _widget.SetOffset(offset.x, offset.y);
  }
}

// Subclasses can override this hook to react on arrival.
void CPositionChangeEffect::OnFinished(CBaseWidget&) { SetDead(true); }

CColorChangeEffect::CColorChangeEffect(const graphics::Color& _target, float _duration, float _delay,
                                       core::CGroupTimer* _group)
    : CTimedEffect(_group), m_Target(_target), m_StartTime(_delay), m_Duration(_duration) {}

void CColorChangeEffect::InitWidget(CBaseWidget& _widget) {
  m_StartColor = _widget.GetColor();
  m_StartTime += Now();
}

void CColorChangeEffect::UpdateWidget(CBaseWidget& _widget) {
  const float now = Now();
  if (now >= m_StartTime + m_Duration) {
    _widget.SetColor(m_Target);
    SetDead(true);
  } else if (m_Duration != 0.0f && now >= m_StartTime) {
    // With alpha 0 to 255 over 1000 and k 400, the channel becomes about 102.
    const float k = now - m_StartTime;
    auto channel = [&](s16 _from, s16 _to) {
      // The difference is taken in int so that it cannot wrap in s16.
      const int difference = static_cast<int>(_to) - static_cast<int>(_from);
      return misc::ScalarCast<s16>(static_cast<float>(_from) + static_cast<float>(difference) * k / m_Duration);
    };
    graphics::Color color(channel(m_StartColor.Alpha, m_Target.Alpha), channel(m_StartColor.Red, m_Target.Red),
                          channel(m_StartColor.Green, m_Target.Green), channel(m_StartColor.Blue, m_Target.Blue));
    color.Clamp();
    _widget.SetColor(color);
  }
}

CFlagsChangeEffect::CFlagsChangeEffect(u32 _flags, bool _add, float _delay, core::CGroupTimer* _group)
    : CTimedEffect(_group), m_Flags(_flags), m_Add(_add), m_Time(_delay) {}

void CFlagsChangeEffect::InitWidget(CBaseWidget&) { m_Time += Now(); }

void CFlagsChangeEffect::UpdateWidget(CBaseWidget& _widget) {
  // Before its time nothing happens; afterwards the flags are applied in one step and the effect
  // ends.
  if (Now() < m_Time) return;
  if (m_Add)
    _widget.AddFlags(m_Flags);
  else
    _widget.RemFlags(m_Flags);
  SetDead(true);
}

}  // namespace vq::gui

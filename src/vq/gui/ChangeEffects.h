// The toolkit's standard effects: a widget moved to an offset, faded to a colour, or given or
// relieved of flags after a delay. Each runs on a timer of its own under a group timer (the
// time manager's root when none is given), so pausing or slowing the group acts on it; the
// delay counts from the moment the effect is attached.
#pragma once
#include "vq/core/TimerWrapper.h"
#include "vq/graphics/Color.h"
#include "vq/gui/Effect.h"
#include "vq/misc/Vector.h"

namespace vq::core {
class CGroupTimer;
}

namespace vq::gui {

// What the three effects share: their own timer and its time as "now".
class CTimedEffect : public CEffect {
 protected:
  explicit CTimedEffect(core::CGroupTimer* _group);
  float Now() const;

 private:
  core::TimerPtr m_Timer;
};

class CPositionChangeEffect : public CTimedEffect {
 public:
  CPositionChangeEffect(const misc::Vector<float>& _target, float _duration, float _delay,
                        core::CGroupTimer* _group);

  void InitWidget(CBaseWidget& _widget) override;
  void UpdateWidget(CBaseWidget& _widget) override;
  // The widget reached the target; the base ends the effect.
  virtual void OnFinished(CBaseWidget& _widget);

 private:
  misc::Vector<float> m_Target;
  misc::Vector<float> m_StartOffset;
  float m_StartTime;  // the delay until attached
  float m_Duration;
};

class CColorChangeEffect : public CTimedEffect {
 public:
  CColorChangeEffect(const graphics::Color& _target, float _duration, float _delay, core::CGroupTimer* _group);

  void InitWidget(CBaseWidget& _widget) override;
  void UpdateWidget(CBaseWidget& _widget) override;

 private:
  graphics::Color m_Target;
  graphics::Color m_StartColor;
  float m_StartTime;
  float m_Duration;
};

class CFlagsChangeEffect : public CTimedEffect {
 public:
  CFlagsChangeEffect(u32 _flags, bool _add, float _delay, core::CGroupTimer* _group);

  void InitWidget(CBaseWidget& _widget) override;
  void UpdateWidget(CBaseWidget& _widget) override;

 private:
  u32 m_Flags;
  bool m_Add;
  float m_Time;
};

using CPositionChangeEffectPtrT = boost::intrusive_ptr<CPositionChangeEffect>;
using CColorChangeEffectPtrT = boost::intrusive_ptr<CColorChangeEffect>;

}  // namespace vq::gui

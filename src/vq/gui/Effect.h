// The base of timed effects on widgets: started when attached to a widget, stepped once per
// widget update, given a chance to draw under and over the widget, and dropped by the widget
// at its next update once it marks itself dead.
#pragma once
#include <boost/intrusive_ptr.hpp>

#include "vq/misc/RefCountedObj.h"

namespace vq::graphics {
class CRenderer;
}

namespace vq::gui {

class CBaseWidget;

class CEffect : public misc::CRefCountedObj {
 public:
  CEffect() = default;

  virtual void InitWidget(CBaseWidget& /*_widget*/) {}
  virtual void UpdateWidget(CBaseWidget& /*_widget*/) {}
  // Both run inside the widget's transformation and colour; the widget ignores the result.
  virtual bool DrawUnderWidget(const CBaseWidget& /*_widget*/, graphics::CRenderer* /*_renderer*/) {
    return m_IsDead;
  }
  virtual bool DrawOverWidget(const CBaseWidget& /*_widget*/, graphics::CRenderer* /*_renderer*/) {
    return m_IsDead;
  }

  void SetDead(bool _dead) { m_IsDead = _dead; }
  bool IsDead() const { return m_IsDead; }

 private:
  bool m_IsDead = false;
};

using CEffectPtrT = boost::intrusive_ptr<CEffect>;

}  // namespace vq::gui

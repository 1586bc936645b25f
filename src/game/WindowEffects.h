// The game's window animations: windows scale up and fade in with a full-screen shade when
// they open, and a stand-in keeps a closing window visible while it shrinks and fades away.
// Scripts scale any widget about a point with the simple scene effect. Parameters come from
// the "gui_effect" elements of properties/effects.xml; a missing element only means no
// animation. Times are milliseconds of the time manager.
#pragma once
#include "vq/graphics/Color.h"
#include "vq/gui/Effect.h"
#include "vq/gui/Widget.h"
#include "vq/gui/Window.h"
#include "vq/misc/FloatMatrix.h"
#include "vq/misc/Vector.h"

namespace vq::core {
class CSettingsGroup;
}

namespace k47 {

// The "gui_effect" element with that id under "Effects" of the settings tree, or null.
const vq::core::CSettingsGroup* FindGuiEffect(const char* _id);

// Scales a widget about its centre from a begin to an end scale over a time that starts after
// a shift; the widget stays disabled until the end.
class CWindowShowHideBaseEffect : public vq::gui::CEffect {
 public:
  explicit CWindowShowHideBaseEffect(const char* _effectId);

  void InitWidget(vq::gui::CBaseWidget& _widget) override;
  void UpdateWidget(vq::gui::CBaseWidget& _widget) override;

 private:
  void ApplyScale(vq::gui::CBaseWidget& _widget, const vq::misc::Vector<float>& _scale) const;

  vq::misc::Vector<float> m_BeginScale{1.0f, 1.0f};
  vq::misc::Vector<float> m_EndScale{1.0f, 1.0f};
  vq::misc::FloatMatrix m_Matrix;
  float m_StartTime = 0.0f;  // the shift until attached
  float m_Time = 0.0f;
  vq::misc::Vector<float> m_Size;
  vq::misc::Vector<float> m_Offset;
};

// "show_window_effect": the scaling, a shade fading in under the window and the window's
// colour fading from "begin_color" back to its own.
class CWindowShowEffect : public CWindowShowHideBaseEffect {
 public:
  CWindowShowEffect();
  void InitWidget(vq::gui::CBaseWidget& _widget) override;
};

// "hide_window_effect": hands the closing window to a CDrawWindowWidget in its parent window,
// which shrinks, fades and then removes it; on the window itself it acts for one update.
class CWindowHideEffect : public CWindowShowHideBaseEffect {
 public:
  CWindowHideEffect();
  void InitWidget(vq::gui::CBaseWidget& _widget) override;
  void UpdateWidget(vq::gui::CBaseWidget& _widget) override;
};

// The widget's colour goes to a target linearly, each channel truncated and held in 0..255.
class CColorChangeEffect : public vq::gui::CEffect {
 public:
  CColorChangeEffect(const vq::graphics::Color& _target, float _time, float _shiftTime);
  void InitWidget(vq::gui::CBaseWidget& _widget) override;
  void UpdateWidget(vq::gui::CBaseWidget& _widget) override;

 private:
  vq::graphics::Color m_TargetColor;
  vq::graphics::Color m_StartColor = vq::graphics::Color(0u);
  float m_StartTime;
  float m_Time;
};

// Marks the widget dead after a delay, so its parent drops it.
class CRemoveWidgetEffect : public vq::gui::CEffect {
 public:
  explicit CRemoveWidgetEffect(float _delay);
  void InitWidget(vq::gui::CBaseWidget& _widget) override;
  void UpdateWidget(vq::gui::CBaseWidget& _widget) override;

 private:
  float m_StartTime = 0.0f;
  float m_Delay;
};

// A shade over the whole logical screen under the widget, changing colour over a time; at the
// end it may leave a lasting CWindowShadowEffect behind.
class CWindowChangeShadowEffect : public vq::gui::CEffect {
 public:
  CWindowChangeShadowEffect(const vq::graphics::Color& _from, const vq::graphics::Color& _to, float _time,
                            float _shiftTime, bool _keepShadow);
  void InitWidget(vq::gui::CBaseWidget& _widget) override;
  void UpdateWidget(vq::gui::CBaseWidget& _widget) override;
  bool DrawUnderWidget(const vq::gui::CBaseWidget& _widget, vq::graphics::CRenderer* _renderer) override;

 private:
  vq::graphics::Color m_FromColor;
  vq::graphics::Color m_ToColor;
  float m_StartTime;
  float m_Time;
  bool m_KeepShadow;
};

// The lasting shade under an open window: "shadow_color" of "shadow_window_effect".
class CWindowShadowEffect : public vq::gui::CEffect {
 public:
  CWindowShadowEffect();
  bool DrawUnderWidget(const vq::gui::CBaseWidget& _widget, vq::graphics::CRenderer* _renderer) override;
  const vq::graphics::Color& GetShadowColor() const { return m_ShadowColor; }

 private:
  vq::graphics::Color m_ShadowColor;
};

// Scales a widget about a point of its parent's coordinates; a pivot with both coordinates
// below -500 means the point at the widget's own size.
class CSimpleSceneEffect : public vq::gui::CEffect {
 public:
  static constexpr float PivotAtSizeBelow = -500.0f;

  CSimpleSceneEffect(float _time, const vq::misc::Vector<float>& _pivot, const vq::misc::Vector<float>& _beginScale,
                     const vq::misc::Vector<float>& _endScale);
  void InitWidget(vq::gui::CBaseWidget& _widget) override;
  void UpdateWidget(vq::gui::CBaseWidget& _widget) override;

 private:
  vq::misc::Vector<float> m_BeginScale;
  vq::misc::Vector<float> m_EndScale;
  vq::misc::FloatMatrix m_Matrix;
  float m_StartTime = 0.0f;
  float m_Time;
  vq::misc::Vector<float> m_Size;
  vq::misc::Vector<float> m_Offset;
  vq::misc::Vector<float> m_Pivot;
};

// Stands in for a closing window inside its parent window: it takes the window's place and
// draws it (with the window's own effects and children) under its own transformation and
// colour, so the window shrinks and fades with the effects on this widget.
class CDrawWindowWidget : public vq::gui::CWidget {
 public:
  explicit CDrawWindowWidget(vq::gui::CBaseWindow* _window);
  void DoDraw(vq::graphics::CRenderer* _renderer) const override;
  const vq::gui::CBaseWindowPtrT& GetWindow() const { return m_Window; }

 private:
  vq::gui::CBaseWindowPtrT m_Window;
};

}  // namespace k47

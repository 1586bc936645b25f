/*
 * Animates windows. Every effect turns its shift into an absolute start time in InitWidget by
 * adding Now(), interpolates linearly in UpdateWidget and marks itself dead at the end. The show
 * effect scales the window and adds a shade effect and a colour effect to it. The hide effect
 * moves the window into a CDrawWindowWidget in its parent and puts the shrink, fade, shade and
 * removal effects on that proxy. Parameters are looked up through FindGuiEffect each time.
 */
#include "game/WindowEffects.h"

#include <algorithm>
#include <cmath>

#include "vq/core/Application.h"
#include "vq/core/Settings.h"
#include "vq/core/TimeManager.h"
#include "vq/graphics/Renderer.h"
#include "vq/gui/WidgetSettings.h"
#include "vq/misc/GeometryFunctions.h"
#include "vq/misc/Poly.h"

namespace k47 {

using vq::graphics::Color;
using vq::gui::CBaseWidget;
using vq::misc::Vector;

namespace {

const char* const ShowEffectId = "show_window_effect";
const char* const HideEffectId = "hide_window_effect";
const char* const ShadowEffectId = "shadow_window_effect";

float Now() { return static_cast<float>(vq::core::CTimeManager::Instance()->GetTime()); }

// With zero time the effect finishes as soon as the start is reached.
bool IsFinished(float _now, float _start, float _time) { return _now >= _start + _time; }

// Zero time is excluded so the fraction never divides by zero. For example, with start 1000 and
// time 200 the widget is left alone at 900, gets fraction 0.5 at 1100 and finishes at 1200.
bool IsRunning(float _now, float _start, float _time) {
  return !IsFinished(_now, _start, _time) && _time != 0.0f && _now >= _start;
}

// Each channel moves from _from toward _to by the fraction, truncated toward zero, then held
// in 0..255.
Color Blend(const Color& _from, const Color& _to, float _fraction) {
  // For example, from 0 to 255 at fraction 0.5 gives 127.5, truncated to 127.
  auto channel = [_fraction](vq::s16 _a, vq::s16 _b) {
    const int value = static_cast<int>(static_cast<float>(_a) + static_cast<float>(_b - _a) * _fraction);
    return static_cast<vq::s16>(std::clamp(value, 0, 255));
  };
  return Color(channel(_from.Alpha, _to.Alpha), channel(_from.Red, _to.Red), channel(_from.Green, _to.Green),
               channel(_from.Blue, _to.Blue));
}

float ReadTime(const vq::core::CSettingsGroup& _effect, const char* _key) {
  // The value stays 0 whenever ReadFiniteFloat does not set it.
  float value = 0.0f;
  vq::gui::ReadFiniteFloat(_effect, _key, value);
  return value;
}

// The shade covers the logical screen whatever the widget's transformation; a widget scaled
// to nothing has no inverse to undo, and draws no shade that frame.
void DrawShade(vq::graphics::CRenderer& _renderer, const Color& _color) {
  const vq::misc::FloatMatrix inverse = vq::misc::MatrixInvert(_renderer.GetMatrix());
  for (const auto& row : inverse.m)
    for (float value : row)
      if (!std::isfinite(value)) return;
  vq::graphics::CRenderStateGuard guard(_renderer);
  // The inverse cancels the current matrix, so the rectangle of the source resolution is drawn in
  // logical screen coordinates.
  _renderer.ApplyMatrix(inverse);
  const Vector<int> screen = _renderer.GetSourceResolution();
  _renderer.RenderFilledPoly4(vq::misc::Poly4FromRect(vq::misc::Rect<float>(0.0f, 0.0f, static_cast<float>(screen.x),
                                                                            static_cast<float>(screen.y))),
                              _color);
}

}  // namespace

const vq::core::CSettingsGroup* FindGuiEffect(const char* _id) {
  // Returns null before the application exists, so effects built then keep their default
  // parameters.
  if (!vq::core::g_Application) return nullptr;
  return vq::core::g_Application->GetSettings().GetChild("Effects").GetChildByAttributeRef("gui_effect", "id", _id,
                                                                                           true);
}

CWindowShowHideBaseEffect::CWindowShowHideBaseEffect(const char* _effectId) {
  const vq::core::CSettingsGroup* effect = FindGuiEffect(_effectId);
  // Without the element both scales stay 1 and both times stay 0, so the effect finishes on its
  // first update.
  if (!effect) return;
  vq::gui::ReadFiniteVector(*effect, "begin_scale", m_BeginScale);
  vq::gui::ReadFiniteVector(*effect, "end_scale", m_EndScale);
  m_Time = ReadTime(*effect, "time");
  m_StartTime = ReadTime(*effect, "shift_time");
}

void CWindowShowHideBaseEffect::InitWidget(CBaseWidget& _widget) {
  CEffect::InitWidget(_widget);
  m_Matrix = _widget.GetRotation();
  m_Size = _widget.GetSize();
  m_Offset = _widget.GetOffset();
  // From here on m_StartTime is absolute: the shift plus the time of attaching.
  m_StartTime += Now();
  _widget.AddFlags(CBaseWidget::FlagDisabled);
}

void CWindowShowHideBaseEffect::UpdateWidget(CBaseWidget& _widget) {
  const float now = Now();
  // When finished, the end scale is set exactly and the widget is enabled again. In between, for
  // example, begin 0.5 and end 1 at fraction 0.5 give 0.75.
  if (IsFinished(now, m_StartTime, m_Time)) {
    ApplyScale(_widget, m_EndScale);
    _widget.RemFlags(CBaseWidget::FlagDisabled);
    SetDead(true);
  } else if (IsRunning(now, m_StartTime, m_Time)) {
    ApplyScale(_widget, m_BeginScale + (m_EndScale - m_BeginScale) * ((now - m_StartTime) / m_Time));
  }
}

void CWindowShowHideBaseEffect::ApplyScale(CBaseWidget& _widget, const Vector<float>& _scale) const {
  // The offset is shifted by (1 - scale) * size / 2 so the centre stays in place. For example,
  // size 400 at scale 0.5 adds 100, and the 200-wide result lies centred in the original 400.
  _widget.SetOffset((1.0f - _scale.x) * m_Size.x / 2 + m_Offset.x, (1.0f - _scale.y) * m_Size.y / 2 + m_Offset.y);
  _widget.SetRotation(m_Matrix * vq::misc::MatrixScale(_scale.x, _scale.y));
}

CWindowShowEffect::CWindowShowEffect() : CWindowShowHideBaseEffect(ShowEffectId) {}

void CWindowShowEffect::InitWidget(CBaseWidget& _widget) {
  CWindowShowHideBaseEffect::InitWidget(_widget);
  const vq::core::CSettingsGroup* shadow = FindGuiEffect(ShadowEffectId);
  const vq::core::CSettingsGroup* show = FindGuiEffect(ShowEffectId);
  if (!shadow || !show) return;
  // time and shift are read again so that the shade and the colour run in step with the scaling.
  const float time = ReadTime(*show, "time");
  const float shift = ReadTime(*show, "shift_time");
  _widget.AddEffect(vq::gui::EffectPtrT(new CWindowChangeShadowEffect(
      shadow->GetColor("no_shadow_color"), shadow->GetColor("shadow_color"), time, shift, true)));
  // begin_color is set before the colour effect is added, so that effect starts from begin_color
  // and fades back to the window's own colour.
  const Color own = _widget.GetColor();
  _widget.SetColor(show->GetColor("begin_color"));
  _widget.AddEffect(vq::gui::EffectPtrT(new CColorChangeEffect(own, time, shift)));
}

CWindowHideEffect::CWindowHideEffect() : CWindowShowHideBaseEffect(HideEffectId) {}

void CWindowHideEffect::InitWidget(CBaseWidget& _widget) {
  CWindowShowHideBaseEffect::InitWidget(_widget);
  // Any lasting CWindowShadowEffect on the window is ended, so its shade stops once the window
  // closes.
  for (auto effect = _widget.GetEffects(); !effect.IsEnd(); effect.Next())
    if (dynamic_cast<CWindowShadowEffect*>(effect.Get().get())) effect.Get()->SetDead(true);
  _widget.RemFlags(CBaseWidget::FlagDead);
  auto* window = dynamic_cast<vq::gui::CBaseWindow*>(&_widget);
  // A window without a parent window gets only its one update of scaling on itself.
  if (!window || !window->GetParentWindow()) return;
  // Without its parameters a stand-in would get no effect that ever removes it, and the
  // closed window would stay on screen: the window just goes.
  const vq::core::CSettingsGroup* shadow = FindGuiEffect(ShadowEffectId);
  const vq::core::CSettingsGroup* hide = FindGuiEffect(HideEffectId);
  if (!shadow || !hide) return;
  // The proxy's constructor adds the proxy to the parent window and zeroes the window's offset.
  const boost::intrusive_ptr<CDrawWindowWidget> proxy(new CDrawWindowWidget(window));
  const float time = ReadTime(*hide, "time");
  const float shift = ReadTime(*hide, "shift_time");
  proxy->AddEffect(vq::gui::EffectPtrT(new CWindowChangeShadowEffect(
      shadow->GetColor("shadow_color"), shadow->GetColor("no_shadow_color"), time, shift, false)));
  proxy->AddEffect(vq::gui::EffectPtrT(new CWindowShowHideBaseEffect(HideEffectId)));
  // The removal delay is time + shift, so the proxy goes once the shrink and fade have ended.
  proxy->AddEffect(vq::gui::EffectPtrT(new CRemoveWidgetEffect(time + shift)));
  proxy->AddEffect(vq::gui::EffectPtrT(new CColorChangeEffect(hide->GetColor("end_color"), time, shift)));
}

void CWindowHideEffect::UpdateWidget(CBaseWidget& _widget) {
  CWindowShowHideBaseEffect::UpdateWidget(_widget);
  // The window itself gets one update of scaling; the animation then goes on on the proxy.
  SetDead(true);
}

// m_StartTime holds the shift until InitWidget adds Now().
CColorChangeEffect::CColorChangeEffect(const Color& _target, float _time, float _shiftTime)
    : m_TargetColor(_target.ToARGB()), m_StartTime(_shiftTime), m_Time(_time) {}

void CColorChangeEffect::InitWidget(CBaseWidget& _widget) {
  // The start colour is whatever colour the widget has when the effect is attached.
  m_StartColor = _widget.GetColor();
  m_StartTime += Now();
}

void CColorChangeEffect::UpdateWidget(CBaseWidget& _widget) {
  const float now = Now();
  if (IsFinished(now, m_StartTime, m_Time)) {
    _widget.SetColor(m_TargetColor);
    SetDead(true);
  } else if (IsRunning(now, m_StartTime, m_Time)) {
    _widget.SetColor(Blend(m_StartColor, m_TargetColor, (now - m_StartTime) / m_Time));
  }
}

CRemoveWidgetEffect::CRemoveWidgetEffect(float _delay) : m_Delay(_delay) {}

void CRemoveWidgetEffect::InitWidget(CBaseWidget&) { m_StartTime = Now(); }

void CRemoveWidgetEffect::UpdateWidget(CBaseWidget& _widget) {
  // The delay counts from InitWidget, so a delay of zero removes the widget on the first update.
  if (Now() < m_StartTime + m_Delay) return;
  _widget.AddFlags(CBaseWidget::FlagDead);
  SetDead(true);
}

CWindowChangeShadowEffect::CWindowChangeShadowEffect(const Color& _from, const Color& _to, float _time,
                                                     float _shiftTime, bool _keepShadow)
    : m_FromColor(_from), m_ToColor(_to), m_StartTime(_shiftTime), m_Time(_time), m_KeepShadow(_keepShadow) {}

void CWindowChangeShadowEffect::InitWidget(CBaseWidget&) { m_StartTime += Now(); }

void CWindowChangeShadowEffect::UpdateWidget(CBaseWidget& _widget) {
  // Drawing is done in DrawUnderWidget. This method only ends the effect and, when the shadow is
  // kept, hands over to a lasting CWindowShadowEffect.
  if (!IsFinished(Now(), m_StartTime, m_Time)) return;
  SetDead(true);
  if (m_KeepShadow) _widget.AddEffect(vq::gui::EffectPtrT(new CWindowShadowEffect()));
}

bool CWindowChangeShadowEffect::DrawUnderWidget(const CBaseWidget& _widget, vq::graphics::CRenderer* _renderer) {
  CEffect::DrawUnderWidget(_widget, _renderer);
  if (IsDead() || !_renderer) return IsDead();
  const float now = Now();
  if (m_Time != 0.0f && now >= m_StartTime) {
    // min holds the fraction at 1, so a frame drawn after the end but before UpdateWidget ends the
    // effect shows the final colour. With zero time, or before the start, no shade is drawn.
    const float fraction = (std::min(now, m_StartTime + m_Time) - m_StartTime) / m_Time;
    DrawShade(*_renderer, Blend(m_FromColor, m_ToColor, fraction));
  }
  return IsDead();
}

CWindowShadowEffect::CWindowShadowEffect() {
  const vq::core::CSettingsGroup* shadow = FindGuiEffect(ShadowEffectId);
  // When the element is missing, the colour comes from an empty group's GetColor.
  m_ShadowColor = (shadow ? *shadow : vq::core::CSettingsGroup::Empty()).GetColor("shadow_color");
}

bool CWindowShadowEffect::DrawUnderWidget(const CBaseWidget& _widget, vq::graphics::CRenderer* _renderer) {
  CEffect::DrawUnderWidget(_widget, _renderer);
  if (!IsDead() && _renderer) DrawShade(*_renderer, m_ShadowColor);
  return IsDead();
}

CSimpleSceneEffect::CSimpleSceneEffect(float _time, const Vector<float>& _pivot, const Vector<float>& _beginScale,
                                       const Vector<float>& _endScale)
    : m_BeginScale(_beginScale), m_EndScale(_endScale), m_Time(_time), m_Pivot(_pivot) {}

void CSimpleSceneEffect::InitWidget(CBaseWidget& _widget) {
  CEffect::InitWidget(_widget);
  m_Matrix = _widget.GetRotation();
  m_StartTime = Now();
  m_Size = _widget.GetSize();
  m_Offset = _widget.GetOffset();
  // For example, pivot (-600, -600) with size (200, 100) becomes (200, 100), and then (100, 50)
  // once it is taken relative to the centre.
  if (m_Pivot.x < PivotAtSizeBelow && m_Pivot.y < PivotAtSizeBelow) m_Pivot = m_Size;
  m_Pivot = m_Pivot - m_Size / 2.0f;
  _widget.AddFlags(CBaseWidget::FlagDisabled);
  // The immediate update puts the widget at the begin scale at once, or at the end scale when the
  // time is 0.
  UpdateWidget(_widget);
}

void CSimpleSceneEffect::UpdateWidget(CBaseWidget& _widget) {
  const float now = Now();
  const bool finished = IsFinished(now, m_StartTime, m_Time);
  Vector<float> scale;
  if (finished)
    scale = m_EndScale;
  else if (IsRunning(now, m_StartTime, m_Time))
    scale = m_BeginScale + (m_EndScale - m_BeginScale) * ((now - m_StartTime) / m_Time);
  else
    return;
  // For example, offset 0, size 200 and pivot 0 (kept as -100) at scale 0.5 give (0 + 100) * 0.5 -
  // 100 + 50 = 0.
  _widget.SetOffset((m_Offset.x - m_Pivot.x) * scale.x + m_Pivot.x + (1.0f - scale.x) * m_Size.x / 2,
                    (m_Offset.y - m_Pivot.y) * scale.y + m_Pivot.y + (1.0f - scale.y) * m_Size.y / 2);
  _widget.SetRotation(m_Matrix * vq::misc::MatrixScale(scale.x, scale.y));
  if (!finished) return;
  _widget.RemFlags(CBaseWidget::FlagDisabled);
  SetDead(true);
}

CDrawWindowWidget::CDrawWindowWidget(vq::gui::CBaseWindow* _window) : CWidget(IdT()), m_Window(_window) {
  if (!m_Window) return;
  // The window's offset moves to the proxy and the window's own offset becomes 0, so the proxy's
  // transformation alone places the window.
  SetOffset(m_Window->GetOffset().x, m_Window->GetOffset().y);
  SetSize(m_Window->GetSize().x, m_Window->GetSize().y);
  m_Window->SetOffset(0.0f, 0.0f);
  if (vq::gui::CBaseWindow* parent = m_Window->GetParentWindow()) parent->AddWidget(vq::gui::WidgetPtrT(this));
}

void CDrawWindowWidget::DoDraw(vq::graphics::CRenderer* _renderer) const {
  CWidget::DoDraw(_renderer);
  // The window is drawn through the proxy, after the proxy's own drawing.
  if (m_Window) m_Window->Draw(_renderer);
}

}  // namespace k47

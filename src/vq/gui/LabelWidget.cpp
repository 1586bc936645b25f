/*
 * The text is drawn in its font inside the widget's rectangle minus its insets, with justification
 * flags parsed from settings, optional word wrapping, underline, and a frame. The font scale is
 * applied as the widget's transformation in DoUpdate, and DoDraw widens the text rectangle to
 * match. GetPreferredSize measures the text, and ResizeToFitText uses that measurement.
 */
#include "vq/gui/LabelWidget.h"

#include <algorithm>
#include <cmath>

#include "vq/core/Settings.h"
#include "vq/graphics/FontManager.h"
#include "vq/graphics/Renderer.h"
#include "vq/graphics/TextRender.h"
#include "vq/gui/WidgetSettings.h"
#include "vq/misc/GeometryFunctions.h"
#include "vq/misc/Unicode.h"

namespace vq::gui {

namespace {

using graphics::TextFlags;

bool Contains(const std::string& _text, const char* _word) { return _text.find(_word) != std::string::npos; }

}  // namespace

CLabelWidget::CLabelWidget() : CWidget(IdT()) {}

CLabelWidget::CLabelWidget(graphics::CFont* _font, const std::u16string& _text, const IdT& _id, u32 _layer,
                           u32 _broadcastMask)
    : CWidget(_id, _layer, _broadcastMask), m_Font(_font) {
  SetText(_text);
}

void CLabelWidget::SetText(const std::u16string& _text) { m_Text = _text; }

// NaN is ignored; other values are clamped between MinFontScale and MaxFontScale.
void CLabelWidget::SetFontScale(float _scale) {
  if (std::isnan(_scale)) return;
  m_FontScale = std::min(std::max(_scale, MinFontScale), MaxFontScale);
}

void CLabelWidget::SetJustifications(JustificationH _horizontal, JustificationV _vertical) {
  m_Justification = 0;
  switch (_horizontal) {
    case JustifyLeft: m_Justification |= TextFlags::TextAlignLeft; break;
    case JustifyCenterH: m_Justification |= TextFlags::TextAlignCenterH; break;
    case JustifyRight: m_Justification |= TextFlags::TextAlignRight; break;
  }
  switch (_vertical) {
    case JustifyTop: m_Justification |= TextFlags::TextAlignTop; break;
    case JustifyCenterV: m_Justification |= TextFlags::TextAlignCenterV; break;
    case JustifyBottom: m_Justification |= TextFlags::TextAlignBottom; break;
  }
}

// Each axis takes its first match in the order shown. "top right" gives right and top, "center"
// alone centres both axes, and "left" alone leaves the vertical alignment unset.
u32 CLabelWidget::ParseJustification(const std::string& _text) {
  u32 flags = 0;
  if (Contains(_text, "left"))
    flags |= TextFlags::TextAlignLeft;
  else if (Contains(_text, "right"))
    flags |= TextFlags::TextAlignRight;
  else if (Contains(_text, "center"))
    flags |= TextFlags::TextAlignCenterH;
  if (Contains(_text, "top"))
    flags |= TextFlags::TextAlignTop;
  else if (Contains(_text, "bottom"))
    flags |= TextFlags::TextAlignBottom;
  else if (Contains(_text, "center"))
    flags |= TextFlags::TextAlignCenterV;
  return flags;
}

// With shrinking disallowed, each dimension only grows to the preferred size.
void CLabelWidget::ResizeToFitText(bool _allowShrink) {
  misc::Vector<float> size = GetPreferredSize();
  if (!_allowShrink) {
    size.x = std::max(size.x, GetSize().x);
    size.y = std::max(size.y, GetSize().y);
  }
  SetSize(size.x, size.y);
}

// Float insets are truncated to whole pixels. A 120x40 widget with insets 4, 4, 2, 2 gives (4, 2,
// 112, 36).
misc::Rect<int> CLabelWidget::GetTextRect() const {
  const Insets<float>& insets = GetInsets();
  const misc::Vector<float>& size = GetSize();
  return misc::Rect<int>(static_cast<int>(insets.Left), static_cast<int>(insets.Top),
                         static_cast<int>(size.x - insets.Left - insets.Right),
                         static_cast<int>(size.y - insets.Top - insets.Bottom));
}

// There is no font, so there is no size. With word breaking the width stays the current text width
// plus insets and only the height follows the text; otherwise both dimensions come from the
// measured text.
misc::Vector<float> CLabelWidget::GetPreferredSize() const {
  if (!m_Font) return misc::Vector<float>();
  const misc::Rect<int> rect = GetTextRect();
  const Insets<float>& insets = GetInsets();
  const std::u16string& text = GetText();
  graphics::CTextRender& render = graphics::CTextRender::Measuring();
  if (m_WordBreak) {
    // The bottom of the last character; its y already counts the top inset, which the
    // height then holds twice.
    misc::Rect<int> last;
    const u32 index = text.empty() ? 0 : static_cast<u32>(text.size() - 1);
    render.GetCharRect(*m_Font, text.c_str(), rect, m_Justification | TextFlags::TextWordBreak,
                       static_cast<u32>(text.size()), index, last);
    return misc::Vector<float>(static_cast<float>(rect.Width) + insets.Left + insets.Right,
                               static_cast<float>(last.Y + last.Height) + insets.Bottom + insets.Top);
  }
  s32 width = 0;
  s32 height = 0;
  render.GetTextSize(*m_Font, text.c_str(), rect, m_Justification, static_cast<u32>(text.size()), width, height);
  return misc::Vector<float>(static_cast<float>(width) + insets.Left + insets.Right,
                             static_cast<float>(height) + insets.Top + insets.Bottom);
}

// The order is template font and underline, then text, wrap flag and justification, then the
// common keys, then growing to fit the text, and finally the scale.
void CLabelWidget::Load(const core::CSettingsGroup& _settings, const core::CSettingsGroup& _templates) {
  const core::CSettingsGroup& labelTemplate = FindWidgetTemplate(_settings, _templates, "label_template");
  m_Font = core::CFontManager::Instance()->GetItem(labelTemplate.GetValue("font").c_str());
  labelTemplate.ReadBool("label_underline", m_Underline);

  SetText(misc::AnsiToUnicode(_settings.GetValue("text")));
  _settings.ReadBool("multi_string_flag", m_WordBreak);
  m_Justification = ParseJustification(_settings.GetValue("justification"));

  CWidget::Load(_settings, _templates);
  ResizeToFitText(false);

  // A missing key leaves scale at 0, so the current scale stays unless the value reaches
  // MinLoadedFontScale.
  float scale = 0.0f;
  _settings.ReadFloat("label_font_scale", scale);
  if (scale >= MinLoadedFontScale) SetFontScale(scale);
}

// Each update replaces the widget's transformation with a uniform scale matrix.
void CLabelWidget::DoUpdate() { SetRotation(misc::MatrixScale(m_FontScale, m_FontScale)); }

void CLabelWidget::DoDraw(graphics::CRenderer* _renderer) const {
  CWidget::DoDraw(_renderer);
  if (!m_Font || !_renderer) return;
  // The transformation set by DoUpdate scales the drawing: the rectangle shrinks to match.
  misc::Rect<int> rect = GetTextRect();
  // At scale 0.5, a width of 100 becomes 200 units, which the scaled drawing shows over 100
  // pixels.
  rect.Width = static_cast<int>(static_cast<float>(rect.Width) / m_FontScale);
  rect.Height = static_cast<int>(static_cast<float>(rect.Height) / m_FontScale);
  u32 flags = m_Justification;
  if (m_WordBreak) flags |= TextFlags::TextWordBreak;
  if (m_Underline) flags |= TextFlags::TextUnderline;
  const graphics::Color none(0u);
  _renderer->RenderText(m_Font, GetText(), rect, flags, 0, graphics::Color(), m_BackColor, none, none, -1, -1);
  // The frame traces the same scaled rectangle in the widget's colour.
  if (!m_DrawFrame) return;
  const misc::Vector<float> topLeft(static_cast<float>(rect.X), static_cast<float>(rect.Y));
  const misc::Vector<float> topRight(static_cast<float>(rect.X + rect.Width), topLeft.y);
  const misc::Vector<float> bottomRight(topRight.x, static_cast<float>(rect.Y + rect.Height));
  const misc::Vector<float> bottomLeft(topLeft.x, bottomRight.y);
  _renderer->RenderLine(bottomLeft, topLeft, GetColor());
  _renderer->RenderLine(topLeft, topRight, GetColor());
  _renderer->RenderLine(topRight, bottomRight, GetColor());
  _renderer->RenderLine(bottomRight, bottomLeft, GetColor());
}

}  // namespace vq::gui

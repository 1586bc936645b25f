/*
 * Shows a vertical list of text lines over a background image widget, with an optional scroll bar
 * beside it. Each line is a label held in m_Lines and drawn by the list itself rather than added
 * as a child. The bar's value counts lines: OnChildAction turns it into the pixel offset
 * m_ScrollPos, and LayoutLines stacks the labels one line height apart, shifted up by that offset.
 * UpdateScroll runs after each change of line count or size; it shows the bar only when the lines
 * do not all fit and narrows the background to make room. Hover and selection are indices into
 * m_Lines, with -1 meaning none, and UpdateLineColors turns them into text colors.
 */
#include "vq/gui/ListWidget.h"

#include <algorithm>
#include <cstring>

#include "vq/core/Settings.h"
#include "vq/graphics/Font.h"
#include "vq/graphics/FontManager.h"
#include "vq/graphics/Renderer.h"
#include "vq/gui/WidgetSettings.h"
#include "vq/gui/WidgetSound.h"
#include "vq/misc/GeometryFunctions.h"
#include "vq/misc/ScalarCast.h"
#include "vq/misc/Unicode.h"

namespace vq::gui {

namespace {

// The bar follows the list's right edge and stretches with its height.
constexpr u32 ScrollAnchors = CWidget::AnchorRight | CWidget::AnchorTop | CWidget::AnchorBottom;
// Hidden and disabled always go on and off the bar together.
constexpr u32 Shut = CBaseWidget::FlagHidden | CBaseWidget::FlagDisabled;

bool Contains(const std::string& _text, const char* _word) { return _text.find(_word) != std::string::npos; }

}  // namespace

CListWidget::CListWidget(const graphics::CImage& _back, const CScrollWidgetPtrT& _scroll,
                         const graphics::CFont* _font, const IdT& _id, u32 _layer, u32 _broadcastMask)
    : CWidget(_id, _layer, _broadcastMask | OwnBroadcasts),
      m_Scroll(_scroll),
      m_Back(new CImageWidget(_back, IdT(), LayerTop, 0)),
      m_Font(_font) {
  // Back and bar sit side by side, so the width is their sum and the height the taller of the two.
  const float scrollWidth = GetScrollWidth();
  const float scrollHeight = m_Scroll ? m_Scroll->GetSize().y : 0.0f;
  CListWidget::SetSize(m_Back->GetSize().x + scrollWidth, std::max(m_Back->GetSize().y, scrollHeight));
  // The bar starts shut until UpdateScroll finds more lines than fit.
  if (m_Scroll) m_Scroll->AddFlags(Shut);
  PlaceBackAndScroll(m_Back->GetSize().x);
}

CListWidget::~CListWidget() = default;

void CListWidget::PlaceBackAndScroll(float _backWidth) {
  // Called again by Load with a fresh background, which is added as another child.
  m_Back->DrawAsBox();
  m_Back->SetAnchors(AllAnchors);
  m_Back->SetSize(_backWidth, GetSize().y);
  AddWidget(m_Back);
  if (!m_Scroll) return;
  m_Scroll->SetValue(0);
  m_Scroll->SetAnchors(ScrollAnchors);
  m_Scroll->SetOffset(m_Back->GetSize().x, 0);
  m_Scroll->SetSize(m_Scroll->GetSize().x, GetSize().y);
  AddWidget(m_Scroll);
}

CLabelWidget* CListWidget::GetLineLabel(u32 _index) const {
  return _index < m_Lines.size() ? m_Lines[_index].get() : nullptr;
}

// Example: a font 14 pixels high with label insets of 2 top and 2 bottom gives 18.
float CListWidget::GetLineHeight() const {
  if (!m_Font) return 0.0f;
  return static_cast<float>(m_Font->m_PixHeight) + m_LabelInsets.Top + m_LabelInsets.Bottom;
}

float CListWidget::GetScrollWidth() const { return m_Scroll ? m_Scroll->GetSize().x : 0.0f; }

bool CListWidget::IsScrollShown() const { return m_Scroll && !(m_Scroll->GetFlags() & FlagHidden); }

void CListWidget::AddLine(const std::u16string& _text) {
  // Without a font no line can be measured, so the text is dropped.
  if (!m_Font) return;
  // Labels take a font they never change; the list's is const to say it is not the list's.
  const CLabelWidgetPtrT line(new CLabelWidget(const_cast<graphics::CFont*>(m_Font), _text, IdT(), LayerTop, 0));
  line->SetJustifications(m_JustificationH, m_JustificationV);
  m_Lines.push_back(line);
  UpdateScroll();
  // Without a scroll bar nothing else would place the new line before the next resize.
  if (!m_Scroll) LayoutLines();
}

void CListWidget::RemoveLine(u32 _index) {
  if (_index >= m_Lines.size()) return;
  const int removed = static_cast<int>(_index);
  if (m_OverLine == removed) ClearOverLine();
  m_Lines.erase(m_Lines.begin() + removed);
  const int count = static_cast<int>(m_Lines.size());
  // A hovered line below keeps its index (it is found again at the next move), unless that
  // index is now past the end.
  if (m_OverLine >= count) m_OverLine = -1;
  if (m_SelectedLine == removed)
    SelectLine(-1, true);
  else if (m_SelectedLine > removed)
    SelectLine(m_SelectedLine - 1, true);
  else if (m_SelectedLine >= count)
    SelectLine(count - 1, true);
  UpdateScroll();
  LayoutLines();
}

// The selection index is left as it is; with no lines nothing is drawn for it, and SelectLine
// accepts a new one.
void CListWidget::ClearLines() {
  ClearOverLine();
  m_Lines.clear();
  UpdateScroll();
}

std::u16string CListWidget::GetLine(u32 _index) const {
  return _index < m_Lines.size() ? m_Lines[_index]->GetText() : std::u16string();
}

void CListWidget::SetLine(u32 _index, const std::u16string& _text) {
  if (_index < m_Lines.size()) m_Lines[_index]->SetText(_text);
}

// The first line with equal text wins; NoLine marks no match.
u32 CListWidget::FindLine(const std::u16string& _text) const {
  for (std::size_t i = 0; i < m_Lines.size(); ++i)
    if (m_Lines[i]->GetText() == _text) return static_cast<u32>(i);
  return NoLine;
}

void CListWidget::SelectLine(int _index, bool _notify) {
  // Indices past the end are ignored, but any negative value is stored, and it means no selection
  // to the drawing code.
  if (_index >= static_cast<int>(m_Lines.size())) return;
  m_SelectedLine = _index;
  UpdateLineColors();
  if (_notify) OnLineSelected();
}

void CListWidget::SetLineJustifications(JustificationH _horizontal, JustificationV _vertical) {
  m_JustificationH = _horizontal;
  m_JustificationV = _vertical;
  for (const CLabelWidgetPtrT& line : m_Lines) line->SetJustifications(_horizontal, _vertical);
}

void CListWidget::SetListColors(ListColors _which, const graphics::Color& _color) { m_Colors[_which] = _color; }

// A role never set reads as a default-constructed color.
graphics::Color CListWidget::GetListColor(ListColors _which) const {
  const auto found = m_Colors.find(_which);
  return found != m_Colors.end() ? found->second : graphics::Color();
}

// Zero or negative falls back to DefaultListHeight. The value only feeds the preferred height.
void CListWidget::SetListHeight(int _lines) { m_ListHeight = _lines > 0 ? _lines : DefaultListHeight; }

float CListWidget::CalcHeightToFitLines(u32 _lines) const {
  if (!m_Font) return 0.0f;
  // Lines times line height plus the list's own top and bottom insets.
  return static_cast<float>(_lines) * GetLineHeight() + GetInsets().Top + GetInsets().Bottom;
}

void CListWidget::SetTopLine(int _line) {
  // The value is in lines; a shut bar ignores it, so a list that fits always starts at the top.
  if (m_Scroll && !(m_Scroll->GetFlags() & FlagDisabled)) m_Scroll->SetValue(static_cast<float>(_line));
}

int CListWidget::GetTopLine() const {
  if (!m_Scroll || (m_Scroll->GetFlags() & FlagDisabled)) return 0;
  // A missing or shut bar means the list is not scrolled.
  return misc::ScalarCast<int>(m_Scroll->GetValue());
}

void CListWidget::OnLineSelected() { RaiseEvent("line_selected"); }

void CListWidget::UpdateScroll() {
  const float height = GetLineHeight();
  // A line of no height (no font, or insets that cancel it) cannot be counted.
  if (!m_Scroll || !(height > 0.0f)) return;
  const Insets<float>& insets = GetInsets();
  // Example: a height of 100 with insets of 5 and 5 and lines of 18 gives 5 visible lines.
  // FiniteValue keeps the result usable if the division yields a non-finite value.
  const float visible = FiniteValue((GetSize().y - insets.Top - insets.Bottom) / height);
  const float count = static_cast<float>(m_Lines.size());
  if (m_Lines.empty()) {
    m_ScrollPos = 0.0f;
    m_Scroll->SetValue(0);
    m_Scroll->SetMaxValue(0);
  }
  // The comparison is strict, so exactly as many lines as fit still shows the bar.
  if (visible > count) {
    m_Scroll->AddFlags(Shut);
    m_Back->SetSize(GetSize().x, m_Back->GetSize().y);
    // A hidden bar cannot bring scrolled lines back: the lines that fit start at the top.
    if (m_ScrollPos != 0.0f || m_Scroll->GetValue() != 0.0f) {
      m_ScrollPos = 0.0f;
      m_Scroll->SetValue(0);
    }
  } else {
    m_Back->SetSize(GetSize().x - m_Scroll->GetSize().x, m_Back->GetSize().y);
    m_Scroll->RemFlags(Shut);
    m_Scroll->SetMaxValue(count);
    // A page is the number of whole lines that fit, so 5.6 visible lines give a page of 5.
    m_Scroll->SetPageSize(static_cast<float>(misc::ScalarCast<int>(visible)));
    // The new maximum scales the value and leaves the offset behind, and fewer lines may
    // leave it past the last page: the value is set again, clamped, and the offset follows.
    const float value = m_Scroll->GetValue();
    if (value > m_Scroll->GetMaxValue() - m_Scroll->GetPageSize() || value * height != m_ScrollPos)
      m_Scroll->SetValue(value);
  }
  LayoutLines();
}

void CListWidget::LayoutLines() {
  if (!m_Font) return;
  const float height = GetLineHeight();
  const Insets<float>& insets = GetInsets();
  Insets<float> lineInsets = m_LabelInsets;
  // The list's side insets move the text in while the label still spans the whole background
  // width.
  lineInsets.Left += insets.Left;
  lineInsets.Right += insets.Right;
  for (std::size_t i = 0; i < m_Lines.size(); ++i) {
    CLabelWidget& line = *m_Lines[i];
    line.SetInsets(lineInsets);
    line.SetSize(m_Back->GetSize().x, height);
    line.SetOffset(0.0f, insets.Top + static_cast<float>(i) * height - m_ScrollPos);
  }
}

void CListWidget::UpdateLineColors() {
  const int count = static_cast<int>(m_Lines.size());
  if (m_OverLine >= count) m_OverLine = -1;
  for (int i = 0; i < count; ++i) {
    // Hover beats selection, so a hovered selected line shows the hover color.
    const ListColors which = i == m_OverLine        ? ListColorTextOver
                             : i != m_SelectedLine ? ListColorTextNormal
                                                   : ListColorTextSelected;
    m_Lines[i]->SetColor(GetListColor(which));
  }
}

void CListWidget::ClearOverLine() {
  if (m_OverLine == -1) return;
  if (m_OverLine >= 0 && m_OverLine < static_cast<int>(m_Lines.size()))
    m_Lines[m_OverLine]->SetColor(GetListColor(ListColorTextNormal));
  m_OverLine = -1;
}

void CListWidget::SetSize(float _width, float _height) {
  // Non-finite sizes are filtered before the base widget stores them.
  CWidget::SetSize(FiniteValue(_width), FiniteValue(_height));
  LayoutLines();
  // Runs after LayoutLines because it may change the background width and the lines are then laid
  // out again.
  UpdateScroll();
}

misc::Vector<float> CListWidget::GetPreferredSize() const {
  float width = 0.0f;
  // Width is the widest line's preference plus the bar and insets, but never less than the
  // background texture.
  for (const CLabelWidgetPtrT& line : m_Lines) width = std::max(width, line->GetPreferredSize().x);
  if (m_Scroll) width += m_Scroll->GetPreferredSize().x;
  width += GetInsets().Left + GetInsets().Right;
  const misc::Vector<int> texture = m_Back->GetImage().GetTextureSize();
  width = std::max(width, static_cast<float>(texture.x));
  float height = std::max(m_Scroll ? m_Scroll->GetPreferredSize().y : 0.0f, static_cast<float>(texture.y));
  // Tall enough for m_ListHeight lines, the bar, and the texture, whichever is largest.
  if (m_Font) height = std::max(height, CalcHeightToFitLines(static_cast<u32>(m_ListHeight)));
  return misc::Vector<float>(width, height);
}

void CListWidget::OnChildAction(const char* _event, CWidget* _child) {
  CWidget::OnChildAction(_event, _child);
  // Only value changes of the list's own bar move the lines; all other child events go to the base
  // only.
  if (!m_Font || !m_Scroll || _child != m_Scroll.get() || std::strcmp(_event, "value_changed") != 0) return;
  // Lines become pixels, and a negative value is held at 0.
  m_ScrollPos = std::max(m_Scroll->GetValue() * GetLineHeight(), 0.0f);
  LayoutLines();
}

int CListWidget::FindLineAt(const misc::Vector<int>& _pos) const {
  // The strip of a selected line is drawn one left inset to the right of the line's own
  // rectangle; vertically the line is taken where it is drawn.
  const float x = static_cast<float>(_pos.x) - GetInsets().Left;
  const float y = static_cast<float>(_pos.y);
  // The first line containing the point wins; -1 means the point is on no line.
  for (std::size_t i = 0; i < m_Lines.size(); ++i)
    if (m_Lines[i]->GetPoly().IsContains(x, y)) return static_cast<int>(i);
  return -1;
}

bool CListWidget::OnMouseMove(const misc::Vector<int>& _pos, int _modifiers, bool _broadcast) {
  const bool taken = CWidget::OnMouseMove(_pos, _modifiers, _broadcast);
  m_OverLine = FindLineAt(_pos);
  UpdateLineColors();
  // A move sent directly to the list always counts as handled; a broadcast one only if the base
  // took it.
  return taken || !_broadcast;
}

bool CListWidget::OnMouseDown(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers,
                              bool _broadcast) {
  if (CWidget::OnMouseDown(_pos, _button, _modifiers, _broadcast)) return true;
  // Clicks on the shown bar's column are left for the bar and never select a line.
  if (IsScrollShown() && static_cast<float>(_pos.x) >= m_Back->GetSize().x) return false;
  const int line = FindLineAt(_pos);
  if (line >= 0) {
    PlayWidgetSound(m_SoundOnSelect);
    SelectLine(line, true);
  }
  // A click on no line keeps the selection but is still consumed.
  UpdateLineColors();
  return true;
}

bool CListWidget::OnMouseWheel(const misc::Vector<int>& _pos, int _delta, int _modifiers, bool _broadcast) {
  if (CWidget::OnMouseWheel(_pos, _delta, _modifiers, _broadcast)) return true;
  // Without a bar the wheel is not taken, so it can reach other widgets.
  if (!m_Scroll) return false;
  m_Scroll->OnMouseWheel(_pos, _delta, _modifiers, _broadcast);
  return true;
}

void CListWidget::Load(const core::CSettingsGroup& _settings, const core::CSettingsGroup& _templates) {
  const core::CSettingsGroup& listTemplate = FindWidgetTemplate(_settings, _templates, "list_template");
  m_SoundOnSelect = listTemplate.GetValue("sound_on_select").c_str();
  SetInsets(ReadInsets(listTemplate.GetNamedChild("insets"), Insets<float>()));
  // Label insets missing from the template keep their current values; the list's own insets
  // default to zero.
  m_LabelInsets = ReadInsets(listTemplate.GetNamedChild("label_insets"), m_LabelInsets);
  SetListColors(ListColorTextNormal, listTemplate.GetColor("color_text_normal"));
  SetListColors(ListColorTextSelected, listTemplate.GetColor("color_text_selected"));
  SetListColors(ListColorTextOver, listTemplate.GetColor("color_text_over"));
  SetListColors(ListColorSelection, listTemplate.GetColor("color_selection"));
  m_Font = core::CFontManager::Instance()->GetItem(listTemplate.GetValue("font").c_str());
  SetListHeight(_settings.GetInt("list_height"));

  // A non-empty "scroll_template" key is the only thing that creates a bar here; an earlier bar
  // pointer is replaced.
  if (!listTemplate.GetValue("scroll_template").empty()) {
    // The bar finds its template through the list template, and reads its values there.
    const graphics::CImage none;
    m_Scroll = new CScrollWidget(none, none, none, none, true, IdT(), LayerTop, 0);
    m_Scroll->Load(listTemplate, _templates);
    m_Scroll->AddFlags(Shut);
    // One wheel step and, when a font exists, one button step move the value by one, which is one
    // line.
    m_Scroll->SetMouseWheelK(1);
    if (m_Font) m_Scroll->SetButtonValue(1);
  }
  const core::CSettingsGroup& strings = FindStringsGroup(_settings);
  // Only children named "string" become lines, converted from ANSI text, in settings order.
  for (const core::SettingsGroupPtrT& line : strings.GetChildren())
    if (std::strcmp(line->GetId().c_str(), "string") == 0) AddLine(misc::AnsiToUnicode(line->GetValue("text")));

  // An earlier background stays among the children.
  m_Back = new CImageWidget(IdT(listTemplate.GetValue("background").c_str()), IdT(), LayerTop, 0);
  // The size is taken from the lines just added, and the background is narrowed by the bar's
  // width.
  const misc::Vector<float> preferred = GetPreferredSize();
  SetSize(preferred.x, preferred.y);
  PlaceBackAndScroll(GetSize().x - GetScrollWidth());

  const std::string& justification = listTemplate.GetValue("justification");
  // Each axis is tested in this order, so "center" applies only when no edge word is present. For
  // example, "left center" gives left and vertical centre, and "center" alone centres both axes.
  if (Contains(justification, "left"))
    m_JustificationH = CLabelWidget::JustifyLeft;
  else if (Contains(justification, "right"))
    m_JustificationH = CLabelWidget::JustifyRight;
  else if (Contains(justification, "center"))
    m_JustificationH = CLabelWidget::JustifyCenterH;
  if (Contains(justification, "top"))
    m_JustificationV = CLabelWidget::JustifyTop;
  else if (Contains(justification, "bottom"))
    m_JustificationV = CLabelWidget::JustifyBottom;
  else if (Contains(justification, "center"))
    m_JustificationV = CLabelWidget::JustifyCenterV;

  // Runs after the lines exist, so an index past them is ignored; the selection is announced to
  // listeners.
  SelectLine(_settings.GetInt("selected"), true);
  // The common widget keys are read last and may override the size and placement set above.
  CWidget::Load(_settings, _templates);
}

void CListWidget::DoDraw(graphics::CRenderer* _renderer) const {
  CWidget::DoDraw(_renderer);
  if (!_renderer) return;
  const Insets<float>& insets = GetInsets();
  float right = GetSize().x - insets.Right;
  if (IsScrollShown()) right -= m_Scroll->GetPreferredSize().x;
  // The clip excludes the insets and, when shown, the bar, so text never draws over the bar.
  const misc::Rect<float> clip(insets.Left, insets.Top, right - insets.Left, GetSize().y - insets.Bottom - insets.Top);
  _renderer->SetClipPoly(misc::Poly4FromRect(clip));
  // The strip is shifted right by the left inset, matching the shift FindLineAt undoes.
  if (m_SelectedLine >= 0 && m_SelectedLine < static_cast<int>(m_Lines.size()))
    _renderer->RenderFilledPoly4(m_Lines[m_SelectedLine]->GetPoly() + misc::Vector<float>(insets.Left, 0.0f),
                                 GetListColor(ListColorSelection));
  // Lines scrolled out of the clip would leave no pixel: long lists draw only what is in view.
  // Text may reach past its line by up to a glyph cell (it is not cut at its rectangle).
  const float reach = m_Font ? m_Font->GetCellHeight() : 0.0f;
  for (const CLabelWidgetPtrT& line : m_Lines) {
    misc::Rect<float> bounds = line->GetPoly().GetBoundingRect();
    bounds.Y -= reach;
    // The bounds are widened by a glyph cell above and below, so partly visible lines are still
    // drawn.
    bounds.Height += 2 * reach;
    if (bounds.IsIntersects(clip)) line->Draw(_renderer);
  }
}

}  // namespace vq::gui

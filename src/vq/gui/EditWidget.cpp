// The edit widget's structure: loading, the caret and where it stands, scrolling after it,
// selection with the mouse, focus and drawing. Typing, keys, clipboard and undo are in
// EditWidgetInput.cpp.
#include "vq/gui/EditWidget.h"

#include <algorithm>
#include <cstring>

#include "vq/core/Settings.h"
#include "vq/diag/Assert.h"
#include "vq/graphics/Font.h"
#include "vq/graphics/FontManager.h"
#include "vq/graphics/Renderer.h"
#include "vq/graphics/TextRender.h"
#include "vq/gui/Cursor.h"
#include "vq/gui/WidgetSettings.h"
#include "vq/misc/GeometryFunctions.h"
#include "vq/misc/Unicode.h"

namespace vq::gui {

namespace {

using graphics::TextFlags;

// A missing bar counts as scrolled to 0 and takes no room, so the layout code needs no null
// checks.
float ScrollValue(const CScrollWidgetPtrT& _bar) { return _bar ? _bar->GetValue() : 0.0f; }
float ScrollWidth(const CScrollWidgetPtrT& _bar) { return _bar ? _bar->GetSize().x : 0.0f; }
float ScrollHeight(const CScrollWidgetPtrT& _bar) { return _bar ? _bar->GetSize().y : 0.0f; }

}  // namespace

// Every edit box adds its own move and release broadcasts to those requested; the colours start in
// the order text, selected text, selection.
CEditWidget::CEditWidget(const graphics::CImage& _back, const graphics::CImage& _caret, const std::u16string& _text,
                         graphics::CFont* _font, const Insets<float>& _insets, const IdT& _id, u32 _layer,
                         u32 _broadcastMask)
    : CWidget(_id, _layer, _broadcastMask | OwnBroadcasts),
      m_Font(_font),
      m_Text(_text),
      m_JustificationH(TextFlags::TextAlignLeft),
      m_JustificationV(TextFlags::TextAlignCenterV),
      m_Colors{graphics::Color(255, 255, 255), graphics::Color(64, 64, 64), graphics::Color(192, 192, 192)} {
  // Insets come first because TakeImages sizes the box to the text plus the insets.
  SetInsets(_insets);
  TakeImages(_back, _caret);
  // The caret image is placed at the start, then hidden until the box gets the focus.
  SetCaretPos(0, true);
  m_CaretImage->AddFlags(FlagHidden);
}

void CEditWidget::TakeImages(const graphics::CImage& _back, const graphics::CImage& _caret) {
  // On a second call from Load the previous images leave the children, so the box never holds two
  // backgrounds or carets.
  for (const CImageWidgetPtrT& old : {m_BackImage, m_CaretImage})
    if (old) RemoveWidget(old.get());
  DetachDeadChildren();
  m_BackImage = new CImageWidget(_back, IdT(), LayerTop, 0);
  m_CaretImage = new CImageWidget(_caret, IdT(), LayerTop, 0);

  const Insets<float>& insets = GetInsets();
  // The box only grows. Example: a 100x20 box, a 120x24 back image and text 150 wide with insets
  // of 4 on each side give 158x24, if the font line is at most 16 high.
  float width = std::max(GetSize().x, m_BackImage->GetSize().x);
  float height = std::max(GetSize().y, m_BackImage->GetSize().y);
  if (m_Font) {
    width = std::max(width, static_cast<float>(m_Font->GetStringWidth(m_Text)) + insets.Left + insets.Right);
    height = std::max(height, static_cast<float>(m_Font->m_PixHeight) + insets.Top + insets.Bottom);
  }
  SetSize(width, height);

  // The back image covers the whole box and, with all anchors, follows later resizes.
  m_BackImage->DrawAsBox();
  m_BackImage->SetSize(width, height);
  m_BackImage->SetAnchors(AllAnchors);
  AddWidget(m_BackImage);
  AddWidget(m_CaretImage);
}

void CEditWidget::SetTextJustification(JustificationH _justification) {
  // Any other value leaves the current alignment.
  switch (_justification) {
    case CLabelWidget::JustifyLeft: m_JustificationH = TextFlags::TextAlignLeft; break;
    case CLabelWidget::JustifyCenterH: m_JustificationH = TextFlags::TextAlignCenterH; break;
    case CLabelWidget::JustifyRight: m_JustificationH = TextFlags::TextAlignRight; break;
  }
}

void CEditWidget::SetEditColors(EditColors _which, const graphics::Color& _color) {
  if (_which >= 0 && _which < EditColorCount) m_Colors[_which] = _color;
}

graphics::Color CEditWidget::GetEditColor(EditColors _which) const {
  // Unknown roles read as colour 0.
  return _which >= 0 && _which < EditColorCount ? m_Colors[_which] : graphics::Color(0u);
}

void CEditWidget::SelectText(int _first, int _last) {
  const int length = static_cast<int>(m_Text.size());
  // Example: with a 5-character text, (7, 2) becomes first 2 and last 5; a caret at 3 then moves
  // to 5.
  u32 first = static_cast<u32>(std::clamp(_first, 0, length));
  u32 last = static_cast<u32>(std::clamp(_last, 0, length));
  if (last < first) std::swap(first, last);
  m_SelectionStart = first;
  m_SelectionEnd = last;
  // A caret already at either end stays there, so ApplySelectionRule can keep the other end fixed.
  if (m_Caret != first && m_Caret != last) SetCaretPos(last, true);
}

void CEditWidget::OnTextChanged() { RaiseEvent("text_changed"); }

misc::Rect<int> CEditWidget::GetTextRect() const {
  const Insets<float>& insets = GetInsets();
  const misc::Vector<float>& size = GetSize();
  // Scrolling moves the origin back by the bar values: a left inset of 4 and a horizontal value of
  // 30 start the text at x -26, while width and height stay those of the visible area.
  return misc::Rect<int>(static_cast<int>(insets.Left - ScrollValue(m_HorizontalScroll)),
                         static_cast<int>(insets.Top - ScrollValue(m_VerticalScroll)),
                         static_cast<int>(size.x - insets.Left - insets.Right - ScrollWidth(m_VerticalScroll)),
                         static_cast<int>(size.y - insets.Top - insets.Bottom - ScrollHeight(m_HorizontalScroll)));
}

bool CEditWidget::CharRect(const std::u16string& _text, u32 _index, misc::Rect<int>& _rect) const {
  _rect = misc::Rect<int>();
  // Uses the same font, rectangle and alignment as drawing, so the rectangle matches the screen;
  // without a font it fails and leaves an empty rectangle.
  return m_Font && graphics::CTextRender::Measuring().GetCharRect(*m_Font, _text.c_str(), GetTextRect(),
                                                     m_JustificationH | m_JustificationV,
                                                     static_cast<u32>(_text.size()), _index, _rect);
}

bool CEditWidget::CaretCharRect(misc::Rect<int>& _rect, bool& _atLineFeed) const {
  _atLineFeed = false;
  if (m_Text.empty()) {
    // An empty box puts the caret where a first character would go.
    const bool found = CharRect(u" ", 0, _rect);
    VQ_ASSERT_TEXT(found, "r");
    return found;
  }
  // The caret is normally measured on the character before it and stands at its right edge; at
  // index 0 the first character is used, with the caret at its left edge.
  u32 reference = m_Caret > 0 ? m_Caret - 1 : 0;
  if (m_Text[reference] == u'\n') {
    // After a line feed the caret starts the next line: it is measured on the character it
    // stands before, and at the end on a line feed added to a copy of the text.
    _atLineFeed = true;
    reference = m_Caret;
    if (reference == m_Text.size()) return CharRect(m_Text + u'\n', reference, _rect);
  }
  return CharRect(m_Text, reference, _rect);
}

bool CEditWidget::ScrollToCaret(const misc::Rect<int>& _caretRect) {
  const misc::Rect<int> area = GetTextRect();
  bool moved = false;
  // For each axis: a caret at 0 scrolls home, a rectangle starting before the area scrolls back by
  // the overhang, and one ending past the limit scrolls forward by the excess. Example: x 190,
  // width 2, area 180 wide scrolls by 12.
  const auto follow = [&](const CScrollWidgetPtrT& _bar, int _start, int _size, int _limit) {
    if (!_bar) return;
    const float before = _bar->GetValue();
    if (m_Caret == 0)
      _bar->SetValue(0.0f);
    else if (_start < 0)
      _bar->SetValue(before + static_cast<float>(_start));
    else if (_start + _size > _limit)
      _bar->SetValue(before + static_cast<float>(_start + _size - _limit));
    // The value is compared after SetValue, so a bar that refuses or clamps the change does not
    // count as moved.
    moved = moved || _bar->GetValue() != before;
  };
  follow(m_HorizontalScroll, _caretRect.X, _caretRect.Width, area.Width);
  follow(m_VerticalScroll, _caretRect.Y, _caretRect.Height, area.Height);
  return moved;
}

void CEditWidget::SetCaretPos(u32 _index, bool _scroll) {
  // An index past the end is clamped to the text length.
  m_Caret = std::min(_index, static_cast<u32>(m_Text.size()));
  if (!m_Font) {
    // Without a font the caret image sits at the widget's corner.
    m_CaretImage->SetOffset(0.0f, 0.0f);
    return;
  }
  misc::Rect<int> rect;
  bool atLineFeed = false;
  CaretCharRect(rect, atLineFeed);
  // Measured again only when the text moved under the caret.
  if (_scroll && !m_Text.empty() && ScrollToCaret(rect)) CaretCharRect(rect, atLineFeed);
  int x = rect.X;
  // Example: caret 3 in "abc" is measured on 'c' and stands at its right edge; after a line feed
  // it stands at the left of the next line's first character.
  if (!m_Text.empty() && m_Caret != 0 && !atLineFeed) x += rect.Width;
  const int y = rect.Y + rect.Height / 2;
  const misc::Vector<float>& image = m_CaretImage->GetSize();
  // The image is centred on the caret point, which lies on the character's edge and halfway down
  // its line.
  m_CaretImage->SetOffset(static_cast<float>(x) - image.x / 2, static_cast<float>(y) - image.y / 2);
}

u32 CEditWidget::CharIndexAt(const misc::Vector<int>& _pos) const {
  if (!m_Font) return 0;
  const Insets<float>& insets = GetInsets();
  // From widget to text coordinates: the insets are taken off and the scroll values added.
  const s32 x = _pos.x - static_cast<s32>(insets.Left) + static_cast<s32>(ScrollValue(m_HorizontalScroll));
  const s32 y = _pos.y - static_cast<s32>(insets.Top) + static_cast<s32>(ScrollValue(m_VerticalScroll));
  s32 index = -1;
  bool leftHalf = false;
  bool upperHalf = false;
  [[maybe_unused]] const bool walked = graphics::CTextRender::Measuring().HitTest(*m_Font, m_Text.c_str(), GetTextRect(),
                                                    m_JustificationH | m_JustificationV,
                                                    static_cast<u32>(m_Text.size()), x, y, false, index, leftHalf,
                                                    upperHalf);
  VQ_ASSERT_TEXT(walked, "r");
  // When the hit test reports no character, the caret goes to the start.
  if (index < 0) return 0;
  const u32 caret = static_cast<u32>(index);
  // The left half of a character puts the caret before it, the right half after it. Example: the
  // right half of index 2 gives caret 3.
  if (leftHalf) return caret;
  // Right of a line's end the line feed is hit: the caret goes before it, not to the next line.
  return m_Multiline && m_Text[caret] == u'\n' ? caret : caret + 1;
}

void CEditWidget::UpdateScrollBars() {
  // Every refresh also tells the parent "text_changed", whether or not there are bars.
  OnTextChanged();
  if (!m_HorizontalScroll && !m_VerticalScroll) return;
  const misc::Rect<int> area = GetTextRect();
  s32 width = 0;
  s32 height = 0;
  if (m_Font)
    graphics::CTextRender::Measuring().GetTextSize(*m_Font, m_Text.c_str(), area, m_JustificationH | m_JustificationV,
                                      static_cast<u32>(m_Text.size()), width, height);
  // The value is read first and set again after the range and page change, so the bar tries to
  // keep its position.
  const auto update = [](const CScrollWidgetPtrT& _bar, s32 _content, int _page) {
    if (!_bar) return;
    const float value = _bar->GetValue();
    _bar->SetMaxValue(static_cast<float>(_content));
    _bar->SetPageSize(static_cast<float>(_page));
    _bar->SetValue(value);
  };
  update(m_HorizontalScroll, width, area.Width);
  update(m_VerticalScroll, height, area.Height);
}

void CEditWidget::PlaceCaretAt(const misc::Vector<int>& _pos, bool _extend) {
  // With no selection both ends first move to the caret, so a Shift-click grows the selection from
  // where the caret stood.
  if (m_SelectionStart == m_SelectionEnd) m_SelectionStart = m_SelectionEnd = m_Caret;
  const bool caretWasAtStart = m_Caret == m_SelectionStart;
  SetCaretPos(CharIndexAt(_pos), true);
  // A drag counts as Shift held, so each move extends the selection from its fixed end.
  ApplySelectionRule(caretWasAtStart, _extend ? ShiftPressed : 0);
}

void CEditWidget::ApplySelectionRule(bool _caretWasAtStart, int _modifiers) {
  const int caret = static_cast<int>(m_Caret);
  // Without Shift the selection collapses onto the caret; with Shift the end the caret left stays
  // fixed. Example: selection 2..5, caret at 5, Shift-click at 1 gives 1..2.
  if (!(_modifiers & ShiftPressed))
    SelectText(caret, caret);
  else if (_caretWasAtStart)
    SelectText(caret, static_cast<int>(m_SelectionEnd));
  else
    SelectText(static_cast<int>(m_SelectionStart), caret);
}

bool CEditWidget::OnMouseDown(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast) {
  // When the base class handles the press, the box does nothing more.
  if (CWidget::OnMouseDown(_pos, _button, _modifiers, _broadcast)) return true;
  // The focus is requested from the parent rather than set here.
  if (!IsFocused())
    if (CBaseWidget* parent = GetParentWidget()) parent->SetChildFocused(this);
  // Until a release or a loss of focus, moves extend the selection.
  m_Selecting = true;
  PlaceCaretAt(_pos, (_modifiers & ShiftPressed) != 0);
  return true;
}

bool CEditWidget::OnMouseMove(const misc::Vector<int>& _pos, int _modifiers, bool _broadcast) {
  if (CWidget::OnMouseMove(_pos, _modifiers, _broadcast)) return true;
  // Broadcast moves from outside leave the cursor alone; since CCursor resets to the pointer on
  // every move, the text cursor is set again on each move over the box.
  if (!_broadcast) CCursor::Instance()->SetCursor(CCursor::CursorText);
  if (m_Selecting) PlaceCaretAt(_pos, true);
  return false;
}

bool CEditWidget::OnMouseUp(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast) {
  if (CWidget::OnMouseUp(_pos, _button, _modifiers, _broadcast)) return true;
  // Thanks to the release broadcast, a release anywhere ends the drag; returning false lets others
  // see it too.
  m_Selecting = false;
  return false;
}

void CEditWidget::SetFocused(bool _focused) {
  CWidget::SetFocused(_focused);
  if (_focused) {
    m_CaretImage->RemFlags(FlagHidden);
  } else {
    m_CaretImage->AddFlags(FlagHidden);
    m_Selecting = false;
    // Collapsing onto the caret keeps the caret where it was.
    SelectText(static_cast<int>(m_Caret), static_cast<int>(m_Caret));
  }
  RaiseEvent(_focused ? "got_focus" : "lost_focus");
}

void CEditWidget::OnChildAction(const char* _event, CWidget* _child) {
  CWidget::OnChildAction(_event, _child);
  const bool fromBar = _child && (_child == m_HorizontalScroll.get() || _child == m_VerticalScroll.get());
  // Scrolling moves the text, not the caret index, so only the image is placed again, without
  // scrolling back to the caret.
  if (fromBar && _event && std::strcmp(_event, "value_changed") == 0) SetCaretPos(m_Caret, false);
}

CScrollWidgetPtrT CEditWidget::LoadScroll(const core::CSettingsGroup& _template, const core::CSettingsGroup& _templates,
                                          bool _vertical, u32 _anchors) const {
  const graphics::CImage none;
  // Built with empty images; its own Load fills them from the template.
  const CScrollWidgetPtrT bar(new CScrollWidget(none, none, none, none, _vertical, IdT(), LayerTop, 0));
  bar->Load(_template, _templates);
  // Starts at the top, and its arrows step ScrollButtonStep pixels.
  bar->SetValue(0.0f);
  bar->SetButtonValue(ScrollButtonStep);
  bar->SetAnchors(_anchors);
  return bar;
}

void CEditWidget::Load(const core::CSettingsGroup& _settings, const core::CSettingsGroup& _templates) {
  CWidget::Load(_settings, _templates);
  const core::CSettingsGroup& editTemplate = FindWidgetTemplate(_settings, _templates, "edit_template");
  m_Font = core::CFontManager::Instance()->GetItem(editTemplate.GetValue("font").c_str());
  // The layout's text is where editing starts: it is not a change to undo.
  m_Text = misc::AnsiToUnicode(_settings.GetValue("text"));
  _settings.ReadUInt("max_chars", m_MaxChars);
  _settings.ReadBool("multiline", m_Multiline);
  // Several lines start at the top; a single line is centred vertically.
  m_JustificationV = m_Multiline ? TextFlags::TextAlignTop : TextFlags::TextAlignCenterV;

  const std::string& justification = editTemplate.GetValue("justification");
  // Any other value keeps the current justification.
  if (justification == "left")
    m_JustificationH = TextFlags::TextAlignLeft;
  else if (justification == "right")
    m_JustificationH = TextFlags::TextAlignRight;
  else if (justification == "center")
    m_JustificationH = TextFlags::TextAlignCenterH;
  m_Colors[EditColorText] = editTemplate.GetColor("color_text");
  m_Colors[EditColorSelectedText] = editTemplate.GetColor("color_selected_text");
  m_Colors[EditColorSelection] = editTemplate.GetColor("color_selection");
  SetInsets(ReadInsets(editTemplate.GetNamedChild("insets"), GetInsets()));

  // Old bars go first, so a reload without the scroll keys leaves no bar behind.
  for (const CScrollWidgetPtrT& old : {m_HorizontalScroll, m_VerticalScroll})
    if (old) RemoveWidget(old.get());
  m_HorizontalScroll = nullptr;
  m_VerticalScroll = nullptr;
  TakeImages(graphics::CImage(editTemplate.GetValue("back_image").c_str()),
             graphics::CImage(editTemplate.GetValue("cursor_image").c_str()));

  if (_settings.GetBool("horz_scroll"))
    m_HorizontalScroll = LoadScroll(editTemplate.GetNamedChild("horizontal_scroll"), _templates, false,
                                    AnchorLeft | AnchorRight | AnchorBottom);
  if (_settings.GetBool("vert_scroll"))
    m_VerticalScroll = LoadScroll(editTemplate.GetNamedChild("vertical_scroll"), _templates, true,
                                  AnchorRight | AnchorTop | AnchorBottom);
  // The horizontal bar runs along the bottom, shortened by the vertical bar's width, and the
  // vertical one down the right side. Example: a 200x100 box with bars 16 thick puts the
  // horizontal bar at y 84, 184 wide, and the vertical at x 184, 84 high.
  const misc::Vector<float> size = GetSize();
  if (m_HorizontalScroll) {
    const float barHeight = m_HorizontalScroll->GetSize().y;
    m_HorizontalScroll->SetOffset(0.0f, size.y - barHeight);
    m_HorizontalScroll->SetSize(size.x - ScrollWidth(m_VerticalScroll), barHeight);
    AddWidget(m_HorizontalScroll);
  }
  if (m_VerticalScroll) {
    const float barWidth = m_VerticalScroll->GetSize().x;
    m_VerticalScroll->SetOffset(size.x - barWidth, 0.0f);
    m_VerticalScroll->SetSize(barWidth, size.y - ScrollHeight(m_HorizontalScroll));
    AddWidget(m_VerticalScroll);
  }
  // The caret goes to the start of the loaded text and stays hidden until the box has the focus.
  SetCaretPos(0, true);
  m_CaretImage->AddFlags(FlagHidden);
}

void CEditWidget::DoDraw(graphics::CRenderer* _renderer) const {
  // Without a font even the children, background included, are skipped.
  if (!m_Font || !_renderer) return;
  const misc::Vector<float>& size = GetSize();
  // Children are clipped to the box; the text is clipped to the area inside the insets and beside
  // the bars.
  _renderer->SetClipPoly(misc::Poly4FromRect(misc::Rect<float>(0.0f, 0.0f, size.x, size.y)));
  CWidget::DoDraw(_renderer);
  const Insets<float>& insets = GetInsets();
  const misc::Rect<float> area(insets.Left, insets.Top,
                               size.x - insets.Left - insets.Right - ScrollWidth(m_VerticalScroll),
                               size.y - insets.Top - insets.Bottom - ScrollHeight(m_HorizontalScroll));
  _renderer->SetClipPoly(misc::Poly4FromRect(area));
  // The selection stays stored without the focus, but shows only with it.
  const bool showSelection = IsFocused() && HasSelection();
  const graphics::Color none(0u);
  // The last index passed is inclusive, so a selection of 2..5 colours characters 2 to 4; -1 marks
  // no selection.
  _renderer->RenderText(m_Font, m_Text, GetTextRect(), m_JustificationH | m_JustificationV, 0,
                        m_Colors[EditColorText], none, showSelection ? m_Colors[EditColorSelectedText] : none,
                        showSelection ? m_Colors[EditColorSelection] : none,
                        showSelection ? static_cast<s32>(m_SelectionStart) : -1,
                        showSelection ? static_cast<s32>(m_SelectionEnd) - 1 : -1);
}

}  // namespace vq::gui

// The text input box: one line or several, with a caret image, a selection made with the
// mouse or the keyboard, optional scroll bars that follow the caret, a background image, a
// character filter, the clipboard keys and a bounded undo history of its texts. Changes are
// told to the parent as "text_changed", focus as "got_focus" and "lost_focus".
#pragma once
#include <string>

#include "vq/graphics/Color.h"
#include "vq/graphics/Image.h"
#include "vq/gui/ImageWidget.h"
#include "vq/gui/LabelWidget.h"
#include "vq/gui/ScrollWidget.h"
#include "vq/misc/Rect.h"
#include "vq/misc/StateHistory.h"

namespace vq::graphics {
class CFont;
}

namespace vq::gui {

class CEditWidget : public CWidget {
 public:
  // Scripts pass any number; one outside the roles is ignored.
  enum EditColors : int { EditColorText = 0, EditColorSelectedText = 1, EditColorSelection = 2 };
  static constexpr int EditColorCount = 3;
  using JustificationH = CLabelWidget::JustificationH;
  // Changes kept for undo: the current text and this many earlier ones.
  static constexpr u32 HistoryDepth = 40;
  // The box follows moves and releases outside it while a selection is dragged.
  static constexpr u32 OwnBroadcasts = BroadcastOnMouseMove | BroadcastOnMouseUp;
  // The step of a scroll bar's arrows, in pixels.
  static constexpr float ScrollButtonStep = 20.0f;

  // The images become children; the font (null: nothing is drawn) is not owned.
  CEditWidget(const graphics::CImage& _back, const graphics::CImage& _caret, const std::u16string& _text,
              graphics::CFont* _font, const Insets<float>& _insets, const IdT& _id, u32 _layer, u32 _broadcastMask);

  // Cut to the maximum length, recorded in the history, then "text_changed".
  void SetText(const std::u16string& _text);
  const std::u16string& GetText() const { return m_Text; }
  void SetTextJustification(JustificationH _justification);
  // 0: no limit.
  void SetMaxChars(u32 _maxChars) { m_MaxChars = _maxChars; }
  u32 GetMaxChars() const { return m_MaxChars; }
  // Roles outside EditColors change nothing.
  void SetEditColors(EditColors _which, const graphics::Color& _color);
  graphics::Color GetEditColor(EditColors _which) const;
  // Both ends are held within the text and ordered; the caret goes to the end unless it
  // stands at one of them.
  void SelectText(int _first, int _last);
  u32 GetSelectionStart() const { return m_SelectionStart; }
  u32 GetSelectionEnd() const { return m_SelectionEnd; }
  // Held within the text; the caret image follows, and with _scroll the scroll bars bring it
  // into view.
  void SetCaretPos(u32 _index, bool _scroll);
  u32 GetCaretPos() const { return m_Caret; }
  // The text's rectangle in the widget: inside the insets, beside the scroll bars, moved by
  // their values.
  misc::Rect<int> GetTextRect() const;
  // The caret index for a point in widget coordinates.
  u32 CharIndexAt(const misc::Vector<int>& _pos) const;
  // "text_changed" to the parent.
  virtual void OnTextChanged();

  graphics::CFont* GetFont() const { return m_Font; }
  bool IsMultiline() const { return m_Multiline; }
  u32 GetJustificationH() const { return m_JustificationH; }
  u32 GetJustificationV() const { return m_JustificationV; }
  const CImageWidgetPtrT& GetBackImage() const { return m_BackImage; }
  const CImageWidgetPtrT& GetCaretImage() const { return m_CaretImage; }
  const CScrollWidgetPtrT& GetHorizontalScroll() const { return m_HorizontalScroll; }
  const CScrollWidgetPtrT& GetVerticalScroll() const { return m_VerticalScroll; }
  const misc::StateHistory<std::u16string>& GetHistory() const { return m_History; }

  // Shared by every edit widget. The characters typing refuses; the text is kept, not
  // copied, and must outlive the widgets (null is refused).
  static void SetSymbolsTable(const char16_t* _symbols);
  static const char16_t* GetSymbolsTable();
  // Whether the clipboard keys (and Delete's copy) reach the system clipboard.
  static void SetClipboardEnabled(bool _enabled);
  static bool IsClipboardEnabled();

  bool OnChar(char16_t _char, int _modifiers, int _keyData, bool _broadcast) override;
  bool OnKeyDown(int _key, int _modifiers, int _keyData, bool _broadcast) override;
  // Over the box the text cursor shows; while a selection is dragged the caret follows.
  bool OnMouseMove(const misc::Vector<int>& _pos, int _modifiers, bool _broadcast) override;
  // Takes the focus and places the caret; with Shift the selection grows from its fixed end.
  bool OnMouseDown(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast) override;
  bool OnMouseUp(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast) override;
  // The caret image shows only with the focus; losing it collapses the selection.
  void SetFocused(bool _focused) override;
  // A scroll bar's "value_changed" moves the caret image with the text.
  void OnChildAction(const char* _event, CWidget* _child) override;
  // Template "edit_template" (font, justification, colours, insets, images, scroll bars),
  // then "text", "max_chars", "multiline", "horz_scroll" and "vert_scroll".
  void Load(const core::CSettingsGroup& _settings, const core::CSettingsGroup& _templates) override;
  // Without a font nothing at all; else the children, then the text clipped to its area.
  void DoDraw(graphics::CRenderer* _renderer) const override;

 private:
  // New back and caret image widgets replace the old ones; the box grows to the back image
  // and the text.
  void TakeImages(const graphics::CImage& _back, const graphics::CImage& _caret);
  CScrollWidgetPtrT LoadScroll(const core::CSettingsGroup& _template, const core::CSettingsGroup& _templates,
                               bool _vertical, u32 _anchors) const;
  // The rectangle of the character the caret is measured on; false without one.
  bool CaretCharRect(misc::Rect<int>& _rect, bool& _atLineFeed) const;
  // The rectangle of one character of _text laid out as the box lays out its own.
  bool CharRect(const std::u16string& _text, u32 _index, misc::Rect<int>& _rect) const;
  // Brings the caret into view; true when a scroll bar moved.
  bool ScrollToCaret(const misc::Rect<int>& _caretRect);
  void UpdateScrollBars();
  // The selection held within the text, so no erase or copy reaches past its end.
  void ClampSelection();
  bool HasSelection() const { return m_SelectionStart < m_SelectionEnd; }
  std::u16string SelectedText() const;
  // Moves the caret to the selection start when it stands at the end, and erases the
  // selected characters.
  void EraseSelection();
  // The selection after a caret move: with Shift it grows from its fixed end.
  void ApplySelectionRule(bool _caretWasAtStart, int _modifiers);
  // The caret from a point, as a click or a drag places it.
  void PlaceCaretAt(const misc::Vector<int>& _pos, bool _extend);
  u32 VerticalTarget(bool _up) const;
  bool AcceptsChar(char16_t _char) const;
  void CopyToClipboard(const std::u16string& _text) const;
  void Paste();
  void Cut();
  bool DeleteBackward(int _modifiers);
  bool DeleteForward(int _modifiers);

  misc::StateHistory<std::u16string> m_History{HistoryDepth};
  graphics::CFont* m_Font;
  std::u16string m_Text;
  u32 m_JustificationH;
  u32 m_JustificationV;
  u32 m_MaxChars = 0;
  graphics::Color m_Colors[EditColorCount];
  CImageWidgetPtrT m_BackImage;
  CImageWidgetPtrT m_CaretImage;
  CScrollWidgetPtrT m_HorizontalScroll;
  CScrollWidgetPtrT m_VerticalScroll;
  bool m_Multiline = false;
  u32 m_Caret = 0;
  u32 m_SelectionStart = 0;
  u32 m_SelectionEnd = 0;
  bool m_Selecting = false;
};

using CEditWidgetPtrT = boost::intrusive_ptr<CEditWidget>;

}  // namespace vq::gui

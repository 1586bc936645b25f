// How the edit widget changes its text: typed characters through the character filter,
// moving and editing keys, the clipboard keys and undo over the history of texts. Character
// classes come from the fixed tables of CharClass, never from the environment's locale.
#include <algorithm>
#include <string_view>

#include "vq/core/KeyCodes.h"
#include "vq/diag/Assert.h"
#include "vq/graphics/Font.h"
#include "vq/gui/EditWidget.h"
#include "vq/misc/CharClass.h"
#include "vq/misc/Clipboard.h"

namespace vq::gui {

namespace {

// Letter keys that act with Control.
constexpr int KeySelectAll = 'A';
constexpr int KeyCopy = 'C';
constexpr int KeyPaste = 'V';
constexpr int KeyCut = 'X';
constexpr int KeyRedo = 'Y';
constexpr int KeyUndo = 'Z';

// Set once by the game; the default forbids nothing.
const char16_t* g_EditSymbols = u"";
// Read by CopyToClipboard, Paste and Cut. While it is false, Cut and Paste do nothing and every
// copy is dropped.
bool g_EditClipboardEnabled = true;

// Where Control + Backspace stops: punctuation of every script (the user's locale)...
bool EndsWordBackward(char16_t _c) { return _c == u' ' || misc::IsCharPunctuation(_c); }
// ...and Control + Delete: only the classic locale's (ASCII) punctuation.
bool EndsWordForward(char16_t _c) { return _c == u' ' || misc::IsClassicPunctuation(_c); }

}  // namespace

// The table is kept by pointer, not copied, so the string passed in must outlive its use by every
// edit widget; a null table trips the assertion and leaves the current table in place.
void CEditWidget::SetSymbolsTable(const char16_t* _symbols) {
  VQ_ASSERT_TEXT(_symbols, "_symbols");
  if (_symbols) g_EditSymbols = _symbols;
}

const char16_t* CEditWidget::GetSymbolsTable() { return g_EditSymbols; }
void CEditWidget::SetClipboardEnabled(bool _enabled) { g_EditClipboardEnabled = _enabled; }
bool CEditWidget::IsClipboardEnabled() { return g_EditClipboardEnabled; }

// A m_MaxChars of 0 means no limit. Each text is also recorded in m_History, and the edits below
// finish by calling SetText, which is how they become undo states.
void CEditWidget::SetText(const std::u16string& _text) {
  m_Text = _text;
  if (m_MaxChars != 0 && m_Text.size() > m_MaxChars) m_Text.resize(m_MaxChars);
  m_History.AddState(m_Text);
  SetCaretPos(m_Caret, true);
  UpdateScrollBars();
}

// The end is clamped first, so afterwards start <= end <= length. With length 3, start 5 and end
// 8, end becomes 3 and then start becomes 3.
void CEditWidget::ClampSelection() {
  const u32 length = static_cast<u32>(m_Text.size());
  m_SelectionEnd = std::min(m_SelectionEnd, length);
  m_SelectionStart = std::min(m_SelectionStart, m_SelectionEnd);
}

// Relies on start <= end <= size; std::u16string::substr throws std::out_of_range when start is
// past the text.
std::u16string CEditWidget::SelectedText() const {
  return m_Text.substr(m_SelectionStart, m_SelectionEnd - m_SelectionStart);
}

// When the caret sits at the selection's end it moves to the start first, because that index
// shifts once the text is erased. With "hello", selection 1..4 and caret 4, the caret goes to 1
// and the text becomes "ho". The selection indices are not reset here; callers collapse them with
// SelectText.
void CEditWidget::EraseSelection() {
  if (m_Caret == m_SelectionEnd) SetCaretPos(m_SelectionStart, true);
  m_Text.erase(m_SelectionStart, m_SelectionEnd - m_SelectionStart);
  // A caret placed past the selection may now stand past the text, where typing would insert.
  m_Caret = std::min(m_Caret, static_cast<u32>(m_Text.size()));
}

// The symbols table can forbid even a letter or digit. The glyph test applies only when a font is
// set.
bool CEditWidget::AcceptsChar(char16_t _char) const {
  if (!misc::IsCharAlphaNumeric(_char) && _char != u' ' && _char != u'\n') return false;
  if (std::u16string_view(g_EditSymbols).find(_char) != std::u16string_view::npos) return false;
  return !m_Font || m_Font->FindGlyph(_char);
}

void CEditWidget::CopyToClipboard(const std::u16string& _text) const {
  if (g_EditClipboardEnabled) misc::WriteWindowsClipboardAsText(_text);
}

// A selection is erased before the length check, so typing over a selection at full length still
// replaces it. With "abcde", a limit of 5 and "cd" selected, typing x gives "abxe".
bool CEditWidget::OnChar(char16_t _char, int, int, bool) {
  if (!AcceptsChar(_char)) return false;
  // Scripts may have left a selection past a shortened text.
  ClampSelection();
  if (HasSelection()) EraseSelection();
  if (m_MaxChars != 0 && m_Text.size() >= m_MaxChars) return false;
  const u32 caret = m_Caret;
  m_Text.insert(m_Text.begin() + caret, _char);
  // The selection collapses just after the new character before SetText records the state.
  SelectText(static_cast<int>(caret) + 1, static_cast<int>(caret) + 1);
  SetText(m_Text);
  SetCaretPos(m_Caret, true);
  return true;
}

// Aims at the middle of the neighbouring line, at the caret's horizontal centre. With pixHeight
// 20, lineGap 4 and caret.Y 48, up probes y 34 and down probes y 82. When the last character
// shares the caret's line, down goes to the end of the text.
u32 CEditWidget::VerticalTarget(bool _up) const {
  misc::Rect<int> caret;
  bool atLineFeed = false;
  CaretCharRect(caret, atLineFeed);
  const int pixHeight = m_Font ? m_Font->m_PixHeight : 0;
  const int lineGap = m_Font ? m_Font->m_LineGap : 0;
  const int x = caret.X + caret.Width / 2;
  if (_up) return CharIndexAt(misc::Vector<int>(x, caret.Y - lineGap - pixHeight / 2));
  const u32 length = static_cast<u32>(m_Text.size());
  if (length == 0) return 0;
  // On the empty line after a final line feed the caret was measured on one added to a copy.
  const bool added = m_Caret == length && m_Text.back() == u'\n';
  misc::Rect<int> last;
  // In the added case the index is the added line feed itself, so its rectangle lies on the empty
  // last line.
  CharRect(added ? m_Text + u'\n' : m_Text, added ? length : length - 1, last);
  if (last.Y == caret.Y) return length;
  return CharIndexAt(misc::Vector<int>(x, caret.Y + pixHeight + lineGap + pixHeight / 2));
}

// Returns true even when nothing is erased, so the key counts as handled.
bool CEditWidget::DeleteBackward(int _modifiers) {
  if (HasSelection()) {
    EraseSelection();
    SelectText(static_cast<int>(m_Caret), static_cast<int>(m_Caret));
    SetText(m_Text);
    return true;
  }
  if (m_Caret == 0 || m_Text.empty()) return true;
  u32 from = m_Caret - 1;
  // The walk stops on the space or punctuation mark and erases it too. With "foo bar" and the
  // caret at 7, from goes 6, 5, 4 and stops at the space at 3, leaving "foo".
  if (_modifiers & ControlPressed)
    while (from > 0 && !EndsWordBackward(m_Text[from])) --from;
  m_Text.erase(from, m_Caret - from);
  SetCaretPos(from, true);
  SetText(m_Text);
  return true;
}

// With a selection, Delete also copies it to the clipboard (when enabled) before erasing it.
// Without one, the caret keeps its index.
bool CEditWidget::DeleteForward(int _modifiers) {
  if (HasSelection()) {
    CopyToClipboard(SelectedText());
    EraseSelection();
    SelectText(static_cast<int>(m_Caret), static_cast<int>(m_Caret));
    SetText(m_Text);
    return true;
  }
  const u32 length = static_cast<u32>(m_Text.size());
  if (m_Caret >= length) return true;
  u32 to = m_Caret + 1;
  // The first character always goes, and the walk stops before the next space or punctuation mark.
  // With "foo bar" and the caret at 3, the space and "bar" are erased, leaving "foo".
  if (_modifiers & ControlPressed)
    while (to < length && !EndsWordForward(m_Text[to])) ++to;
  m_Text.erase(m_Caret, to - m_Caret);
  SetText(m_Text);
  return true;
}

// A selection is replaced whatever the limit, and SetText trims the result afterwards. Without a
// selection, a full text refuses the paste. With "abc", the caret at 1 and "XY" pasted, the text
// becomes "aXYbc" and the caret lands at 3.
void CEditWidget::Paste() {
  std::u16string pasted;
  if (!g_EditClipboardEnabled || !misc::ReadWindowsClipboardAsText(pasted)) return;
  // Pasted text is not filtered; SetText cuts it to the maximum length.
  if (HasSelection()) {
    if (m_Caret == m_SelectionEnd) SetCaretPos(m_SelectionStart, true);
    m_Text.replace(m_SelectionStart, m_SelectionEnd - m_SelectionStart, pasted);
  } else {
    if (m_MaxChars != 0 && m_Text.size() >= m_MaxChars) return;
    m_Text.insert(m_Caret, pasted);
  }
  const u32 caret = m_Caret;
  SelectText(static_cast<int>(caret), static_cast<int>(caret));
  SetText(m_Text);
  SetCaretPos(caret + static_cast<u32>(pasted.size()), true);
}

// Without a selection the whole text is copied and cleared.
void CEditWidget::Cut() {
  if (!g_EditClipboardEnabled) return;
  if (HasSelection()) {
    CopyToClipboard(SelectedText());
    EraseSelection();
    SelectText(static_cast<int>(m_Caret), static_cast<int>(m_Caret));
  } else {
    CopyToClipboard(m_Text);
    m_Text.clear();
    m_Caret = 0;
    m_SelectionStart = 0;
    m_SelectionEnd = 0;
  }
  SetText(m_Text);
}

bool CEditWidget::OnKeyDown(int _key, int _modifiers, int _keyData, bool _broadcast) {
  // Scripts may have left a selection past a shortened text.
  ClampSelection();
  // This is taken before any move and is passed to ApplySelectionRule together with the modifiers.
  const bool caretWasAtStart = m_Caret == m_SelectionStart;
  const u32 length = static_cast<u32>(m_Text.size());
  const auto moveTo = [&](u32 _index) {
    SetCaretPos(_index, true);
    ApplySelectionRule(caretWasAtStart, _modifiers);
  };
  switch (_key) {
    case core::VQ_LEFT:
    case core::VQ_RIGHT:
    case core::VQ_UP:
    case core::VQ_DOWN:
      // A collapsed selection is anchored on the caret before the move.
      if (m_SelectionStart == m_SelectionEnd) m_SelectionStart = m_SelectionEnd = m_Caret;
      if (_key == core::VQ_LEFT)
        moveTo(m_Caret > 0 ? m_Caret - 1 : 0);
      else if (_key == core::VQ_RIGHT)
        moveTo(m_Caret + 1);
      else
        moveTo(VerticalTarget(_key == core::VQ_UP));
      return true;
    // Page keys jump to the very start or end of the text, not by a page.
    case core::VQ_PGUP:
      moveTo(0);
      return true;
    case core::VQ_PGDOWN:
      moveTo(length);
      return true;
    // Home walks back to just after the previous line feed, and End walks forward to the next line
    // feed or the text's end. With "ab\ncd" and the caret at 4, Home gives 3 and End gives 5.
    case core::VQ_HOME:
      if (length > 0) {
        u32 start = m_Caret;
        while (start > 0 && m_Text[start - 1] != u'\n') --start;
        moveTo(start);
      }
      return true;
    case core::VQ_END:
      if (length > 0) {
        u32 end = m_Caret;
        while (end < length && m_Text[end] != u'\n') ++end;
        moveTo(end);
      }
      return true;
    case core::VQ_BACK:
      return DeleteBackward(_modifiers);
    case core::VQ_DELETE:
      return DeleteForward(_modifiers);
    case core::VQ_RETURN:
      // Enter goes through OnChar, so the character filter and the length limit apply to it. A
      // single-line edit instead clears its parent's focused child.
      if (m_Multiline)
        OnChar(u'\n', _modifiers, _keyData, _broadcast);
      else if (CBaseWidget* parent = GetParentWidget())
        parent->SetChildFocused(nullptr);
      return true;
    default:
      break;
  }
  // Keys that reach this point without Control are reported as unhandled.
  if (!(_modifiers & ControlPressed)) return false;
  switch (_key) {
    case KeyCopy:
      // With no selection, the whole text is copied.
      CopyToClipboard(HasSelection() ? SelectedText() : m_Text);
      return true;
    case KeyPaste:
      Paste();
      return true;
    case KeyCut:
      Cut();
      return true;
    case KeySelectAll:
      if (length > 0) {
        m_SelectionStart = 0;
        m_SelectionEnd = length;
        SetCaretPos(length, true);
      }
      return true;
    // Undo and redo go through SetText, so the length limit applies to the restored text.
    case KeyUndo:
      if (m_History.CanUndo()) SetText(m_History.Undo());
      return true;
    case KeyRedo:
      if (m_History.CanRedo()) SetText(m_History.Redo());
      return true;
    default:
      return false;
  }
}

}  // namespace vq::gui

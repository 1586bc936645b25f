// Typing into edit widgets through the SDL adapter's translator and the widget manager: the
// character filter (letters and digits of every script, the space and the line feed, less the
// forbidden symbols, with a glyph in the font, within the maximum length) whatever the
// locale; moving and editing keys; the clipboard keys on the real SDL clipboard; undo over
// 40 changes; and selections that scripts or undo leave past the end of the text.
#include <clocale>
#include <locale>

#include "EditTestSupport.h"
#include "support/RecordingRenderer.h"
#include "vq/core/WindowMessages.h"

namespace {

using namespace k47test;

// The table the game forbids in names: ASCII punctuation, the space and a few more.
const char16_t GameSymbols[] =
    u"~`!@#$%^&*()_+=-?/.,|\"':[;{]}\\<> \u0412\u00B1\u0412\u00A7\u0432\u201E\u2013";
static_assert(sizeof(GameSymbols) / sizeof(GameSymbols[0]) == 40 + 1);

TEST_F(EditTest, TypedCharactersPassTheFilterWhateverTheLocale) {
  const CEditWidgetPtrT edit = FocusedEdit("width='200'");
  ASSERT_NE(edit, nullptr);
  const struct {
    const char* typed;  // UTF-8 of one text event, or a key
    SDL_Keycode key;
    bool gameSymbols;
    std::u16string text;
  } cases[] = {
      {"a", 0, true, u"a"},
      {"7", 0, true, u"7"},
      {"\xD0\xB6", 0, true, u"\u0436"},   // Cyrillic zhe: a letter with a glyph
      {"\xD0\xB2", 0, true, u""},         // Cyrillic ve: a letter, but forbidden
      {" ", 0, true, u""},                // the space is among the game's symbols
      {" ", 0, false, u" "},
      {"!", 0, false, u""},               // punctuation never types
      {"?", 0, false, u""},
      {"\xC3\xA9", 0, false, u""},        // e acute: a letter the test font has no glyph for
      {"\xF0\x9F\x98\x80", 0, false, u""},// beyond the basic plane: two surrogates
      {nullptr, SDLK_TAB, false, u""},    // control characters of their keys: 9, 27
      {nullptr, SDLK_ESCAPE, false, u""},
  };
  for (const auto& c : cases) {
    edit->SetText(u"");
    CEditWidget::SetSymbolsTable(c.gameSymbols ? GameSymbols : u"");
    m_Window->Events.clear();
    if (c.typed)
      TypeUtf8(c.typed);
    else
      Key(c.key);
    EXPECT_EQ(edit->GetText(), c.text) << (c.typed ? c.typed : "key");
    EXPECT_EQ(m_Window->Events.size(), c.text.empty() ? 0u : 1u) << "\"text_changed\" for what types";
  }

  // A lone surrogate as a character message; Control + a letter's control character.
  edit->SetText(u"");
  Manager().ProcessMessage(nullptr, vq::core::win::WM_CHAR, 0xDC00, 1);
  Manager().ProcessMessage(nullptr, vq::core::win::WM_CHAR, 3, 1);
  EXPECT_EQ(edit->GetText(), u"");

  // Backspace types character 8 after its key: one character goes.
  edit->SetText(u"abc");
  edit->SetCaretPos(3, true);
  Key(SDLK_BACKSPACE);
  EXPECT_EQ(edit->GetText(), u"ab");

  // The classes are the same under the C locale as under a UTF-8 one.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  for (const char* locale : {"C", "C.UTF-8"}) {
    ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr) << locale;
    edit->SetText(u"");
    TypeUtf8("\xD0\xB6");
    Type(u"q!");
    EXPECT_EQ(edit->GetText(), u"\u0436q") << locale;
  }
  std::setlocale(LC_ALL, saved.c_str());
}

TEST_F(EditTest, TypingReplacesTheSelectionAndStopsAtTheMaximumLength) {
  const CEditWidgetPtrT edit = FocusedEdit("text='hello' width='200' max_chars='5'");
  ASSERT_NE(edit, nullptr);
  Type(u"x");
  EXPECT_EQ(edit->GetText(), u"hello") << "five of five";
  edit->SelectText(1, 4);
  Type(u"a");
  EXPECT_EQ(edit->GetText(), u"hao");
  EXPECT_EQ(edit->GetCaretPos(), 2u);
  EXPECT_EQ(edit->GetSelectionStart(), 2u);
  EXPECT_EQ(edit->GetSelectionEnd(), 2u);

  // Maximum lengths of 0 and of a negative number (read as unsigned) limit nothing.
  for (const char* max : {"0", "-1"}) {
    const CEditWidgetPtrT open = FocusedEdit(std::string("width='200' max_chars='") + max + "'");
    ASSERT_NE(open, nullptr);
    Type(u"abcdefghijklmnop");
    EXPECT_EQ(open->GetText(), u"abcdefghijklmnop") << max;
  }
}

TEST_F(EditTest, KeysMoveTheCaretSelectAndEdit) {
  Show("<edit_widget id='line' edit_template='plain' x='100' y='100' width='200'/>"
       "<edit_widget id='lines' edit_template='plain' x='100' y='200' multiline='true' width='200' height='60'/>",
       EditTemplates);
  const auto line = Find<CEditWidget>(m_Window, "line");
  const auto lines = Find<CEditWidget>(m_Window, "lines");
  ASSERT_TRUE(line && lines);
  const Uint16 shift = KMOD_LSHIFT;
  const Uint16 control = KMOD_LCTRL;
  const struct {
    bool multiline;
    std::u16string text;
    vq::u32 caret, start, end;
    SDL_Keycode key;
    Uint16 modifiers;
    std::u16string result;
    vq::u32 resultCaret, resultStart, resultEnd;
  } cases[] = {
      {false, u"abc", 0, 0, 0, SDLK_LEFT, 0, u"abc", 0, 0, 0},
      {false, u"abc", 3, 3, 3, SDLK_LEFT, 0, u"abc", 2, 2, 2},
      {false, u"abc", 3, 3, 3, SDLK_RIGHT, 0, u"abc", 3, 3, 3},
      {false, u"abcd", 3, 3, 3, SDLK_LEFT, shift, u"abcd", 2, 2, 3},
      {false, u"abcd", 1, 1, 3, SDLK_RIGHT, shift, u"abcd", 2, 2, 3},  // from the start: it shrinks
      {false, u"abcd", 3, 1, 3, SDLK_RIGHT, shift, u"abcd", 4, 1, 4},  // from the end: it grows
      {false, u"abcd", 1, 1, 3, SDLK_LEFT, 0, u"abcd", 0, 0, 0},
      {false, u"abcd", 2, 2, 2, SDLK_PAGEUP, 0, u"abcd", 0, 0, 0},
      {false, u"abcd", 2, 2, 2, SDLK_PAGEDOWN, shift, u"abcd", 4, 2, 4},
      {false, u"", 0, 0, 0, SDLK_END, 0, u"", 0, 0, 0},
      {true, u"\nabc", 3, 3, 3, SDLK_HOME, 0, u"\nabc", 1, 1, 1},
      {true, u"ab\ncd", 5, 5, 5, SDLK_HOME, 0, u"ab\ncd", 3, 3, 3},
      {true, u"ab\ncd", 0, 0, 0, SDLK_END, 0, u"ab\ncd", 2, 2, 2},
      {true, u"ab\ncd", 3, 3, 3, SDLK_END, shift, u"ab\ncd", 5, 3, 5},
      {true, u"ab\ncd", 5, 5, 5, SDLK_UP, 0, u"ab\ncd", 2, 2, 2},
      {true, u"ab\ncd", 1, 1, 1, SDLK_DOWN, 0, u"ab\ncd", 4, 4, 4},
      {true, u"ab\ncd", 4, 4, 4, SDLK_DOWN, 0, u"ab\ncd", 5, 5, 5},  // on the last line: the end
      {true, u"ab\n", 3, 3, 3, SDLK_DOWN, 0, u"ab\n", 3, 3, 3},
      {true, u"ab\n", 3, 3, 3, SDLK_UP, 0, u"ab\n", 0, 0, 0},
      // Backspace leaves the (empty) selection where it was.
      {false, u"hello", 5, 5, 5, SDLK_BACKSPACE, 0, u"hell", 4, 5, 5},
      {false, u"hello", 0, 0, 0, SDLK_BACKSPACE, 0, u"hello", 0, 0, 0},
      {false, u"hello", 3, 1, 3, SDLK_BACKSPACE, 0, u"hlo", 1, 1, 1},
      {false, u"ab cd", 5, 5, 5, SDLK_BACKSPACE, control, u"ab", 2, 5, 5},
      {false, u"ab\u2014cd", 5, 5, 5, SDLK_BACKSPACE, control, u"ab", 2, 5, 5},  // an em dash ends a word
      {false, u"ab cd", 0, 0, 0, SDLK_DELETE, control, u" cd", 0, 0, 0},
      {false, u"ab.cd", 0, 0, 0, SDLK_DELETE, control, u".cd", 0, 0, 0},
      {false, u"ab\u2014cd", 0, 0, 0, SDLK_DELETE, control, u"", 0, 0, 0},  // ...only backward
      {false, u"hello", 0, 0, 0, SDLK_DELETE, 0, u"ello", 0, 0, 0},
      {false, u"hello", 5, 5, 5, SDLK_DELETE, 0, u"hello", 5, 5, 5},
      {true, u"ab", 1, 1, 1, SDLK_RETURN, 0, u"a\nb", 2, 2, 2},
      {false, u"hello", 2, 2, 2, SDLK_a, control, u"hello", 5, 0, 5},
  };
  for (const auto& c : cases) {
    CEditWidget& edit = c.multiline ? *lines : *line;
    m_Window->SetChildFocused(&edit);
    edit.SetText(c.text);
    edit.SelectText(static_cast<int>(c.start), static_cast<int>(c.end));
    edit.SetCaretPos(c.caret, true);
    Key(c.key, c.modifiers);
    const std::string what = vq::misc::Utf16ToUtf8(c.text) + " key " + std::to_string(c.key);
    EXPECT_EQ(edit.GetText(), c.result) << what;
    EXPECT_EQ(edit.GetCaretPos(), c.resultCaret) << what;
    EXPECT_EQ(edit.GetSelectionStart(), c.resultStart) << what;
    EXPECT_EQ(edit.GetSelectionEnd(), c.resultEnd) << what;
  }
}

TEST_F(EditTest, ClipboardKeysUseTheSystemClipboard) {
  const CEditWidgetPtrT edit = FocusedEdit("width='200'");
  ASSERT_NE(edit, nullptr);
  const auto state = [&](const std::u16string& _text, vq::u32 _start, vq::u32 _end) {
    edit->SetText(_text);
    edit->SelectText(static_cast<int>(_start), static_cast<int>(_end));
  };
  const struct {
    std::u16string text;
    vq::u32 start, end;
    SDL_Keycode key;
    Uint16 modifiers;
    std::u16string clipboardBefore, result, clipboard;
    vq::u32 caret;
  } cases[] = {
      {u"hello", 1, 3, SDLK_c, KMOD_LCTRL, u"x", u"hello", u"el", 3},
      {u"hello", 2, 2, SDLK_c, KMOD_LCTRL, u"x", u"hello", u"hello", 2},
      {u"hello", 1, 3, SDLK_x, KMOD_LCTRL, u"x", u"hlo", u"el", 1},
      {u"hello", 2, 2, SDLK_x, KMOD_LCTRL, u"x", u"", u"hello", 0},
      {u"abc", 1, 1, SDLK_v, KMOD_LCTRL, u"XY", u"aXYbc", u"XY", 3},
      {u"abcd", 1, 3, SDLK_v, KMOD_LCTRL, u"XY", u"aXYd", u"XY", 3},
      {u"abcd", 1, 3, SDLK_DELETE, 0, u"x", u"ad", u"bc", 1},  // Delete copies a selection
      // Pasted text is not filtered: symbols, missing glyphs, a line feed in one line.
      {u"", 0, 0, SDLK_v, KMOD_LCTRL, u"a b?\nc", u"a b?\nc", u"a b?\nc", 6},
      // Beyond the basic plane: both halves of the pair go in.
      {u"ab", 1, 1, SDLK_v, KMOD_LCTRL, u"\U0001F600", u"a\U0001F600b", u"\U0001F600", 3},
  };
  CEditWidget::SetSymbolsTable(GameSymbols);
  for (const auto& c : cases) {
    SetClipboard(c.clipboardBefore);
    state(c.text, c.start, c.end);
    Key(c.key, c.modifiers);
    const std::string what = vq::misc::Utf16ToUtf8(c.text) + " key " + std::to_string(c.key);
    EXPECT_EQ(edit->GetText(), c.result) << what;
    EXPECT_EQ(Clipboard(), c.clipboard) << what;
    EXPECT_EQ(edit->GetCaretPos(), c.caret) << what;
  }

  // The last paste left a pair of surrogates the font has no glyph for: the box still draws.
  CRecordingRenderer renderer;
  edit->Draw(&renderer.Renderer());
  EXPECT_FALSE(renderer.Draws().empty());

  // Switched off: the keys leave the clipboard alone and paste nothing; Delete still erases.
  CEditWidget::SetClipboardEnabled(false);
  SetClipboard(u"keep");
  for (const SDL_Keycode key : {SDLK_c, SDLK_x, SDLK_v}) {
    state(u"hello", 1, 3);
    Key(key, KMOD_LCTRL);
    EXPECT_EQ(edit->GetText(), u"hello") << key;
  }
  Key(SDLK_DELETE);
  EXPECT_EQ(edit->GetText(), u"hlo");
  EXPECT_EQ(Clipboard(), u"keep");
}

TEST_F(EditTest, PastingRespectsTheMaximumLength) {
  const CEditWidgetPtrT edit = FocusedEdit("text='hello' width='200' max_chars='5'");
  ASSERT_NE(edit, nullptr);
  SetClipboard(u"XYZ");
  Key(SDLK_v, KMOD_LCTRL);
  EXPECT_EQ(edit->GetText(), u"hello") << "nothing selected, nothing goes in";
  edit->SelectText(1, 3);
  Key(SDLK_v, KMOD_LCTRL);
  EXPECT_EQ(edit->GetText(), u"hXYZl") << "over a selection, cut to five";

  // A megabyte of text: cut to the maximum, or taken whole without one.
  const std::u16string huge(1u << 20, u'q');
  SetClipboard(huge);
  const CEditWidgetPtrT limited = FocusedEdit("text='ab' width='200' max_chars='12'");
  ASSERT_NE(limited, nullptr);
  Key(SDLK_END);
  Key(SDLK_v, KMOD_LCTRL);
  EXPECT_EQ(limited->GetText(), u"abqqqqqqqqqq");
  EXPECT_EQ(limited->GetCaretPos(), 12u);
  const CEditWidgetPtrT open = FocusedEdit("text='ab' width='200'");
  ASSERT_NE(open, nullptr);
  Key(SDLK_v, KMOD_LCTRL);
  EXPECT_EQ(open->GetText().size(), huge.size() + 2);
  EXPECT_EQ(open->GetCaretPos(), huge.size());
}

TEST_F(EditTest, UndoAndRedoWalkTheLastFortyChanges) {
  const CEditWidgetPtrT edit = FocusedEdit("width='200'");
  ASSERT_NE(edit, nullptr);
  const auto control = [&](SDL_Keycode _key) { Key(_key, KMOD_LCTRL); };
  control(SDLK_z);
  control(SDLK_y);
  EXPECT_EQ(edit->GetText(), u"") << "an empty history changes nothing";

  Type(u"ab");
  const struct {
    const char* step;  // "z", "y" or a letter typed
    std::u16string text;
  } steps[] = {{"z", u"a"}, {"z", u"a"},  // the first change cannot be undone
               {"y", u"ab"}, {"y", u"ab"}, {"z", u"a"},
               {"c", u"ac"}, {"y", u"ac"},  // typing after an undo drops the redo
               {"z", u"a"}};
  for (const auto& s : steps) {
    const std::string step = s.step;
    if (step == "z")
      control(SDLK_z);
    else if (step == "y")
      control(SDLK_y);
    else
      Type(vq::misc::Utf8ToUtf16(step));
    EXPECT_EQ(edit->GetText(), s.text) << step;
  }

  // 45 changes keep the last 41 texts: 40 undos reach the fifth.
  edit->SetText(u"");
  const std::u16string letters = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRS";
  Type(letters);
  EXPECT_EQ(edit->GetHistory().GetStates().size(), 41u);
  Keys(SDLK_z, 40, KMOD_LCTRL);
  EXPECT_EQ(edit->GetText(), letters.substr(0, 5));
  control(SDLK_z);
  EXPECT_EQ(edit->GetText(), letters.substr(0, 5));
  Keys(SDLK_y, 40, KMOD_LCTRL);
  EXPECT_EQ(edit->GetText(), letters);
}

TEST_F(EditTest, SelectionsLeftPastTheTextAreHeldWithinIt) {
  const CEditWidgetPtrT edit = FocusedEdit("width='200'");
  ASSERT_NE(edit, nullptr);
  // Scripts' positions are held within the text and ordered.
  edit->SetText(u"hello");
  edit->SelectText(-5, 99);
  EXPECT_EQ(edit->GetSelectionStart(), 0u);
  EXPECT_EQ(edit->GetSelectionEnd(), 5u);
  edit->SelectText(4, 1);
  EXPECT_EQ(edit->GetSelectionStart(), 1u);
  EXPECT_EQ(edit->GetSelectionEnd(), 4u);
  edit->SetCaretPos(99, true);
  EXPECT_EQ(edit->GetCaretPos(), 5u);

  // A selection that a shorter SetText leaves behind, then each erasing, copying or
  // replacing key.
  const struct {
    SDL_Keycode key;
    Uint16 modifiers;
    const char* typed;
    std::u16string text, clipboard;
  } cases[] = {
      {SDLK_BACKSPACE, 0, nullptr, u"h", u"Z"}, {SDLK_DELETE, 0, nullptr, u"hi", u"Z"},
      {0, 0, "x", u"hix", u"Z"},                {SDLK_c, KMOD_LCTRL, nullptr, u"hi", u"hi"},
      {SDLK_x, KMOD_LCTRL, nullptr, u"", u"hi"}, {SDLK_v, KMOD_LCTRL, nullptr, u"hiZ", u"Z"},
  };
  for (const auto& c : cases) {
    SetClipboard(u"Z");
    edit->SetText(u"hello world");
    edit->SelectText(6, 11);
    edit->SetText(u"hi");
    ASSERT_EQ(edit->GetSelectionEnd(), 11u) << "the selection is kept as it was";
    if (c.typed)
      TypeUtf8(c.typed);
    else
      Key(c.key, c.modifiers);
    EXPECT_EQ(edit->GetText(), c.text) << (c.typed ? c.typed : std::to_string(c.key));
    EXPECT_EQ(Clipboard(), c.clipboard);
  }

  // A caret placed after the selection stands past the shortened text once it is erased:
  // typing goes in at the end.
  edit->SetText(u"abcdef");
  edit->SelectText(1, 3);
  edit->SetCaretPos(6, true);
  TypeUtf8("x");
  EXPECT_EQ(edit->GetText(), u"adefx");
  EXPECT_EQ(edit->GetCaretPos(), 5u);

  // Undo shortens the text under a selection of all of it.
  edit->SetText(u"");
  Type(u"abcdef");
  Key(SDLK_a, KMOD_LCTRL);
  Key(SDLK_z, KMOD_LCTRL);
  EXPECT_EQ(edit->GetText(), u"abcde");
  Key(SDLK_BACKSPACE);
  EXPECT_EQ(edit->GetText(), u"");
}

}  // namespace

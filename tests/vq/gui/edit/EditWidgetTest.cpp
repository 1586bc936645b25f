// Edit widgets loaded from templates: their looks, parts and size; where the caret image
// stands; clicks, Shift-clicks and drags through the widget manager (also outside the box);
// focus; scroll bars following the caret; the text cursor; what is drawn; and boxes without
// font, template or scroll images.
#include <algorithm>

#include "EditTestSupport.h"
#include "support/RecordingRenderer.h"
#include "vq/graphics/TextFlags.h"
#include "vq/gui/Cursor.h"

namespace {

using namespace k47test;
using vq::graphics::Color;
using vq::graphics::TextFlags;
using vq::gui::CCursor;

TEST_F(EditTest, ALoadedBoxTakesItsLooksFromTheTemplateAndItsTextFromTheLayout) {
  const CEditWidgetPtrT edit = ShowEdit(
      "text='Hello' max_chars='12' multiline='true' horz_scroll='true' vert_scroll='true' width='150' height='60'",
      "box");
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->GetFont(), EditMonoFont());
  EXPECT_EQ(edit->GetText(), u"Hello");
  EXPECT_EQ(edit->GetMaxChars(), 12u);
  EXPECT_TRUE(edit->IsMultiline());
  EXPECT_EQ(edit->GetJustificationH(), TextFlags::TextAlignRight);
  EXPECT_EQ(edit->GetJustificationV(), TextFlags::TextAlignTop) << "a multi-line box starts at the top";
  EXPECT_EQ(edit->GetEditColor(CEditWidget::EditColorText), Color(230, 230, 230));
  EXPECT_EQ(edit->GetEditColor(CEditWidget::EditColorSelectedText), Color(20, 20, 20));
  EXPECT_EQ(edit->GetEditColor(CEditWidget::EditColorSelection), Color(120, 160, 220));
  EXPECT_EQ(edit->GetInsets().Left, 4.0f);
  EXPECT_EQ(edit->GetInsets().Bottom, 3.0f);
  EXPECT_EQ(edit->GetHistory().GetCurrent(), 0u) << "the layout's text is not a change";
  EXPECT_EQ(edit->GetSize(), Vector<float>(150, 60));

  const auto& back = edit->GetBackImage();
  EXPECT_EQ(back->GetSize(), Vector<float>(150, 60));
  EXPECT_EQ(back->GetImage().GetFlags(), vq::graphics::CImage::FlagBoxImage | vq::graphics::CImage::FlagIntDest);
  EXPECT_EQ(back->GetAnchors(), 15u);
  EXPECT_TRUE(edit->GetCaretImage()->GetFlags() & CBaseWidget::FlagHidden) << "hidden until focused";

  const auto& horizontal = edit->GetHorizontalScroll();
  const auto& vertical = edit->GetVerticalScroll();
  ASSERT_NE(horizontal, nullptr);
  ASSERT_NE(vertical, nullptr);
  EXPECT_FALSE(horizontal->IsVertical());
  EXPECT_TRUE(vertical->IsVertical());
  EXPECT_EQ(horizontal->GetSize(), Vector<float>(138, 12));
  EXPECT_EQ(horizontal->GetOffset(), Vector<float>(0, 48));
  EXPECT_EQ(vertical->GetSize(), Vector<float>(12, 48));
  EXPECT_EQ(vertical->GetOffset(), Vector<float>(138, 0));
  EXPECT_EQ(horizontal->GetAnchors(), 11u);
  EXPECT_EQ(vertical->GetAnchors(), 14u);
  EXPECT_EQ(horizontal->GetButtonValue(), 20.0f);
  EXPECT_EQ(edit->GetTextRect(), vq::misc::Rect<int>(4, 2, 150 - 4 - 6 - 12, 60 - 2 - 3 - 12));
  // Right-aligned "Hello" (50 wide) in a text area 128 wide: the caret before it, at x 82.
  EXPECT_EQ(edit->GetCaretImage()->GetOffset(), Vector<float>(82 - 1, 2 + 10 - 10));

  // A box grows to its text and font; the anchored background and bars follow a resize.
  const CEditWidgetPtrT grown = ShowEdit("text='abcdefghij'");
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(grown->GetSize(), Vector<float>(100, 24)) << "ten characters of 10, over a 60x24 background";
  edit->SetSize(200, 80);
  EXPECT_EQ(edit->GetBackImage()->GetSize(), Vector<float>(200, 80));
  EXPECT_EQ(horizontal->GetOffset(), Vector<float>(0, 68));
  EXPECT_EQ(horizontal->GetSize().x, 188.0f);
  EXPECT_EQ(vertical->GetOffset().x, 188.0f);
}

TEST_F(EditTest, TheCaretImageStandsBehindTheCharacterBeforeTheCaret) {
  // The caret image is 2x20: its offset is the caret point less (1, 10).
  const struct {
    const char* templ;
    const char* attributes;
    std::u16string text;
    vq::u32 caret;
    Vector<float> offset;
    vq::u32 stored;
  } cases[] = {
      // Single line, centred vertically in 24: the line starts at y 2.
      {"plain", "", u"abc", 0, {-1, 2}, 0},
      {"plain", "", u"abc", 2, {19, 2}, 2},
      {"plain", "", u"abc", 3, {29, 2}, 3},
      {"plain", "", u"abc", 99, {29, 2}, 3},
      // Empty and centred: where a centred first character would start ((60 - 10) / 2).
      {"centred", "", u"", 0, {24, 2}, 0},
      // Several lines from the top: after a trailing line feed, at the start of the empty line.
      {"plain", "multiline='true' height='60'", u"ab\n", 3, {-1, 20}, 3},
      {"plain", "multiline='true' height='60'", u"ab\ncd", 3, {-1, 20}, 3},
      {"plain", "multiline='true' height='60'", u"ab\ncd", 5, {19, 20}, 5},
      {"plain", "multiline='true' height='60'", u"\n\nx", 1, {-1, 20}, 1},
  };
  for (const auto& c : cases) {
    const CEditWidgetPtrT edit = ShowEdit(c.attributes, c.templ);
    ASSERT_NE(edit, nullptr);
    edit->SetText(c.text);
    edit->SetCaretPos(c.caret, true);
    EXPECT_EQ(edit->GetCaretPos(), c.stored);
    EXPECT_EQ(edit->GetCaretImage()->GetOffset(), c.offset) << c.templ << " caret " << c.caret;
    EXPECT_EQ(edit->GetText(), c.text) << "measuring never changes the text";
  }
}

TEST_F(EditTest, AClickPutsTheCaretByCharacterHalvesAndLineEnds) {
  const CEditWidgetPtrT edit = ShowEdit("text='ab' multiline='true' width='200' height='60'");
  ASSERT_NE(edit, nullptr);
  edit->SetText(u"ab\ncd");
  m_Window->Events.clear();
  // Points inside the box at (100, 100); lines are 20 high, characters 10 wide.
  const struct {
    int x, y;
    vq::u32 caret;
  } cases[] = {
      {13, 5, 1},   // left half of 'b'
      {17, 5, 2},   // right half of 'b'
      {150, 5, 2},  // right of the first line: before its line feed
      {3, 25, 3},   // left half of 'c', first on the second line
      {150, 25, 5}, // right of the last line: the end
      {5, 50, 0},   // below the last line
  };
  for (const auto& c : cases) {
    ClickAt(100 + c.x, 100 + c.y);
    EXPECT_EQ(edit->GetCaretPos(), c.caret) << c.x << "," << c.y;
    EXPECT_EQ(edit->GetSelectionStart(), c.caret);
    EXPECT_EQ(edit->GetSelectionEnd(), c.caret);
  }
  EXPECT_TRUE(edit->IsFocused());
  EXPECT_EQ(m_Window->Events.front(), "edit got_focus");
  EXPECT_EQ(std::count(m_Window->Events.begin(), m_Window->Events.end(), "edit got_focus"), 1);
}

TEST_F(EditTest, ShiftClicksAndDragsExtendTheSelectionFromItsFixedEnd) {
  const CEditWidgetPtrT edit = ShowEdit("text='abcdefgh' width='200'");
  ASSERT_NE(edit, nullptr);
  // Character k spans x 100 + 10k .. 110 + 10k; y 112 is on the line.
  const auto left = [](int _k) { return 102 + 10 * _k; };
  ClickAt(left(2), 112);
  const struct {
    const char* step;
    int x;
    vq::u32 caret, start, end;
  } cases[] = {
      {"shift-click", left(5), 5, 2, 5},
      {"shift-click", left(1), 1, 1, 2},  // the other side of the fixed end
      {"press", left(3), 3, 3, 3},
      {"move", left(6), 6, 3, 6},
      {"move", 500, 8, 3, 8},  // outside the box, to the right: a broadcast move
      {"move", 50, 0, 0, 3},   // outside, to the left
      {"release", 50, 0, 0, 3},
      {"move", left(6), 0, 0, 3},  // no button: nothing follows
  };
  for (const auto& c : cases) {
    const std::string step = c.step;
    if (step == "shift-click") {
      HoldShift(true);
      ClickAt(c.x, 112);
      HoldShift(false);
    } else if (step == "press") {
      MoveTo(c.x, 112);
      Button(true, c.x, 112);
    } else if (step == "move") {
      MoveTo(c.x, 112);
    } else {
      Button(false, c.x, 112);
    }
    EXPECT_EQ(edit->GetCaretPos(), c.caret) << step << " " << c.x;
    EXPECT_EQ(edit->GetSelectionStart(), c.start) << step << " " << c.x;
    EXPECT_EQ(edit->GetSelectionEnd(), c.end) << step << " " << c.x;
  }
}

TEST_F(EditTest, LosingTheFocusCollapsesTheSelectionAndTellsTheParent) {
  Show("<edit_widget id='one' edit_template='plain' x='100' y='100' text='abcdef' width='100'/>"
       "<edit_widget id='two' edit_template='plain' x='100' y='200' text='xyz'/>",
       EditTemplates);
  const auto one = Find<CEditWidget>(m_Window, "one");
  const auto two = Find<CEditWidget>(m_Window, "two");
  ASSERT_TRUE(one && two);
  ClickAt(112, 110);
  HoldShift(true);
  ClickAt(148, 110);
  HoldShift(false);
  EXPECT_EQ(one->GetSelectionEnd(), 5u);
  EXPECT_FALSE(one->GetCaretImage()->GetFlags() & CBaseWidget::FlagHidden);

  m_Window->Events.clear();
  ClickAt(105, 210);
  EXPECT_EQ(m_Window->Events, (std::vector<std::string>{"one lost_focus", "two got_focus"}));
  EXPECT_EQ(one->GetCaretPos(), 5u);
  EXPECT_EQ(one->GetSelectionStart(), 5u) << "collapsed to the caret";
  EXPECT_EQ(one->GetSelectionEnd(), 5u);
  EXPECT_TRUE(one->GetCaretImage()->GetFlags() & CBaseWidget::FlagHidden);
  EXPECT_FALSE(two->GetCaretImage()->GetFlags() & CBaseWidget::FlagHidden);

  // Return in a single-line box gives the focus up.
  m_Window->Events.clear();
  Key(SDLK_RETURN);
  EXPECT_EQ(m_Window->Events, (std::vector<std::string>{"two lost_focus"}));
  EXPECT_EQ(m_Window->GetFocusedWidget(), nullptr);
  EXPECT_EQ(two->GetText(), u"xyz") << "the character message of Return types nothing";
}

TEST_F(EditTest, ScrollBarsFollowTheCaretByTheOverflowInPixels) {
  // Text areas: 100 wide beside no vertical bar (the horizontal one is 12 high), and for the
  // multi-line box 40 high beside a vertical bar.
  const CEditWidgetPtrT edit = FocusedEdit("horz_scroll='true' width='100' height='40'");
  ASSERT_NE(edit, nullptr);
  const auto& bar = edit->GetHorizontalScroll();
  ASSERT_NE(bar, nullptr);
  Type(u"abcdefghijklmno");
  EXPECT_EQ(bar->GetMaxValue(), 150.0f);
  EXPECT_EQ(bar->GetPageSize(), 100.0f);
  const struct {
    SDL_Keycode key;
    int times;
    vq::u32 caret;
    float value, caretX;
  } cases[] = {
      {SDLK_END, 1, 15, 50, 100}, {SDLK_HOME, 1, 0, 0, 0},   {SDLK_RIGHT, 11, 11, 10, 100},
      {SDLK_LEFT, 5, 6, 10, 50},  {SDLK_LEFT, 5, 1, 0, 10},  {SDLK_END, 1, 15, 50, 100},
  };
  for (const auto& c : cases) {
    Keys(c.key, c.times);
    EXPECT_EQ(edit->GetCaretPos(), c.caret);
    EXPECT_EQ(bar->GetValue(), c.value) << "caret " << c.caret;
    EXPECT_EQ(edit->GetCaretImage()->GetOffset().x, c.caretX - 1) << "caret " << c.caret;
  }
  // Scrolling the bar by hand carries the caret image with the text.
  bar->SetValue(20);
  EXPECT_EQ(edit->GetCaretImage()->GetOffset().x, 150 - 20 - 1);
  EXPECT_EQ(edit->GetCaretPos(), 15u);

  const CEditWidgetPtrT lines = FocusedEdit("multiline='true' vert_scroll='true' width='100' height='40'");
  ASSERT_NE(lines, nullptr);
  const auto& vertical = lines->GetVerticalScroll();
  ASSERT_NE(vertical, nullptr);
  Type(u"a");
  Key(SDLK_RETURN);
  Type(u"b");
  Key(SDLK_RETURN);
  Type(u"c");
  EXPECT_EQ(lines->GetText(), u"a\nb\nc");
  EXPECT_EQ(vertical->GetValue(), 20.0f) << "the third line ends 20 below the area";
  EXPECT_EQ(lines->GetCaretImage()->GetOffset().y, 40 - 20);
  Key(SDLK_PAGEUP);
  EXPECT_EQ(vertical->GetValue(), 0.0f);
}

TEST_F(EditTest, ThePointerShowsTheTextCursorOverTheBox) {
  const CEditWidgetPtrT edit = ShowEdit("text='abc'");
  ASSERT_NE(edit, nullptr);
  CCursor& cursor = *CCursor::Instance();
  const struct {
    int x, y;
    int type;
  } cases[] = {{110, 110, CCursor::CursorText}, {10, 10, CCursor::CursorPointer}, {159, 123, CCursor::CursorText},
               {161, 110, CCursor::CursorPointer}};
  for (const auto& c : cases) {
    MoveTo(c.x, c.y);
    EXPECT_EQ(cursor.GetCursor(), c.type) << c.x << "," << c.y;
  }
}

// The vertices of one colour in logical pixels: their bounds and count.
struct ColorRun {
  vq::misc::Rect<float> bounds;
  std::size_t vertices = 0;
};
ColorRun VerticesOf(const std::vector<vq::graphics::ScreenVertex>& _vertices, vq::u32 _argb) {
  RecordedDraw picked{};
  for (const auto& v : _vertices)
    if (v.diffuse == _argb) picked.Vertices.push_back(v);
  return ColorRun{DrawBounds(picked), picked.Vertices.size()};
}

TEST_F(EditTest, TheSelectionIsDrawnBehindItsTextOnlyWhileFocusedAndTheTextIsClipped) {
  CRecordingRenderer renderer;
  // Right-aligned in a text area from x 4, 90 wide, lines from y 4 (centred in 25).
  const CEditWidgetPtrT edit = FocusedEdit("text='abcde' width='100' height='30'", "box");
  ASSERT_NE(edit, nullptr);
  edit->SelectText(1, 3);
  const vq::u32 selection = Color(120, 160, 220).ToARGB();
  const vq::u32 selectedText = Color(20, 20, 20).ToARGB();
  const vq::u32 text = Color(230, 230, 230).ToARGB();

  edit->Draw(&renderer.Renderer());
  std::vector<vq::graphics::ScreenVertex> drawn = renderer.Vertices();
  const ColorRun fill = VerticesOf(drawn, selection);
  EXPECT_EQ(fill.bounds, vq::misc::Rect<float>(100 + 4 + 40 + 10, 104, 20, 20)) << "'b' and 'c'";
  EXPECT_EQ(VerticesOf(drawn, selectedText).vertices, 2u * 6);
  EXPECT_EQ(VerticesOf(drawn, text).vertices, 3u * 6);

  renderer.ClearDraws();
  m_Window->SetChildFocused(nullptr);
  edit->SelectText(1, 3);  // stored, not shown
  edit->Draw(&renderer.Renderer());
  drawn = renderer.Vertices();
  EXPECT_EQ(VerticesOf(drawn, selection).vertices, 0u);
  EXPECT_EQ(VerticesOf(drawn, text).vertices, 5u * 6);

  // A text wider than its area is cut at the area's right edge (x 94 in the box).
  renderer.ClearDraws();
  edit->SetText(u"abcdefghijklmnop");
  edit->Draw(&renderer.Renderer());
  const ColorRun cut = VerticesOf(renderer.Vertices(), text);
  EXPECT_EQ(cut.bounds.X, 104.0f);
  EXPECT_EQ(cut.bounds.X + cut.bounds.Width, 194.0f);
}

TEST_F(EditTest, BoxesWithoutFontTemplateOrScrollImagesStillEdit) {
  CRecordingRenderer renderer;
  // No template: no font, no images, no size; nothing is drawn, the caret stays at (0, 0).
  const CEditWidgetPtrT bare = ShowEdit("text='abc' horz_scroll='true'", "none");
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->GetFont(), nullptr);
  EXPECT_EQ(bare->GetSize().y, 0.0f);
  m_Window->SetChildFocused(bare.get());
  Type(u"d!");
  Key(SDLK_PAGEDOWN);
  Key(SDLK_BACKSPACE);
  EXPECT_EQ(bare->GetText(), u"dab") << "without a font every letter has a place";
  EXPECT_EQ(bare->GetCaretImage()->GetOffset(), Vector<float>(0, 0));
  bare->SetSize(100, 30);
  bare->Draw(&renderer.Renderer());
  EXPECT_TRUE(renderer.Draws().empty());
  ClickAt(150, 110);
  EXPECT_EQ(bare->GetCaretPos(), 0u);

  // A template without a font: not even the background is drawn.
  const CEditWidgetPtrT unfonted = ShowEdit("text='abc'", "unfonted");
  ASSERT_NE(unfonted, nullptr);
  EXPECT_EQ(unfonted->GetSize(), Vector<float>(60, 24));
  unfonted->Draw(&renderer.Renderer());
  EXPECT_TRUE(renderer.Draws().empty());

  // Scroll templates that name no image: bars of no breadth, the box edits and scrolls.
  const CEditWidgetPtrT bars = FocusedEdit("horz_scroll='true' vert_scroll='true' width='50'", "bare_bars");
  ASSERT_NE(bars, nullptr);
  ASSERT_NE(bars->GetHorizontalScroll(), nullptr);
  Type(u"abcdefghij");
  EXPECT_EQ(bars->GetText(), u"abcdefghij");
  EXPECT_EQ(bars->GetCaretPos(), 10u);
  bars->Draw(&renderer.Renderer());

  // The factory's edit: nothing loaded yet.
  const vq::gui::WidgetPtrT made(
      vq::gui::g_WidgetFactory::Instance().CreateObject(vq::String<char, 88>("edit_widget")));
  const auto* edit = dynamic_cast<CEditWidget*>(made.get());
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->GetFont(), nullptr);
  EXPECT_EQ(edit->GetText(), u"");
  EXPECT_EQ(edit->GetBroadcastMask(), CEditWidget::OwnBroadcasts);
}

}  // namespace

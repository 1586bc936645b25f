// Lists: lines loaded from the settings, the scroll bar shown only while the lines do not fit
// and counted in lines, scrolling by whole lines, hover and selection colours, selection by
// click with its sound and "line_selected", the selection following removed lines, the
// selection strip under the clip, and lists without font, bar or line height.
#include <cmath>
#include <functional>
#include <limits>

#include "ControlTestSupport.h"
#include "support/RecordingRenderer.h"
#include "vq/graphics/FontTestFonts.h"
#include "vq/gui/ListWidget.h"

namespace {

using namespace k47test;
using vq::gui::CListWidget;
using vq::gui::CListWidgetPtrT;
using vq::graphics::Color;

// Loads CListWidget from XML that ShowList builds out of Strings, using the menu or flat template,
// at (100, 100) in the test window. It then reads back line labels, scroll bar state, colours,
// window events and played sounds. Fill, LineTops and LineColors rework or read the lines of an
// already shown list, so one list can run through several cases. The textures declared first are
// the ones the templates name by id. Most expected pixel values come from a 15-pixel sans12 line,
// insets of 4 above and below and 6 at each side, and a 12-pixel bar on a 120-wide background.
const CTextureDeclaration g_Back(SolidTexture("list_back", 120, 60, 0xFF181820u));
const CTextureDeclaration g_Track(SolidTexture("list_track", 12, 20, 0xFF303040u));
const CTextureDeclaration g_Thumb(BandsTexture("list_thumb", 12, 12, {0xFF6060A0u, 0xFF8080C0u, 0xFF404080u, 0xFF808080u}));
const CTextureDeclaration g_Arrow(BandsTexture("list_arrow", 12, 12, {0xFFA06060u, 0xFFC08080u, 0xFF804040u, 0xFF808080u}));

const Color Normal(200, 200, 200);
const Color Selected(255, 255, 0);
const Color Over(0, 255, 255);
// Packed vertex colour the strip test filters the recorded vertices by, to pick the selection
// strip out from the background, bar and text.
const vq::u32 Strip = 0xFF282878u;

// sans12 lines are 15 high: with insets of 4 above and below, 83 shows five lines.
const char* const Templates =
    "<scroll_template id='bar' back_image='list_track' thumb_image='list_thumb' top_image='list_arrow' "
    "  bottom_image='list_arrow'/>"
    "<list_template id='menu' font='sans12' sound_on_select='select' background='list_back' scroll_template='bar' "
    "  color_text_normal='#255 200 200 200' color_text_selected='#255 255 255 0' "
    "  color_text_over='#255 0 255 255' color_selection='#255 40 40 120' justification='left top'>"
    "  <named_object name='insets'><insets left='6' top='4' right='6' bottom='4'/></named_object>"
    "  <named_object name='label_insets'><label_insets left='2' right='3'/></named_object>"
    "</list_template>"
    "<list_template id='flat' font='sans12' scroll_template='bar'>"
    "  <named_object name='label_insets'><label_insets top='-10' bottom='-5'/></named_object>"
    "</list_template>";

std::string Strings(int _count) {
  std::string strings = "<named_object name='strings'><strings>";
  for (int i = 0; i < _count; ++i) strings += "<string text='Line " + std::to_string(i) + "'/>";
  return strings + "</strings></named_object>";
}

class ListTest : public ControlTest {
 protected:
  // The list "list" at (100, 100) with _lines lines "Line 0" ...
  CListWidgetPtrT ShowList(int _lines, const std::string& _extra = "", const char* _template = "menu") {
    // The template id goes on the list_widget element, _extra lands among its attributes (such as
    // selected='1'), and the strings block becomes its child, with Templates passed alongside the
    // layout.
    return ShowWidget<CListWidget>("list",
                                   "<list_widget id='list' list_template='" + std::string(_template) +
                                       "' x='100' y='100' " + _extra + ">" + Strings(_lines) + "</list_widget>",
                                   Templates);
  }
  // ClearLines runs first, so the list ends with exactly _lines lines. Each name's number is one
  // character added to '0', which reads as a digit only for counts up to ten.
  void Fill(CListWidget& _list, int _lines) {
    _list.ClearLines();
    for (int i = 0; i < _lines; ++i) _list.AddLine(u"Line " + std::u16string(1, static_cast<char16_t>(u'0' + i)));
  }
  // Each label's offset within the list, so scrolling shows up as every top moving by the same
  // amount.
  std::vector<float> LineTops(const CListWidget& _list) const {
    std::vector<float> tops;
    for (vq::u32 i = 0; i < _list.EnumLines(); ++i) tops.push_back(_list.GetLineLabel(i)->GetOffset().y);
    return tops;
  }
  std::vector<Color> LineColors(const CListWidget& _list) const {
    std::vector<Color> colors;
    for (vq::u32 i = 0; i < _list.EnumLines(); ++i) colors.push_back(_list.GetLineLabel(i)->GetColor());
    return colors;
  }
};

TEST_F(ListTest, ALoadedListTakesItsLooksFromTheTemplateAndItsLinesFromTheLayout) {
  // selected='1' picks the second line; the template supplies font, sound, insets, colours and the
  // bar.
  const CListWidgetPtrT list = ShowList(3, "selected='1'");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetFont(), Sans12Font());
  EXPECT_EQ(list->GetLineHeight(), 15.0f);
  EXPECT_EQ(list->GetSize(), Vector<float>(120, 83)) << "the background's width, five lines high";
  EXPECT_EQ(list->EnumLines(), 3u);
  EXPECT_EQ(list->GetLine(2), u"Line 2");
  EXPECT_EQ(list->GetSelectedLine(), 1);
  EXPECT_STREQ(list->GetSoundOnSelect().c_str(), "select");
  EXPECT_EQ(list->GetInsets().Left, 6.0f);
  EXPECT_EQ(list->GetLabelInsets().Right, 3.0f);
  EXPECT_EQ(list->GetListColor(CListWidget::ListColorSelection), Color(40, 40, 120));
  EXPECT_EQ(LineColors(*list), std::vector<Color>({Normal, Selected, Normal}));
  ASSERT_NE(list->GetScroll(), nullptr);
  EXPECT_TRUE(list->GetScroll()->GetFlags() & CBaseWidget::FlagHidden) << "three lines fit";
  // The bar sits at the right edge: 120 less the track's 12 gives 108.
  EXPECT_EQ(list->GetScroll()->GetOffset(), Vector<float>(108, 0));
  EXPECT_EQ(list->GetBack()->GetSize(), Vector<float>(108, 83)) << "room for the bar until the lines change";
  const vq::gui::CLabelWidget& line = *list->GetLineLabel(1);
  EXPECT_EQ(line.GetOffset(), Vector<float>(0, 4 + 15));
  EXPECT_EQ(line.GetSize(), Vector<float>(120, 15));
  // A line label's insets add the template's label_insets to the list's insets: 2 + 6 on the left,
  // 3 + 6 on the right.
  EXPECT_EQ(line.GetInsets().Left, 2.0f + 6.0f);
  EXPECT_EQ(line.GetInsets().Right, 3.0f + 6.0f);
  // Lines from the layout are centred both ways rather than following the template's 'left top'. A
  // line added later takes the template's justification, as the next check shows.
  EXPECT_EQ(line.GetJustification(), align::CenterH | align::CenterV) << "the layout's lines come first";
  list->AddLine(u"Later");
  EXPECT_EQ(list->GetLineLabel(3)->GetJustification(), align::Left | align::Top);
}

TEST_F(ListTest, TheScrollBarShowsOnlyWhileTheLinesDoNotFit) {
  const CListWidgetPtrT list = ShowList(0);
  ASSERT_NE(list, nullptr);
  const auto& bar = list->GetScroll();
  // Lines filled anew, or (-) removed from the end down to that number.
  const struct {
    // A negative count removes lines from the end instead of refilling, and that keeps the bar's
    // last maximum and page. So the -4 case is hidden yet still reads 5 and 5, while Fill(4) reads
    // 1 and 1.
    int lines;
    bool shown;
    float maximum, page, backWidth;
  } cases[] = {{4, false, 1, 1, 120}, {5, true, 5, 5, 108}, {9, true, 9, 5, 108}, {-5, true, 5, 5, 108},
               {-4, false, 5, 5, 120}, {0, false, 1, 1, 120}};
  for (const auto& c : cases) {
    if (c.lines >= 0)
      Fill(*list, c.lines);
    else
      while (list->EnumLines() > static_cast<vq::u32>(-c.lines)) list->RemoveLine(list->EnumLines() - 1);
    // A shown bar is also enabled, and a hidden one disabled.
    EXPECT_EQ(!(bar->GetFlags() & CBaseWidget::FlagHidden), c.shown) << c.lines;
    EXPECT_EQ(!(bar->GetFlags() & CBaseWidget::FlagDisabled), c.shown) << c.lines;
    EXPECT_EQ(bar->GetMaxValue(), c.maximum) << c.lines;
    EXPECT_EQ(bar->GetPageSize(), c.page) << c.lines;
    // While the bar shows, the background loses the bar's 12 pixels, going from 120 to 108, and
    // the first line's label is as wide as the background.
    EXPECT_EQ(list->GetBack()->GetSize().x, c.backWidth) << c.lines;
    // With zero lines there is no label to check.
    if (c.lines != 0) {
      EXPECT_EQ(list->GetLineLabel(0)->GetSize().x, c.backWidth) << c.lines;
    }
  }
}

TEST_F(ListTest, ScrollingMovesTheLinesByWholeLines) {
  const CListWidgetPtrT list = ShowList(8);
  ASSERT_NE(list, nullptr);
  const std::vector<float> before = LineTops(*list);
  // Two lines down is 2 * 15 = 30 pixels of scroll.
  list->SetTopLine(2);
  EXPECT_EQ(list->GetTopLine(), 2);
  EXPECT_EQ(list->GetScrollPos(), 30.0f);
  const std::vector<float> after = LineTops(*list);
  for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i], before[i] - 2 * 15) << i;
  EXPECT_EQ(m_Window->Events, std::vector<std::string>({"menu value_changed"}))
      << "the bar (named after the list template) is heard by the list's parent too";
  // (130, 130) lies inside the list, which spans 100 to 220 across and 100 to 183 down.
  Wheel(130, 130, 1);
  EXPECT_EQ(list->GetTopLine(), 1) << "one notch away from the user scrolls a line up";
  Wheel(130, 130, -9);
  EXPECT_EQ(list->GetTopLine(), 3) << "to the last page";
  // Three lines fit, so the bar hides and the list returns to its first line.
  Fill(*list, 3);
  EXPECT_EQ(list->GetTopLine(), 0) << "a hidden bar is no scroll position";
}

// A hidden bar cannot scroll back: lines that come to fit start at the top again, and a
// maximum that shrinks under the scroll position takes the position with it.
TEST_F(ListTest, TheOffsetFollowsTheBarWhenLinesGoOrTheListGrows) {
  const struct {
    int lines;     // removed from the end down to this many; 0: the list made taller instead
    float scroll;  // in pixels, 15 a line
  } cases[] = {{8, 45}, {7, 30}, {6, 15}, {5, 0}, {4, 0}, {0, 0}};
  const CListWidgetPtrT list = ShowList(9);
  ASSERT_NE(list, nullptr);
  list->SetTopLine(4);
  ASSERT_EQ(list->GetScrollPos(), 60.0f);
  const auto& bar = list->GetScroll();
  for (const auto& c : cases) {
    // This case refills six lines, scrolls one line down, then stretches the list to 200 high.
    // There the six lines fit and the bar hides, so the position drops to 0.
    if (c.lines == 0) {
      Fill(*list, 6);
      list->SetTopLine(1);
      ASSERT_EQ(list->GetScrollPos(), 15.0f);
      list->SetSize(list->GetSize().x, 200);
    }
    while (list->EnumLines() > static_cast<vq::u32>(c.lines) && c.lines > 0) list->RemoveLine(list->EnumLines() - 1);
    EXPECT_EQ(list->GetScrollPos(), c.scroll) << c.lines;
    EXPECT_EQ(bar->GetValue() * 15, c.scroll) << c.lines;
    // The bar's value never passes its maximum less its page.
    EXPECT_LE(bar->GetValue(), bar->GetMaxValue() - bar->GetPageSize()) << c.lines;
    // The first label's top is the top inset of 4 minus the scroll, e.g. 4 - 45 = -41 with eight
    // lines.
    EXPECT_EQ(list->GetLineLabel(0)->GetOffset().y, 4 - c.scroll) << c.lines << ": the first line's top";
  }
}

TEST_F(ListTest, ClicksSelectWithTheirSoundAndTheHoveredLineWinsTheColour) {
  const CListWidgetPtrT list = ShowList(4);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetSelectedLine(), 0) << "a layout without \"selected\" selects the first line";
  // Line 1 is drawn from 119 to 134 in the window.
  Move(150, 129);
  EXPECT_EQ(list->GetOverLine(), 1);
  EXPECT_EQ(LineColors(*list), std::vector<Color>({Selected, Over, Normal, Normal}));
  Click(150, 129);
  EXPECT_EQ(list->GetSelectedLine(), 1);
  EXPECT_EQ(LineColors(*list), std::vector<Color>({Normal, Over, Normal, Normal}));
  // Clicking the line that is already selected still raises line_selected and plays the sound
  // again.
  Click(150, 129);
  EXPECT_EQ(m_Window->Events, std::vector<std::string>({"list line_selected", "list line_selected"}));
  EXPECT_EQ(m_Sounds.Take(), std::vector<std::string>({"select", "select"}));
  Move(150, 146);
  EXPECT_EQ(LineColors(*list), std::vector<Color>({Normal, Selected, Over, Normal}));
  Move(600, 600);
  EXPECT_EQ(list->GetOverLine(), -1);
  EXPECT_EQ(LineColors(*list), std::vector<Color>({Normal, Selected, Normal, Normal}));
  m_Window->Events.clear();
  // Four lines end at 100 + 4 + 60 = 164. 175 is still inside the 83-pixel list but on no line, so
  // nothing is selected, raised or played.
  Click(150, 175);
  EXPECT_EQ(list->GetSelectedLine(), 1) << "below the last line";
  EXPECT_TRUE(m_Window->Events.empty());
  EXPECT_TRUE(m_Sounds.Take().empty());
}

TEST_F(ListTest, TheSelectionFollowsRemovedLines) {
  const CListWidgetPtrT list = ShowList(0);
  ASSERT_NE(list, nullptr);
  const struct {
    int selected, removed, expected;
    bool event;
  } cases[] = {{2, 2, -1, true}, {2, 0, 1, true}, {2, 4, 2, false}, {2, 9, 2, false}, {5, 5, -1, true}};
  for (const auto& c : cases) {
    Fill(*list, 6);
    // The log is cleared after selecting, so only the events RemoveLine raises are counted.
    list->SelectLine(c.selected, false);
    m_Window->Events.clear();
    list->RemoveLine(static_cast<vq::u32>(c.removed));
    EXPECT_EQ(list->GetSelectedLine(), c.expected) << c.selected << " less " << c.removed;
    // Exactly one line_selected counts as told; none and two both count as not told.
    const bool told = std::count(m_Window->Events.begin(), m_Window->Events.end(), "list line_selected") == 1;
    EXPECT_EQ(told, c.event) << c.selected << " less " << c.removed;
  }
  Fill(*list, 6);
  list->SelectLine(3, false);
  list->ClearLines();
  EXPECT_EQ(list->GetSelectedLine(), 3) << "clearing keeps the index";
  list->AddLine(u"only");
  // Colours are refreshed by hand after AddLine, showing that index 3 with only one line colours
  // that line Normal.
  list->UpdateLineColors();
  EXPECT_EQ(LineColors(*list), std::vector<Color>({Normal})) << "an index naming no line selects nothing";
}

TEST_F(ListTest, AHoveredLinePastTheEndAfterARemovalIsForgotten) {
  const CListWidgetPtrT list = ShowList(5);
  ASSERT_NE(list, nullptr);
  Move(150, 170);  // the last line, from 164 to 179
  ASSERT_EQ(list->GetOverLine(), 4);
  list->RemoveLine(0);
  EXPECT_EQ(list->GetOverLine(), -1);
  // Hover is cleared and the colours refreshed, so the next Move starts from no hovered line.
  list->ClearOverLine();
  list->UpdateLineColors();
  Move(150, 125);
  EXPECT_EQ(list->GetOverLine(), 1);
  list->RemoveLine(0);
  EXPECT_EQ(list->GetOverLine(), 1) << "an index still in range is kept, not shifted";
}

TEST_F(ListTest, LookupsAndIndicesPastTheEnd) {
  const CListWidgetPtrT list = ShowList(3);
  ASSERT_NE(list, nullptr);
  // FindLine matches whole texts only. 'Line' is a prefix of every line yet gives the largest
  // 32-bit unsigned value, the not-found answer.
  EXPECT_EQ(list->FindLine(u"Line 1"), 1u);
  EXPECT_EQ(list->FindLine(u"Line"), 4294967295u);
  // Reading past the end gives an empty text.
  EXPECT_EQ(list->GetLine(3), u"");
  list->SetLine(7, u"x");
  list->SetLine(0, u"First");
  EXPECT_EQ(list->GetLine(0), u"First");
  list->SelectLine(1, false);
  list->SelectLine(3, true);
  EXPECT_EQ(list->GetSelectedLine(), 1) << "an index past the end changes nothing";
  EXPECT_TRUE(m_Window->Events.empty());
  // A negative index is not rejected: -4 is stored and line_selected is raised.
  list->SelectLine(-4, true);
  EXPECT_EQ(list->GetSelectedLine(), -4);
  EXPECT_EQ(m_Window->Events, std::vector<std::string>({"list line_selected"}));
  // A height below 1 leaves the five-line height the template gave, while 2 is kept. The preferred
  // height is the larger of the background's 60 and lines * 15 + 8: 83 for five lines, and 60 for
  // two because 38 is less.
  const struct {
    int given, kept;
  } heights[] = {{0, 5}, {-3, 5}, {2, 2}};
  for (const auto& h : heights) {
    list->SetListHeight(h.given);
    EXPECT_EQ(list->GetListHeight(), h.kept) << h.given;
    EXPECT_EQ(list->GetPreferredSize().y, std::max(60.0f, h.kept * 15.0f + 8)) << h.given;
  }
  // 3 * 15 + 8 = 53, the 8 being the top and bottom insets.
  EXPECT_EQ(list->CalcHeightToFitLines(3), 3 * 15.0f + 8);
}

TEST_F(ListTest, APressRightOfTheBackgroundThatTheBarDoesNotTakeIsNotTheLists) {
  const CListWidgetPtrT list = ShowList(6);
  ASSERT_NE(list, nullptr);
  list->GetScroll()->SetSize(12, 40);  // the bar now ends 40 down
  // Positions here are list-local. x 110 is in the bar's column, 108 to 120, but y 60 is below the
  // shortened bar and right of the 108-wide background, so the list answers false.
  EXPECT_FALSE(list->OnMouseDown(Vector<int>(110, 60), CBaseWidget::LeftButton, 0, false));
  EXPECT_TRUE(list->OnMouseDown(Vector<int>(110, 20), CBaseWidget::LeftButton, 0, false)) << "the bar took it";
  EXPECT_TRUE(list->OnMouseDown(Vector<int>(50, 30), CBaseWidget::LeftButton, 0, false)) << "on a line";
}

TEST_F(ListTest, TheSelectionStripIsDrawnUnderTheLinesInsideTheClip) {
  const CListWidgetPtrT list = ShowList(3, "selected='2'");
  ASSERT_NE(list, nullptr);
  // Only this draw's vertices are recorded.
  m_Renderer.ClearDraws();
  m_Window->Draw(&m_Renderer.Renderer());
  std::vector<vq::graphics::ScreenVertex> strip;
  // Vertices in the strip colour make up the strip, whichever draw call they came in.
  for (const vq::graphics::ScreenVertex& v : m_Renderer.Vertices())
    if (v.diffuse == Strip) strip.push_back(v);
  ASSERT_FALSE(strip.empty());
  RecordedDraw draw{};
  draw.Vertices = strip;
  // Line 2 moved right by the left inset, cut by the clip at the right inset.
  EXPECT_EQ(DrawBounds(draw), vq::misc::Rect<float>(106, 100 + 4 + 30, 108, 15));
}

TEST_F(ListTest, ListsWithoutFontBarOrLineHeightStayQuiet) {
  // Constructed with an empty image and a null bar and font. Every call below copes without them:
  // AddLine drops the line, heights and widths are 0, the top line is 0 and a wheel is not taken.
  const CListWidgetPtrT bare(new CListWidget(vq::graphics::CImage(), nullptr, nullptr, "bare", 0, 0));
  bare->AddLine(u"lost");
  EXPECT_EQ(bare->EnumLines(), 0u);
  EXPECT_EQ(bare->CalcHeightToFitLines(4), 0.0f);
  EXPECT_EQ(bare->GetScrollWidth(), 0.0f);
  EXPECT_EQ(bare->GetTopLine(), 0);
  EXPECT_FALSE(bare->OnMouseWheel(Vector<int>(0, 0), 1, 0, false));

  // A line height of 0: lines are kept, nothing is divided by it.
  const CListWidgetPtrT flat = ShowList(3, "", "flat");
  ASSERT_NE(flat, nullptr);
  // The flat template's label insets take 10 above and 5 below off a 15-pixel sans12 line, leaving
  // 15 - 10 - 5 = 0.
  EXPECT_EQ(flat->GetLineHeight(), 0.0f);
  EXPECT_EQ(flat->EnumLines(), 3u);
  EXPECT_TRUE(flat->GetScroll()->GetFlags() & CBaseWidget::FlagHidden);
  // A zero line height still leaves the bar's maximum a finite number.
  EXPECT_TRUE(std::isfinite(flat->GetScroll()->GetMaxValue()));

  // A font of its own without a bar: lines added later are placed at once.
  const std::unique_ptr<TestFont> mono = MakeMonoFont();
  // With its own font and no bar, the background alone sets the width to 120.
  const CListWidgetPtrT plain(new CListWidget(vq::graphics::CImage("list_back"), nullptr, &mono->font, "plain", 0, 0));
  plain->AddLine(u"one");
  plain->AddLine(u"two");
  EXPECT_EQ(plain->GetLineLabel(1)->GetOffset(), Vector<float>(0, 20));
  EXPECT_EQ(plain->GetLineLabel(1)->GetSize(), Vector<float>(120, 20));

  const float nan = std::numeric_limits<float>::quiet_NaN();
  // NaN sizes become 0, and the label widths derived from the width stay finite.
  plain->SetSize(nan, nan);
  EXPECT_EQ(plain->GetSize(), Vector<float>(0, 0));
  EXPECT_TRUE(std::isfinite(plain->GetLineLabel(1)->GetSize().x));

  // The factory creates a list_widget from its tag name.
  const vq::gui::WidgetPtrT made(vq::gui::g_WidgetFactory::Instance().CreateObject(vq::String<char, 88>("list_widget")));
  ASSERT_NE(dynamic_cast<CListWidget*>(made.get()), nullptr);
}

}  // namespace

// Combo boxes: the head and the list built from one template, opening from the label (with
// its sound) or the button (silently), a choice closing the list with the events of the list
// and then the combo box and one sound, silent selection, clearing, a press elsewhere
// closing the list, and a combo box used before it was loaded.
#include <functional>

#include "ControlTestSupport.h"
#include "vq/gui/ComboBoxWidget.h"

namespace {

using namespace k47test;
using vq::gui::CComboBoxWidget;
using vq::gui::CComboBoxWidgetPtrT;

// The drop button's 20 by 20 picture; its width is why the head measures 100 + 20 across and why
// the button sits at x 100, right after the head.
const CTextureDeclaration g_Drop(BandsTexture("combo_drop", 20, 20, {0xFF506070u, 0xFF7090A0u, 0xFF304050u, 0xFF808080u}));
// The head's background, 100 by 20; the label and the back take this size, and a head press at y
// 210 falls inside it.
const CTextureDeclaration g_Head(SolidTexture("combo_back", 100, 20, 0xFF202020u));
const CTextureDeclaration g_ListBack(SolidTexture("combo_list_back", 100, 30, 0xFF303030u));

// One combo box template ties the label, button and list templates together; "open_list" and
// "pick" are among ControlSounds, so the fixture declares them and the sound log counts them, and
// label_insets left 4 reaches the label's insets.
const char* const Templates =
    "<label_template id='combo_text' font='sans12'/>"
    "<button_template id='drop' image='combo_drop'/>"
    "<list_template id='combo_list' font='sans12' background='combo_list_back' "
    "  color_text_normal='#255 220 220 220'/>"
    "<combobox_template id='choice' label_template='combo_text' button_template='drop' list_template='combo_list' "
    "  back_image='combo_back' sound_on_open='open_list' sound_on_select='pick'>"
    "  <named_object name='label_insets'><label_insets left='4' top='1'/></named_object>"
    "</combobox_template>";

class ComboTest : public ControlTest {
 protected:
  // The combo box "combo" at (200, 200) with the lines "Line 0" to "Line 3": a head of
  // 100 + 20 by 20, the list of five lines of 15 below it when open.
  CComboBoxWidgetPtrT ShowCombo(const std::string& _extra = "") {
    // Find expects the widget and casts it, so a missing or mistyped "combo" gives a null pointer
    // that each test asserts against.
    return ShowWidget<CComboBoxWidget>("combo",
                                       "<combobox_widget id='combo' combobox_template='choice' x='200' y='200' " +
                                           _extra +
                                           "><strings><string text='Line 0'/><string text='Line 1'/>"
                                           "<string text='Line 2'/><string text='Line 3'/></strings></combobox_widget>",
                                       Templates);
  }
};

TEST_F(ComboTest, TheHeadAndTheClosedListComeFromOneTemplate) {
  const CComboBoxWidgetPtrT combo = ShowCombo("selected='1'");
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->EnumLines(), 4u);
  EXPECT_EQ(combo->GetSelectedLine(), 1);
  EXPECT_EQ(combo->GetText(), u"Line 1") << "the selected line shows";
  EXPECT_FALSE(combo->IsListShown());
  // 120 is the 100-wide head plus the 20-wide button; while closed the height is only the head's
  // 20.
  EXPECT_EQ(combo->GetSize(), Vector<float>(120, 20));
  EXPECT_EQ(combo->GetLabel()->GetSize(), Vector<float>(100, 20));
  EXPECT_EQ(combo->GetLabel()->GetInsets().Left, 4.0f);
  // The label is painted in the list template's color_text_normal, not in a colour of its own.
  EXPECT_EQ(combo->GetLabel()->GetColor(), vq::graphics::Color(220, 220, 220)) << "the list's normal colour";
  EXPECT_EQ(combo->GetBack()->GetSize(), Vector<float>(100, 20));
  EXPECT_EQ(combo->GetButton()->GetOffset(), Vector<float>(100, 0));
  EXPECT_EQ(combo->GetList()->GetSize(), Vector<float>(100, 75));
  // The list keeps the mouse wheel bit in its broadcast mask; the masking leaves only that bit to
  // compare.
  EXPECT_EQ(combo->GetList()->GetBroadcastMask() & CWidget::BroadcastOnMouseWheel,
            static_cast<vq::u32>(CWidget::BroadcastOnMouseWheel));
  EXPECT_STREQ(combo->GetSoundOnSelect().c_str(), "pick");
  EXPECT_TRUE(m_Window->Events.empty());
}

TEST_F(ComboTest, TheListOpensClosesAndChoosesWithItsEventsAndSounds) {
  const CComboBoxWidgetPtrT combo = ShowCombo();
  ASSERT_NE(combo, nullptr);
  // Each step runs its action, then checks the list state, the height, the shown text, the events
  // the window logged since the last step and the sounds started since the last Take.
  struct Step {
    const char* what;
    std::function<void()> act;
    bool open;
    const char16_t* text;
    std::vector<std::string> events;
    std::vector<std::string> sounds;
  };
  const Step steps[] = {
      {"press the label", [&] { Press(250, 210); }, true, u"Line 0", {"combo list_showed"}, {"open_list"}},
      {"press it again", [&] { Press(250, 210); }, false, u"Line 0", {}, {}},
      {"press the button", [&] { Press(310, 210); }, false, u"Line 0", {}, {}},
      {"its release clicks", [&] { Release(310, 210); }, true, u"Line 0", {"choice pressed", "combo list_showed"}, {}},
      {"choose line 2", [&] { Click(250, 220 + 2 * 15 + 7); }, false, u"Line 2",
       {"choice line_selected", "combo line_selected"}, {"pick"}},
      {"open by script", [&] { combo->ShowList(true); }, true, u"Line 2", {"combo list_showed"}, {}},
      {"press elsewhere", [&] { Press(600, 600); }, false, u"Line 2", {}, {}},
      {"open and close by the button", [&] { Click(310, 210), Click(310, 210); }, false, u"Line 2",
       {"choice pressed", "combo list_showed", "choice pressed"}, {}},
      {"select silently", [&] { combo->SelectLine(3, false); }, false, u"Line 3", {}, {}},
      {"select and tell", [&] { combo->SelectLine(1, true); }, false, u"Line 1",
       {"choice line_selected", "combo line_selected"}, {}},
      {"clear", [&] { combo->ClearLines(); }, false, u"", {"combo line_selected"}, {}},
  };
  for (const Step& step : steps) {
    step.act();
    EXPECT_EQ(combo->IsListShown(), step.open) << step.what;
    // Open, the height is 20 + 75 = 95: the head plus the list hung below it.
    EXPECT_EQ(combo->GetSize().y, step.open ? 20.0f + 75.0f : 20.0f) << step.what;
    EXPECT_EQ(combo->GetText(), step.text) << step.what;
    EXPECT_EQ(m_Window->Events, step.events) << step.what;
    // Take also records the current counts, so each step sees only the sounds it started.
    EXPECT_EQ(m_Sounds.Take(), step.sounds) << step.what;
    // Cleared after every step so the next step's events are compared alone.
    m_Window->Events.clear();
  }
  EXPECT_EQ(combo->EnumLines(), 0u);
  EXPECT_EQ(combo->GetList()->GetOffset(), Vector<float>(0, 20)) << "the list opened below the head";
}

TEST_F(ComboTest, LinesPassThroughToTheList) {
  const CComboBoxWidgetPtrT combo = ShowCombo();
  ASSERT_NE(combo, nullptr);
  combo->AddLine(u"Line 4");
  combo->SetLine(0, u"First");
  EXPECT_EQ(combo->GetLine(0), u"First");
  EXPECT_EQ(combo->FindLine(u"Line 4"), 4u);
  EXPECT_EQ(combo->FindLine(u"nothing"), vq::gui::CListWidget::NoLine);
  combo->RemoveLine(4);
  EXPECT_EQ(combo->EnumLines(), 4u);
  combo->SelectLine(9, false);
  EXPECT_EQ(combo->GetSelectedLine(), 0) << "an index past the end changes nothing";
  EXPECT_EQ(combo->GetText(), u"First");
}

TEST_F(ComboTest, AComboBoxUsedBeforeItIsLoadedHasNoPartsToShow) {
  m_Window = Show("");
  // Built directly instead of loaded, so it has no label, button, list or back.
  const CComboBoxWidgetPtrT combo(new CComboBoxWidget("early", CWidget::LayerTop, 0));
  m_Window->AddWidget(combo);
  combo->SetSize(80, 30);
  // The width is kept but the height stays 0, since there is no head to give one.
  EXPECT_EQ(combo->GetSize(), Vector<float>(80, 0));
  EXPECT_EQ(combo->GetPreferredSize(), Vector<float>(0, 0));
  combo->AddLine(u"lost");
  EXPECT_EQ(combo->EnumLines(), 0u) << "its list has no font yet";
  combo->ShowList(true);
  combo->ShowList(false);
  combo->SelectLine(0, false);
  combo->SetText(u"text");
  EXPECT_EQ(combo->GetText(), u"");
  Press(10, 10);
  EXPECT_FALSE(combo->OnMouseDown(Vector<int>(0, 0), CBaseWidget::LeftButton, 0, false));
  // Even without parts, ShowList(true) and SelectLine still report under the widget's own id; the
  // second ShowList and the press add nothing.
  EXPECT_EQ(m_Window->Events, std::vector<std::string>({"early list_showed", "early line_selected"}));
  const vq::gui::WidgetPtrT made(
      vq::gui::g_WidgetFactory::Instance().CreateObject(vq::String<char, 88>("combobox_widget")));
  const auto* factoryMade = dynamic_cast<CComboBoxWidget*>(made.get());
  ASSERT_NE(factoryMade, nullptr);
  // The factory-made combo box starts with the class's own broadcast mask.
  EXPECT_EQ(factoryMade->GetBroadcastMask(), CComboBoxWidget::OwnBroadcasts);
}

}  // namespace

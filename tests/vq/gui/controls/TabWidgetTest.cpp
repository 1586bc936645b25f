// Tab widgets: panels loaded from the "tab" entries, tab buttons along a row or down a column
// with their spacing, offsets and layers, the background under the strip, selection by click
// and by index with "pressed" before "panel_selected", and entries without tabs.
#include <functional>

#include "ControlTestSupport.h"
#include "vq/gui/TabWidget.h"

namespace {

using namespace k47test;
using vq::gui::CButtonWidget;
using vq::gui::CTabWidget;
using vq::gui::CTabWidgetPtrT;

// Tab buttons are 30 high and at least 100 wide. The background is 300 x 200.
const CTextureDeclaration g_Strip(BandsTexture("tab_strip", 100, 30, {0xFF305070u, 0xFF4070A0u, 0xFF203040u, 0xFF506080u}));
const CTextureDeclaration g_Back(SolidTexture("tab_back", 300, 200, 0xFF202830u));

// "look" lays the tabs in a row with insets inside the panels. "side" sets alignment_left, which
// puts them in a column, and has no insets.
const char* const Templates =
    "<label_template id='caption' font='sans12'/>"
    "<button_template id='tab' image='tab_strip' label_template='caption'/>"
    "<tab_template id='look' button_template='tab' back_image='tab_back' tab_offset_left='10' tab_space='5' "
    "  tab_offset_bottom='4'><named_object name='tab_insets'><tab_insets left='8' top='6'/></named_object>"
    "</tab_template>"
    "<tab_template id='side' button_template='tab' back_image='tab_back' tab_offset_left='10' tab_space='5' "
    "  tab_offset_bottom='4' alignment_left='true'/>";

// Only the three "tab" entries make panels. The "note" entry is skipped.
const char* const ThreeTabs =
    "<named_object name='tabs'><tabs>"
    "  <tab caption='Sound'><label_widget id='volume' text='Volume'/></tab>"
    "  <note caption='Not a tab'/>"
    "  <tab id='video' caption='Video'/>"
    "  <tab caption='A much longer caption than the others'/>"
    "</tabs></named_object>";

bool IsShown(const CWidget* _content) {
  // A null panel counts as not shown, and so does one that is hidden or disabled.
  return _content && !(_content->GetFlags() & (CBaseWidget::FlagHidden | CBaseWidget::FlagDisabled));
}

class TabTest : public ControlTest {
 protected:
  CTabWidgetPtrT ShowTabs(const char* _template, const std::string& _extra = "") {
    return ShowWidget<CTabWidget>("panels",
                                  "<tab_widget id='panels' tab_template='" + std::string(_template) +
                                      "' x='50' y='40' " + _extra + ">" + ThreeTabs + "</tab_widget>",
                                  Templates);
  }
  // Shown panels as their indices, and the tab buttons' layers.
  static std::string Shown(const CTabWidget& _tabs) {
    // Builds one digit per shown panel, for example "0", or an empty string when none is shown.
    std::string shown;
    for (int i = 0; i < static_cast<int>(_tabs.EnumPanels()); ++i)
      if (IsShown(_tabs.GetPanelContent(i))) shown += static_cast<char>('0' + i);
    return shown;
  }
  static std::vector<vq::u32> Layers(const CTabWidget& _tabs) {
    std::vector<vq::u32> layers;
    for (int i = 0; i < static_cast<int>(_tabs.EnumPanels()); ++i) layers.push_back(_tabs.GetPanelButton(i)->GetLayer());
    return layers;
  }
};

TEST_F(TabTest, TabEntriesBecomePanelsWithTheirButtonsInARow) {
  const CTabWidgetPtrT tabs = ShowTabs("look");
  ASSERT_NE(tabs, nullptr);
  ASSERT_EQ(tabs->EnumPanels(), 3u) << "the other entry makes nothing";
  const float longWidth = tabs->GetPanelButton(2)->GetSize().x;
  EXPECT_GT(longWidth, 100.0f) << "a button grows to its caption";
  for (int i = 0; i < 3; ++i) {
    const CButtonWidget& button = *tabs->GetPanelButton(i);
    // Each button starts 95 after the previous one: the 100-pixel width less tab_space 5. The
    // third button therefore starts at 200.
    EXPECT_EQ(button.GetOffset(), Vector<float>(10.0f + 95.0f * static_cast<float>(i), 0)) << i;
    EXPECT_EQ(button.GetSize().y, 30.0f);
    EXPECT_EQ(tabs->GetPanelContent(i)->GetOffset(), Vector<float>(0, 30)) << i;
    EXPECT_EQ(tabs->GetPanelContent(i)->GetLayer(), CTabWidget::ContentLayer);
    EXPECT_EQ(tabs->GetPanelContent(i)->GetInsets().Left, 8.0f);
  }
  EXPECT_EQ(tabs->GetPanelButton(1)->GetText(), u"Video");
  // The selected button is always on top. An unselected button i takes layer 5 - i, so earlier
  // tabs lie over later ones.
  EXPECT_EQ(Layers(*tabs), std::vector<vq::u32>({CWidget::LayerAlwaysOnTop, 4, 3}));
  EXPECT_EQ(Shown(*tabs), "0") << "\"selected\" defaults to the first panel";
  EXPECT_EQ(tabs->GetPanelContent(0)->GetWidget("volume")->GetOffset(), Vector<float>(8, 6)) << "inside the insets";

  // The panels take the background's room, widened to the strip, less what lies under it.
  const float width = std::max(300.0f, 200.0f + longWidth);
  // 196 is the background's 200 less tab_offset_bottom 4. The total height is 30 + 196 = 226, with
  // the background starting at 30 - 4 = 26.
  EXPECT_EQ(tabs->GetPanelContent(1)->GetSize(), Vector<float>(width, 196));
  EXPECT_EQ(tabs->GetSize(), Vector<float>(width, 226));
  EXPECT_EQ(tabs->GetPreferredSize(), tabs->GetSize());
  const vq::gui::CImageWidgetPtrT& back = tabs->GetBackImage();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetLayer(), CTabWidget::BackLayer);
  EXPECT_EQ(back->GetOffset(), Vector<float>(0, 26));
  EXPECT_EQ(back->GetSize(), Vector<float>(width, 200));
  EXPECT_EQ(back->GetImage().GetFlags(), vq::graphics::CImage::FlagBoxImage | vq::graphics::CImage::FlagIntDest);
  EXPECT_EQ(tabs->GetOffset(), Vector<float>(50, 40));

  EXPECT_EQ(tabs->GetPanelContent(CWidget::IdT("video")), tabs->GetPanelContent(1));
  EXPECT_EQ(tabs->GetPanelIndex("video"), 1);
  // Unknown ids and out-of-range indices give -1 or nullptr.
  EXPECT_EQ(tabs->GetPanelIndex("audio"), -1);
  EXPECT_EQ(tabs->GetPanelContent(CWidget::IdT("audio")), nullptr);
  EXPECT_EQ(tabs->GetPanelContent(3), nullptr);
  EXPECT_EQ(tabs->GetPanelButton(-1), nullptr);
}

TEST_F(TabTest, ClickingATabShowsItsPanelAfterTheButtonSaysSo) {
  const CTabWidgetPtrT tabs = ShowTabs("look", "selected='1'");
  ASSERT_NE(tabs, nullptr);
  m_Window->Events.clear();
  struct Step {
    const char* what;
    std::function<void()> act;
    std::string shown;
    std::vector<std::string> events;
  };
  // Each tab button is loaded from the tab template, whose id it takes.
  const Step steps[] = {
      {"click the third tab", [&] { Click(50 + 220, 40 + 15); }, "2", {"look pressed", "panels panel_selected"}},
      {"click it again", [&] { Click(50 + 220, 40 + 15); }, "2", {}},
      {"click the first", [&] { Click(50 + 20, 40 + 15); }, "0", {"look pressed", "panels panel_selected"}},
      {"select the selected", [&] { tabs->SelectPanel(0); }, "0", {}},
      {"select -1", [&] { tabs->SelectPanel(-1); }, "0", {}},
      {"select past the last", [&] { tabs->SelectPanel(3); }, "0", {}},
      {"select the second", [&] { tabs->SelectPanel(1); }, "1", {"panels panel_selected"}},
  };
  for (const Step& step : steps) {
    step.act();
    EXPECT_EQ(Shown(*tabs), step.shown) << step.what;
    EXPECT_EQ(m_Window->Events, step.events) << step.what;
    m_Window->Events.clear();
  }
  EXPECT_EQ(Layers(*tabs), std::vector<vq::u32>({5, CWidget::LayerAlwaysOnTop, 3}));
  EXPECT_EQ(tabs->GetPanelButton(1)->GetButtonState(), CButtonWidget::StateDisabled);
  EXPECT_EQ(tabs->GetPanelButton(0)->GetButtonState(), CButtonWidget::StateNormal);
}

TEST_F(TabTest, AColumnOfTabsSharesTheWidestWidth) {
  const CTabWidgetPtrT tabs = ShowTabs("side");
  ASSERT_NE(tabs, nullptr);
  ASSERT_EQ(tabs->EnumPanels(), 3u);
  const float widest = tabs->GetPanelButton(2)->GetSize().x;
  for (int i = 0; i < 3; ++i) {
    // In a column the buttons step by 30 - 5 = 25 from tab_offset_left 10, and all take the widest
    // caption's width.
    EXPECT_EQ(tabs->GetPanelButton(i)->GetOffset(), Vector<float>(0, 10.0f + 25.0f * static_cast<float>(i))) << i;
    EXPECT_EQ(tabs->GetPanelButton(i)->GetSize(), Vector<float>(widest, 30)) << i;
    EXPECT_EQ(tabs->GetPanelContent(i)->GetOffset(), Vector<float>(widest, 0)) << i;
  }
  // The width is the background's 300 less tab_offset_bottom 4. The background starts 4 under the
  // column's right edge, at widest - 4.
  EXPECT_EQ(tabs->GetPanelContent(0)->GetSize(), Vector<float>(296, 200));
  EXPECT_EQ(tabs->GetSize(), Vector<float>(widest + 296, 200));
  EXPECT_EQ(tabs->GetBackImage()->GetOffset(), Vector<float>(widest - 4, 0));
}

TEST_F(TabTest, WithoutTabsNothingIsLoadedAndLoadsAppendPanels) {
  m_Window = Show("<tab_widget id='bare' tab_template='look' x='70'><tabs/></tab_widget>"
                  "<tab_widget id='far' tab_template='look' selected='9'>" + std::string(ThreeTabs) + "</tab_widget>",
                  Templates);
  const CTabWidget* bare = nullptr;
  // The empty tab widget has no id to search by, so it is found as the child tab widget whose id
  // is empty.
  for (const vq::gui::WidgetPtrT& child : m_Window->GetChildWidgets())
    if (const auto* tabs = dynamic_cast<const CTabWidget*>(child.get()); tabs && tabs->GetId().empty()) bare = tabs;
  ASSERT_NE(bare, nullptr) << "loaded without its id";
  EXPECT_EQ(bare->EnumPanels(), 0u);
  EXPECT_EQ(bare->GetBackImage(), nullptr);
  EXPECT_TRUE(bare->GetId().empty()) << "the common keys are not applied";
  // Even x='70' is not applied.
  EXPECT_EQ(bare->GetOffset(), Vector<float>(0, 0));
  EXPECT_EQ(bare->GetSize(), Vector<float>(0, 0));

  const CTabWidgetPtrT far = Find<CTabWidget>(m_Window, "far");
  ASSERT_NE(far, nullptr);
  // selected='9' is out of range, so no panel is selected and none is shown.
  EXPECT_EQ(far->GetSelectedPanel(), -1);
  EXPECT_EQ(Shown(*far), "");
  const CXmlSettings more("<tab_widget tab_template='look' selected='4'><tabs><tab caption='More'/><tab caption='Last'/>"
                          "</tabs></tab_widget>");
  const CXmlSettings templates(std::string("<GUITemplates>") + Templates + "</GUITemplates>");
  // The new entries append panels 3 and 4, and the load's selected='4' counts over all five
  // panels.
  far->Load(more.Node(), templates.Node());
  EXPECT_EQ(far->EnumPanels(), 5u);
  EXPECT_EQ(Shown(*far), "4");
  EXPECT_EQ(far->GetPanelButton(3)->GetOffset(), Vector<float>(10, 0)) << "a load starts its own row";
  const CXmlSettings selectingNone("<tab_widget tab_template='look' selected='9'><tabs><tab caption='Extra'/></tabs>"
                                   "</tab_widget>");
  // selected='9' is out of range again, and panel 4 stays shown.
  far->Load(selectingNone.Node(), templates.Node());
  EXPECT_EQ(far->EnumPanels(), 6u);
  EXPECT_EQ(Shown(*far), "4") << "a load hides its own panels only";
}

}  // namespace

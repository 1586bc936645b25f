// The input and list widgets from scripts: lines and their selection, scroll values, sliders,
// edits and refused indexes.
#include "WidgetsBindTestSupport.h"

#include "vq/gui/ComboBoxWidget.h"
#include "vq/gui/WidgetTestSupport.h"

namespace {

using namespace k47test;

using InputWidgetsBindTest = WidgetsBindTest;

TEST_F(InputWidgetsBindTest, ListLinesAndSelection) {
  Run("list = vq.gui.CListWidget(img, vq.gui.CScrollWidgetPtrT(), font, 'list', 0, 0) parent.AddWidget(list) "
      "for _, t in ipairs({'a', 'b', 'c'}) do list.AddLine(t) end held = list.GetLine(1) list.SetLine(1, 'B') "
      "list.SelectLine(2, false)");
  ExpectResults({
      {"list.FindLine('zz')", "4294967295"},
      {"tostring(list.GetLine(list.FindLine('zz')))", ""},
      {"tostring(held)", "b"},
      {"(function() list.RemoveLine(0) return list.GetSelectedLine() end)()", "1"},
      {"tostring(list.GetLine(list.GetSelectedLine()))", "c"},
      {"(function() list.SelectLine(-5, true) return list.GetSelectedLine() end)()", "1"},
      {"(function() list.RemoveLine(1) return list.GetSelectedLine() end)()", "-1"},
      {"list.EnumLines()", "1"},
  });
  EXPECT_EQ(Events(), (std::vector<std::string>{"line_selected:list", "line_selected:list"}));
  Run("list = nil held = nil");
}

TEST_F(InputWidgetsBindTest, ScrollSliderAndEditValues) {
  Run("scroll = vq.gui.CScrollWidget(img, img, img, img, true, 's', 0, 0) scroll.SetMaxValue(5) "
      "scroll.SetValue(2) scroll.SetMaxValue(10) "
      "slider = vq.gui.CSliderWidget(img, img, 'sl', 0, 0) parent.AddWidget(slider) slider.SetValue(1.5, false) "
      "edit = vq.gui.CEditWidget(img, img, 'abc', font, vq.gui.FloatInsets(), 'e', 0, 0) text = edit.GetText() "
      "edit.SetText('xyz')");
  ExpectResults({
      {"scroll.GetValue()", "4"},
      {"(function() scroll.SetMaxValue(0.5) return scroll.GetMaxValue() end)()", "1"},
      {"(function() scroll.SetValue(-3) return scroll.GetValue() end)()", "0"},
      {"slider.GetValue()", "1"},
      {"tostring(text)", "xyz"},
  });
  EXPECT_TRUE(Events().empty());
  Run("scroll = nil slider = nil edit = nil text = nil");
}

TEST_F(InputWidgetsBindTest, ALoadedComboBoxHearsItsListThenTellsItsParent) {
  const CXmlSettings templates(
      "<GUITemplates><label_template id='text' font='mono'/><button_template id='drop' image='widgets_red'/>"
      "<list_template id='list' font='mono' background='widgets_red'/>"
      "<combobox_template id='choice' label_template='text' button_template='drop' list_template='list' "
      "back_image='widgets_red'/></GUITemplates>");
  const CXmlSettings settings("<combobox_widget id='combo' combobox_template='choice'/>");
  const boost::intrusive_ptr<vq::gui::CComboBoxWidget> combo(new vq::gui::CComboBoxWidget("combo", 0, 0));
  combo->Load(settings.Node(), templates.Node());
  m_Parent->AddWidget(combo);
  Global<vq::gui::CComboBoxWidget>("combo", combo.get());
  Run("for _, t in ipairs({'a', 'b', 'c'}) do combo.AddLine(t) end combo.ShowList(true)");
  Events().clear();
  Run("combo.SelectLine(2, true)");
  ASSERT_EQ(Events().size(), 2u);
  EXPECT_EQ(Events()[1], "line_selected:combo");
  EXPECT_NE(Events()[0], Events()[1]);
  EXPECT_EQ(combo->GetText(), u"c");
  EXPECT_FALSE(combo->IsListShown());
  Events().clear();
  Run("combo.SelectLine(0, false) combo.SelectLine(-2, true)");
  EXPECT_TRUE(Events().empty());
  ExpectResults({{"combo.GetSelectedLine()", "0"}, {"tostring(combo.GetLine(0))", "a"}});
  Run("combo = nil");
}

TEST_F(InputWidgetsBindTest, AnUnloadedComboBoxHasNoLines) {
  Run("box = vq.gui.CComboBoxWidget('box', 0, 0) box.AddLine('a') box.ShowList(true) box.ClearLines() "
      "box.SelectLine(0, false)");
  ExpectResults({{"box.EnumLines()", "0"}, {"box.GetSelectedLine()", "-1"}, {"box.GetBroadcastMask()", "32"}});
  Run("box = nil");
}

}  // namespace

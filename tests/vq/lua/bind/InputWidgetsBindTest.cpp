// The input and list widgets from scripts: lines and their selection, scroll values, sliders,
// edits, tables and tabs, and refused indexes.
#include "WidgetsBindTestSupport.h"

#include "vq/gui/ComboBoxWidget.h"
#include "vq/gui/EditWidget.h"
#include "vq/gui/TabWidget.h"
#include "vq/gui/TableWidget.h"
#include "vq/gui/WidgetTestSupport.h"

namespace {

using namespace k47test;

using InputWidgetsBindTest = WidgetsBindTest;

TEST_F(InputWidgetsBindTest, ListLinesAndSelection) {
  Run("list = vq.gui.CListWidget(img, vq.gui.CScrollWidgetPtrT(), font, 'list', 0, 0) parent.AddWidget(list) "
      "for _, t in ipairs({'a', 'b', 'c'}) do list.AddLine(t) end held = list.GetLine(1) list.SetLine(1, 'B') "
      "list.SelectLine(2, false)");
  // A missing text gives 4294967295, the largest u32. GetLine of that index gives an empty text
  // rather than an error.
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
  // Across the whole sequence exactly two line_selected events arrive, each naming the list by its
  // id.
  EXPECT_EQ(Events(), (std::vector<std::string>{"line_selected:list", "line_selected:list"}));
  Run("list = nil held = nil");
}

TEST_F(InputWidgetsBindTest, ScrollSliderAndEditValues) {
  // The value follows a change of maximum in proportion: 2 of 5 becomes 4 of 10.
  Run("scroll = vq.gui.CScrollWidget(img, img, img, img, true, 's', 0, 0) scroll.SetMaxValue(5) "
      "scroll.SetValue(2) scroll.SetMaxValue(10) "
      "slider = vq.gui.CSliderWidget(img, img, 'sl', 0, 0) parent.AddWidget(slider) slider.SetValue(1.5, false) "
      "edit = vq.gui.CEditWidget(img, img, 'abc', font, vq.gui.FloatInsets(), 'e', 0, 0) text = edit.GetText() "
      "edit.SetText('xyz')");
  // A maximum below 1 is raised to 1, and a negative value is clamped to 0.
  ExpectResults({
      {"scroll.GetValue()", "4"},
      {"(function() scroll.SetMaxValue(0.5) return scroll.GetMaxValue() end)()", "1"},
      {"(function() scroll.SetValue(-3) return scroll.GetValue() end)()", "0"},
      {"slider.GetValue()", "1"},
      {"tostring(text)", "xyz"},
  });
  // None of these setters raises an event.
  EXPECT_TRUE(Events().empty());
  Run("scroll = nil slider = nil edit = nil text = nil");
}

TEST_F(InputWidgetsBindTest, AnEditKeepsItsAlignmentForAnUnknownJustification) {
  using vq::gui::CLabelWidget;
  Run("edit = vq.gui.CEditWidget(img, img, 'abc', font, vq.gui.FloatInsets(), 'e', 0, 0) parent.AddWidget(edit)");
  // The widget is fetched from the parent by its id so the C++ side can read its horizontal
  // justification.
  const auto edit = boost::static_pointer_cast<vq::gui::CEditWidget>(m_Parent->GetWidget("e", false));
  ASSERT_TRUE(edit);
  Run("edit.SetTextJustification(vq.gui.JustifyRight)");
  const vq::u32 right = edit->GetJustificationH();
  Run("edit.SetTextJustification(vq.gui.JustifyLeft)");
  const vq::u32 left = edit->GetJustificationH();
  // Left and right must differ, or the final check could not tell "kept" apart from "reset to
  // left".
  EXPECT_NE(left, right);
  // 5 is given to the binding as an unknown justification; the alignment set before must stay.
  Run("edit.SetTextJustification(5)");
  EXPECT_EQ(edit->GetJustificationH(), left);
  Run("edit = nil");
  EXPECT_TRUE(Errors().empty()) << LastError();
}

// Tables and tabs that the engine loaded, driven from scripts: cells and panel contents arrive
// as plain widgets (nil outside), rows and panels are selected with their events.
TEST_F(InputWidgetsBindTest, TablesAndTabsGiveCellsAndPanelsAsWidgets) {
  const CXmlSettings templates(
      "<GUITemplates><table_template id='grid' default_back_image='widgets_red'/>"
      "<label_template id='text' font='mono'/><button_template id='tab' image='widgets_red' label_template='text'/>"
      "<tab_template id='look' button_template='tab'/></GUITemplates>");
  // There are two rows: the first has two cells, the second has one.
  const CXmlSettings tableSettings(
      "<table_widget id='table' table_template='grid'><named_object name='rows'><rows>"
      "<row><cell width='10' height='5'/><cell width='20' height='5'/></row><row><cell width='10' height='8'/></row>"
      "</rows></named_object></table_widget>");
  const CXmlSettings tabSettings(
      "<tab_widget id='tabs' tab_template='look'><named_object name='tabs'><tabs>"
      "<tab caption='A'/><tab id='video' caption='B'/></tabs></named_object></tab_widget>");
  // Both widgets are loaded on the C++ side and only then handed to the script as globals.
  const boost::intrusive_ptr<vq::gui::CTableWidget> table(new vq::gui::CTableWidget("table", 0, 0));
  table->Load(tableSettings.Node(), templates.Node());
  const boost::intrusive_ptr<vq::gui::CTabWidget> tabs(new vq::gui::CTabWidget("tabs", 0, 0));
  tabs->Load(tabSettings.Node(), templates.Node());
  m_Parent->AddWidget(table);
  m_Parent->AddWidget(tabs);
  Global<vq::gui::CTableWidget>("table", table.get());
  Global<vq::gui::CTabWidget>("tabs", tabs.get());
  // Events raised while loading and adding are dropped so that only the script's selections are
  // counted.
  Events().clear();
  // GetCell takes a row, then a column: row 1 has no column 1 and there is no row 2. GetCellsCount
  // gives the widest row as X and the rows as Y, here 2,2. A panel is found by index or by tab id,
  // and panel 0 starts selected.
  ExpectResults({
      {"__get_type(table.GetCell(0, 1)) .. ' ' .. __get_type(tabs.GetPanelContent(1))", "vq.gui.CWidget vq.gui.CWidget"},
      {"tabs.GetPanelContent('video').GetId() == tabs.GetPanelContent(1).GetId()", "true"},
      {"tostring(table.GetCell(1, 1)) .. tostring(table.GetCell(2, 0)) .. tostring(table.GetCell(-1, 0))", "nilnilnil"},
      {"tostring(tabs.GetPanelContent(2)) .. tostring(tabs.GetPanelContent(-1)) .. tostring(tabs.GetPanelContent('x'))",
       "nilnilnil"},
      {"table.GetCellsCount().X .. ',' .. table.GetCellsCount().Y", "2,2"},
      {"tabs.EnumPanels() .. ' ' .. tabs.GetSelectedPanel()", "2 0"},
  });
  // Selecting row 1 a second time is silent, and row 7 and panel 5 are out of range and ignored.
  // So only one event of each kind arrives.
  Run("table.SelectRow(1) table.SelectRow(1) table.SelectRow(7) tabs.SelectPanel(1) tabs.SelectPanel(5)");
  EXPECT_EQ(Events(), (std::vector<std::string>{"row_selected:table", "panel_selected:tabs"}));
  // ClearTable empties the cells, gives 0,0 as the count and drops the row selection to -1.
  ExpectResults({
      {"table.GetSelectedRow() .. ' ' .. tabs.GetSelectedPanel()", "1 1"},
      {"(function() table.ClearTable() local n = table.GetCellsCount() "
       "return n.X .. ',' .. n.Y .. ' ' .. table.GetSelectedRow() .. ' ' .. tostring(table.GetCell(0, 0)) end)()",
       "0,0 -1 nil"},
      // A row that a script builds: the columns grow to its width.
      {"(function() local row = vq.core.CSettingsGroup('row') "
       "for i = 1, 3 do row.AddChild(vq.core.CSettingsGroup('cell'), '') end "
       "table.LoadRow(row, vq.core.CSettingsGroup('GUITemplates')) table.FitCells() local n = table.GetCellsCount() "
       "return n.X .. ',' .. n.Y .. ' ' .. __get_type(table.GetCell(0, 2)) end)()",
       "3,1 vq.gui.CWidget"},
  });
  Run("table = nil tabs = nil");
  EXPECT_TRUE(Errors().empty()) << LastError();
}

// Selecting on a loaded combo box goes first through its list, which raises its own event. The
// combo box then raises line_selected with its own id, takes the line's text and hides the list.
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
  // The list is shown first so that the hiding can be checked.
  Run("for _, t in ipairs({'a', 'b', 'c'}) do combo.AddLine(t) end combo.ShowList(true)");
  Events().clear();
  Run("combo.SelectLine(2, true)");
  ASSERT_EQ(Events().size(), 2u);
  EXPECT_EQ(Events()[1], "line_selected:combo");
  // The first event comes from the inner list, so it differs from the combo box's own event.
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

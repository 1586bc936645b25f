// The table widget: rows and cells loaded from settings with their backgrounds and filler
// cells, flexible columns sharing the free width, the preferred size, the scroll bar of a
// table that shows fewer rows than it has with the title row kept in place, row selection,
// double clicks, and removing and clearing rows.
#include <algorithm>
#include <cmath>
#include <limits>

#include "TableTestSupport.h"
#include "vq/core/TextureManager.h"
#include "vq/gui/ImageWidget.h"

namespace {

using namespace k47test;
using vq::gui::CImageWidget;

// Masking a widget's flags with this gives 0 when it is both shown and enabled, and gives Shut
// when it is both hidden and disabled, so one comparison checks the scroll bar's state in either
// direction.
constexpr vq::u32 Shut = CBaseWidget::FlagHidden | CBaseWidget::FlagDisabled;

// Maps a texture back to one of the three cell-background ids by comparing pointers with the
// texture manager's items. Null gives "" and any other texture gives "?", so an image with no
// texture and an unexpected texture read differently in expectations.
std::string TextureName(const vq::graphics::CTexture* _texture) {
  if (!_texture) return "";
  for (const char* id : {"table_cell", "table_own_cell", "table_selected"})
    if (vq::core::CTextureManager::Instance()->GetItem(id) == _texture) return id;
  return "?";
}

// The background image widgets of the table's cells, in child order (front first), by texture.
std::vector<std::string> BackTextures(const CTableWidget& _table, int _row) {
  // One entry for each cell that has content. Filler cells add nothing, so a row's list can be
  // shorter than the column count.
  std::vector<std::string> textures;
  for (int c = 0; c < _table.GetCellsCount().x; ++c) {
    const CWidget* content = _table.GetCell(_row, c);
    if (!content) continue;
    // A cell's back lies at the content's place, just behind it among the children.
    const vq::gui::CBaseWidget::WidgetsT& children = _table.GetChildWidgets();
    // The break takes only the first image child with the same offset and size as the content. A
    // cell whose back is not found adds no entry.
    for (const vq::gui::WidgetPtrT& child : children) {
      const auto* back = dynamic_cast<const CImageWidget*>(child.get());
      if (back && back->GetOffset() == content->GetOffset() && back->GetSize() == content->GetSize()) {
        textures.push_back(TextureName(back->GetImage().GetTexture()));
        break;
      }
    }
  }
  return textures;
}

// Preferred width is the fixed 50 plus the largest need of a flexible column scaled to the total
// flex of 4: 30*4/1 = 120 beats 40*4/3 ≈ 53.3, giving 170.
TEST_F(TableTest, FlexibleColumnsShareTheWidthLeftByTheFixedOnes) {
  ASSERT_NE(ShowTable("plain", "", TableRow("50x20 30x20/1 40x10/3")), nullptr);
  EXPECT_EQ(m_Table->GetPreferredSize(), Vector<float>(50 + 30 * 4 / 1, 20)) << "max(30*4/1, 40*4/3) + 50";
  EXPECT_EQ(m_Table->GetSize(), Vector<float>(170, 20)) << "a loaded table takes its preferred size";
  m_Table->SetSize(250, 20);
  // 250 less the fixed 50 leaves 200, shared 1:3 between the flexible columns: 50 and 150.
  EXPECT_EQ(m_Table->GetColumnWidths(), (std::vector<float>{50, 50, 150}));
  EXPECT_EQ(m_Table->GetRowHeights(), (std::vector<float>{20}));
  // Cell offsets are the running sums of the column widths before them.
  const float x[] = {0, 50, 100};
  const float w[] = {50, 50, 150};
  for (int c = 0; c < 3; ++c) {
    ASSERT_NE(m_Table->GetCell(0, c), nullptr);
    EXPECT_EQ(m_Table->GetCell(0, c)->GetOffset(), Vector<float>(x[c], 0)) << c;
    EXPECT_EQ(m_Table->GetCell(0, c)->GetSize(), Vector<float>(w[c], 20)) << c;
  }

  // Two rows, one shown: the scroll bar is enabled and takes its width from the columns.
  ASSERT_NE(ShowTable("scrolled", "table_height='1'", TableRows(2, "50x20 30x20/1 40x10/3")), nullptr);
  ASSERT_NE(m_Table->GetScrollBar(), nullptr);
  EXPECT_EQ(m_Table->GetScrollBar()->GetSize().x, TableBar);
  m_Table->SetSize(250, 20);
  // The enabled bar's 20 comes off first: 250 - 20 - 50 = 180, shared 1:3 into 45 and 135.
  EXPECT_EQ(m_Table->GetColumnWidths(), (std::vector<float>{50, 45, 135}));

  // Both rows shown: the bar is disabled and the columns have the whole width again, though
  // the preferred width still counts it.
  ASSERT_NE(ShowTable("scrolled", "", TableRows(2, "50x20 30x20")), nullptr);
  // Two 30-and-50 columns give 80, plus the 20-wide bar, and two rows of 20 give 40.
  EXPECT_EQ(m_Table->GetPreferredSize(), Vector<float>(80 + TableBar, 40));
  ASSERT_NE(ShowTable("scrolled", "", TableRows(2, "50x20 30x20/1 40x10/3")), nullptr);
  m_Table->SetSize(250, 40);
  EXPECT_EQ(m_Table->GetColumnWidths(), (std::vector<float>{50, 50, 150}));
}

// A note between rows is passed over, the second row starts with a non-cell entry, and the last
// row is empty.
TEST_F(TableTest, RowsAreFilledUpToTheWidestRowAndCellsTakeTheirBackgrounds) {
  const std::string rows =
      "<row><cell width='10' height='10'/><cell width='10' height='10'/></row>"
      "<note/>"
      "<row><label/><cell width='20' height='10' back_image='table_own_cell'/><spacer_entry/>"
      "  <cell width='30' height='12'><unknown_widget/><image_widget image='table_cell'/></cell></row>"
      "<row/>";
  ASSERT_NE(ShowTable("plain", "", rows), nullptr);
  EXPECT_EQ(m_Table->GetCellsCount(), Vector<int>(3, 3)) << "the second row's entries from its first cell on";
  EXPECT_NE(m_Table->GetCell(0, 1), nullptr);
  EXPECT_EQ(m_Table->GetCell(0, 2), nullptr) << "a filler cell";
  EXPECT_NE(m_Table->GetCell(1, 1), nullptr) << "the second cell after another entry";
  EXPECT_EQ(m_Table->GetCell(1, 2), nullptr) << "only cell entries make cells";
  EXPECT_EQ(m_Table->GetCell(2, 0), nullptr) << "an empty row is all fillers";
  for (const auto& outside : {Vector<int>(-1, 0), Vector<int>(3, 0), Vector<int>(0, -1), Vector<int>(0, 3)})
    EXPECT_EQ(m_Table->GetCell(outside.x, outside.y), nullptr) << outside.x << "," << outside.y;
  // Each column takes the widest of its cells (max(10, 20) and max(10, 30)), and each row takes
  // its tallest cell (max(10, 12) in row 1). Columns and rows holding only fillers get 0.
  EXPECT_EQ(m_Table->GetColumnWidths(), (std::vector<float>{20, 30, 0}));
  EXPECT_EQ(m_Table->GetRowHeights(), (std::vector<float>{10, 12, 0}));
  // Row 0's cells fall back to the template's default back, while row 1's first cell names its
  // own.
  EXPECT_EQ(BackTextures(*m_Table, 0), (std::vector<std::string>{"table_cell", "table_cell"}));
  EXPECT_EQ(BackTextures(*m_Table, 1), (std::vector<std::string>{"table_own_cell", "table_cell"}));
  const CWidget* withImage = m_Table->GetCell(1, 1);
  ASSERT_NE(withImage, nullptr);
  EXPECT_EQ(withImage->GetChildWidgets().size(), 1u) << "the unknown type is passed by, the image loads";
  EXPECT_TRUE(withImage->GetFlags() & CBaseWidget::FlagHidden) << "the table draws its cells itself";

  // A row added later waits for the next fit.
  const CXmlSettings extra(TableRow("40x30"));
  const CXmlSettings templates("<GUITemplates/>");
  // LoadRow adds the row's cells at once (count 4), but the heights still list three rows until
  // FitCells runs.
  m_Table->LoadRow(extra.Node(), templates.Node());
  EXPECT_EQ(m_Table->GetCellsCount(), Vector<int>(3, 4));
  EXPECT_EQ(m_Table->GetRowHeights().size(), 3u);
  m_Table->FitCells();
  // The new 40-wide cell widens column 0, and its row starts below 10 + 12 + 0.
  EXPECT_EQ(m_Table->GetColumnWidths(), (std::vector<float>{40, 30, 0}));
  EXPECT_EQ(m_Table->GetCell(3, 0)->GetOffset(), Vector<float>(0, 10 + 12 + 0));
  // Row 1 is among the three rows stored at load and is appended; row 3 is not stored, since the
  // row from LoadRow is not counted, so that call adds nothing.
  m_Table->AppendStoredRow(1);
  m_Table->AppendStoredRow(3);
  EXPECT_EQ(m_Table->GetCellsCount(), Vector<int>(3, 5)) << "stored rows 0 to 2 only";
}

TEST_F(TableTest, ATableShowingFewerRowsScrollsThemUnderItsTitle) {
  // Five rows of 20 make 100, and three shown make 60, of which the title takes the first 20. This
  // gives a maximum of 100 - 20 = 80 and a page of 60 - 20 = 40.
  ASSERT_NE(ShowTable("scrolled", "table_height='3' has_title='true'", TableRows(5, "40x20 60x20")), nullptr);
  const vq::gui::CScrollWidgetPtrT& bar = m_Table->GetScrollBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetFlags() & Shut, 0u);
  EXPECT_EQ(bar->GetMaxValue(), 80.0f) << "all rows less the title";
  EXPECT_EQ(bar->GetPageSize(), 40.0f) << "the shown rows less the title";
  EXPECT_EQ(bar->GetMouseWheelK(), 8.0f);
  EXPECT_EQ(bar->GetButtonValue(), CTableWidget::ScrollArrowStep);
  EXPECT_EQ(m_Table->GetSize(), Vector<float>(100 + TableBar, 60));
  // The bar sits right of the 100 wide columns and below the 20 high title, so its 40 height spans
  // only the scrolled rows.
  EXPECT_EQ(bar->GetOffset(), Vector<float>(100, 20));
  EXPECT_EQ(bar->GetSize(), Vector<float>(TableBar, 40));
  EXPECT_EQ(bar->GetAnchors(), CWidget::AnchorRight | CWidget::AnchorTop | CWidget::AnchorBottom);
  EXPECT_EQ(m_Table->GetCell(0, 0)->GetLayer(), CWidget::LayerAlwaysOnTop) << "title cells lie over the rows";

  // (130, 150) is local (30, 50), inside the body. One notch of -1 turns the bar by the wheel
  // factor 8.
  Wheel(130, 150, -1);
  EXPECT_EQ(bar->GetValue(), 8.0f) << "one notch toward the user";
  EXPECT_EQ(m_Table->GetCell(0, 1)->GetOffset(), Vector<float>(40, 0)) << "the title stays";
  EXPECT_EQ(m_Table->GetCell(1, 0)->GetOffset(), Vector<float>(0, 20 - 8));
  EXPECT_EQ(m_Table->GetCell(4, 1)->GetOffset(), Vector<float>(40, 80 - 8));
  // A negative value and NaN both end at 0, and the rows return to their unscrolled places.
  for (const float wild : {-30.0f, std::numeric_limits<float>::quiet_NaN()}) {
    bar->SetValue(wild);
    EXPECT_EQ(bar->GetValue(), 0.0f) << wild;
    EXPECT_EQ(m_Table->GetCell(1, 0)->GetOffset(), Vector<float>(0, 20)) << wild;
  }

  // As many rows shown as there are: no scrolling.
  ASSERT_NE(ShowTable("scrolled", "table_height='5' has_title='true'", TableRows(5, "40x20")), nullptr);
  EXPECT_EQ(m_Table->GetScrollBar()->GetFlags() & Shut, Shut);
  EXPECT_EQ(m_Table->GetScrollBar()->GetMaxValue(), 1.0f) << "the least maximum a bar holds";
  EXPECT_EQ(m_Table->GetSize(), Vector<float>(40 + TableBar, 100));
  Wheel(110, 150, -1);
  EXPECT_EQ(m_Table->GetCell(1, 0)->GetOffset(), Vector<float>(0, 20));

  // The plain template names no scroll template, so the table has no bar, and its height is just
  // the two shown rows.
  ASSERT_NE(ShowTable("plain", "table_height='2'", TableRows(5, "40x20")), nullptr);
  EXPECT_EQ(m_Table->GetScrollBar(), nullptr);
  EXPECT_EQ(m_Table->GetSize(), Vector<float>(40, 40));
  EXPECT_FALSE(m_Table->OnMouseWheel(Vector<int>(10, 10), -1, 0, false)) << "no bar to turn";
}

TEST_F(TableTest, AClickSelectsItsRowAndStillReachesTheCellsWidgets) {
  RegisterProbeType();
  EventLog probeLog;
  CProbeWidget::s_FactoryLog = &probeLog;
  const std::string probeCell = "<cell width='40' height='20'><probe_widget id='probe' width='10' height='10'/></cell>";
  // Rows are the title (y 100–120), the row holding the probe in its second cell (120–140), and
  // two more (140–160 and 160–180).
  const std::string rows = TableRow("40x20 40x20") + "<row><cell width='40' height='20'/>" + probeCell + "</row>" +
                           TableRows(2, "40x20 40x20");
  ASSERT_NE(ShowTable("plain", "enable_selection='true' has_title='true' selection_back='table_own_cell'", rows),
            nullptr);
  m_Window->Events.clear();
  Click(105, 145);  // row 2
  EXPECT_EQ(m_Table->GetSelectedRow(), 2);
  EXPECT_EQ(m_Window->Events, std::vector<std::string>({"table row_selected"}));
  EXPECT_EQ(BackTextures(*m_Table, 2), (std::vector<std::string>{"table_own_cell", "table_own_cell"}));
  m_Window->Events.clear();
  // The second cell starts at window x 140 and row 1 at y 120, so the probe sees the press at
  // local (5, 5).
  Click(145, 125);  // row 1, on the probe in its second cell
  EXPECT_EQ(m_Table->GetSelectedRow(), 1);
  EXPECT_EQ(BackTextures(*m_Table, 2), (std::vector<std::string>{"table_cell", "table_cell"}));
  EXPECT_EQ(BackTextures(*m_Table, 1), (std::vector<std::string>{"table_own_cell", "table_own_cell"}));
  EXPECT_NE(std::find(probeLog.begin(), probeLog.end(), "probe down0 5,5"), probeLog.end())
      << "the press reached the widget in the cell";
  // The log lives on this test's stack, so the factory pointer is cleared before it goes out of
  // scope.
  CProbeWidget::s_FactoryLog = nullptr;
  m_Window->Events.clear();
  // 1 is already selected, 0 is the title, and -1, 4 and 5 lie outside the four rows. None of
  // these changes the selection or sends an event.
  for (const int refused : {1, 0, -1, 4, 5}) m_Table->SelectRow(refused);
  Click(105, 105);  // the title row
  EXPECT_EQ(m_Table->GetSelectedRow(), 1);
  EXPECT_TRUE(m_Window->Events.empty()) << "the same row, the title, and rows outside send nothing";

  // The same rows without enable_selection let a click pass without selecting.
  ASSERT_NE(ShowTable("plain", "", rows), nullptr);
  Click(105, 145);
  EXPECT_EQ(m_Table->GetSelectedRow(), -1) << "selection is off";
  m_Table->SelectRow(2);
  EXPECT_EQ(m_Table->GetSelectedRow(), 2) << "though a script may still select";
}

TEST_F(TableTest, ADoubleClickOnACellBelowTheTitleIsReported) {
  ASSERT_NE(ShowTable("plain", "has_title='true'", TableRows(3, "40x20 40x20")), nullptr);
  m_Window->Events.clear();
  Manager().OnDoubleClick(Vector<int>(105, 105), 0);
  EXPECT_TRUE(m_Window->Events.empty()) << "the title row";
  // (150, 130) is row 1, second column. (250, 130) lies past the table's 80 width, which ends at x
  // 180.
  Manager().OnDoubleClick(Vector<int>(150, 130), 0);
  EXPECT_EQ(m_Window->Events, std::vector<std::string>({"table table_double_click"}));
  m_Window->Events.clear();
  Manager().OnDoubleClick(Vector<int>(250, 130), 0);
  EXPECT_TRUE(m_Window->Events.empty()) << "outside the table";
}

TEST_F(TableTest, RemovingRowsKeepsTheSelectionOnItsRowAndClearingEmptiesTheTable) {
  // Every row is 20 high, the taller of its cells.
  ASSERT_NE(ShowTable("plain", "", TableRows(5, "40x20 30x10")), nullptr);
  m_Table->SelectRow(3);
  m_Table->RemoveRow(1);
  EXPECT_EQ(m_Table->GetSelectedRow(), 2) << "a row above went";
  EXPECT_EQ(m_Table->GetCellsCount(), Vector<int>(2, 4));
  // After row 1 goes, the old row 4 is row 3, with three 20-high rows above it: 60.
  EXPECT_EQ(m_Table->GetCell(3, 0)->GetOffset(), Vector<float>(0, 60)) << "the rows below moved up";
  m_Table->RemoveRow(3);
  EXPECT_EQ(m_Table->GetSelectedRow(), 2) << "a row below went";
  // Only rows 0 to 2 remain, so each of these indices is ignored.
  for (const int outside : {-1, 3, 100}) m_Table->RemoveRow(outside);
  EXPECT_EQ(m_Table->GetCellsCount(), Vector<int>(2, 3));
  m_Table->RemoveRow(2);
  EXPECT_EQ(m_Table->GetSelectedRow(), -1) << "the selected row itself went";
  m_Window->Events.clear();
  m_Table->SelectRow(1);
  EXPECT_EQ(m_Window->Events, std::vector<std::string>({"table row_selected"}));

  // Kept only to compare pointers after the clear; it is never read through.
  const CWidget* content = m_Table->GetCell(0, 0);
  m_Table->ClearTable();
  EXPECT_EQ(m_Table->GetCellsCount(), Vector<int>(0, 0));
  EXPECT_EQ(m_Table->GetSelectedRow(), -1);
  EXPECT_EQ(m_Table->GetCell(0, 0), nullptr);
  // Children are checked after twenty frames, so the test holds whether the widgets leave at once
  // or over the following frames.
  Frame(20);
  for (const vq::gui::WidgetPtrT& child : m_Table->GetChildWidgets())
    EXPECT_NE(child.get(), content) << "the cells' widgets left the table";
  EXPECT_TRUE(m_Table->GetChildWidgets().empty());
  // Clearing drops the shown rows but not those stored at load, so row 0 comes back with its two
  // columns.
  m_Table->AppendStoredRow(0);
  m_Table->FitCells();
  EXPECT_EQ(m_Table->GetCellsCount(), Vector<int>(2, 1)) << "the stored rows stay";
}

TEST_F(TableTest, AStoredRowIsAppendedWithTheTemplatesOfTheLoadAfterTheirGroupWent) {
  // The templates Show loads from are gone when it returns.
  ASSERT_NE(ShowTable("plain", "", "<row><cell><scroll_widget scroll_template='table_bar'/></cell></row>"), nullptr);
  // Both the loaded row and the appended copy hold a scroll widget naming table_bar.
  m_Table->AppendStoredRow(0);
  m_Table->FitCells();
  ASSERT_EQ(m_Table->GetCellsCount(), Vector<int>(1, 2));
  for (int row = 0; row < 2; ++row) {
    const CWidget* cell = m_Table->GetCell(row, 0);
    ASSERT_NE(cell, nullptr);
    ASSERT_EQ(cell->GetChildWidgets().size(), 1u) << row;
    const auto* bar = dynamic_cast<const vq::gui::CScrollWidget*>(cell->GetChildWidgets().front().get());
    ASSERT_NE(bar, nullptr) << row;
    // A preferred width of 20 shows that the template's 20-wide track was applied to the loaded
    // row and to the appended one alike.
    EXPECT_EQ(bar->GetPreferredSize().x, TableBar) << row << ": the bar found its template";
  }
}

TEST_F(TableTest, ATableWithoutATemplateHasNoScrollBarAndNoGrid) {
  // "missing" names no template, so the table has no scroll bar or grid despite table_height, and
  // all three rows still load.
  ASSERT_NE(ShowTable("missing", "table_height='1'", TableRows(3, "40x20")), nullptr);
  EXPECT_EQ(m_Table->GetScrollBar(), nullptr);
  EXPECT_FALSE(m_Table->HasGrid());
  EXPECT_EQ(m_Table->GetCellsCount(), Vector<int>(1, 3));
  // The back image exists but has no texture, so TextureName gives "".
  EXPECT_EQ(BackTextures(*m_Table, 0), (std::vector<std::string>{""}));
  m_Renderer.ClearDraws();
  m_Table->Draw(&m_Renderer.Renderer());
  EXPECT_TRUE(m_Renderer.Draws().empty()) << "cells without images, and no lines";
}

}  // namespace

// What the table tests share: the tables' textures (cell backgrounds, a 300 x 10 grid strip of
// fifteen coloured pieces, a 20-wide scroll bar), their templates, and a table shown through
// the control fixture's window at (100, 100) with its rows written as cell sizes.
#pragma once
#include <string>
#include <vector>

#include "../controls/ControlTestSupport.h"
#include "vq/gui/TableWidget.h"

namespace k47test {

using vq::gui::CTableWidget;
using vq::gui::CTableWidgetPtrT;

inline const CTextureDeclaration g_TableCell(SolidTexture("table_cell", 8, 8, 0xFF303038u));
inline const CTextureDeclaration g_TableOwnCell(SolidTexture("table_own_cell", 8, 8, 0xFF383020u));
inline const CTextureDeclaration g_TableSelected(SolidTexture("table_selected", 8, 8, 0xFF304080u));
inline const CTextureDeclaration g_TableTrack(SolidTexture("table_track", 20, 20, 0xFF303040u));
inline const CTextureDeclaration g_TableKnob(BandsTexture("table_knob", 20, 20,
                                                          {0xFF6060A0u, 0xFF8080C0u, 0xFF404080u, 0xFF808080u}));
// Piece i of the grid strip is band i: 20 wide, its colour telling the pieces apart on screen.
inline const CTextureDeclaration g_TableLines(BandsTexture("table_lines", 20, 10,
                                                           {0xFFFF0000u, 0xFFFF4000u, 0xFFFF8000u, 0xFFFFC000u,
                                                            0xFFFFFF00u, 0xFFC0FF00u, 0xFF80FF00u, 0xFF40FF00u,
                                                            0xFF00FF00u, 0xFF00FF80u, 0xFF00FFFFu, 0xFF0080FFu,
                                                            0xFF0000FFu, 0xFF8000FFu, 0xFFFF00FFu}));
inline const CTextureDeclaration g_TableLinesNarrow(SolidTexture("table_lines_narrow", 14, 10, 0xFFFFFFFFu));

constexpr float TableX = 100;
constexpr float TableY = 100;
constexpr float TableBar = 20;
constexpr int LinesWidth = 300;
constexpr int LinePieceSlot = LinesWidth / CTableWidget::LinePieceCount;

inline const char* const TableTemplates =
    "<scroll_template id='table_bar' back_image='table_track' thumb_image='table_knob' top_image='table_knob' "
    "  bottom_image='table_knob'/>"
    "<table_template id='plain' default_back_image='table_cell' lines_image='table_lines' "
    "  default_selection_back='table_selected'/>"
    "<table_template id='scrolled' default_back_image='table_cell' lines_image='table_lines' "
    "  default_selection_back='table_selected' scroll_template='table_bar'/>"
    "<table_template id='narrow' default_back_image='table_cell' lines_image='table_lines_narrow'/>"
    "<table_template id='stripless' default_back_image='table_cell'/>";

// One "row" entry of cells "<width>x<height>[/flex]" separated by spaces, e.g. "50x20/1 30x20".
inline std::string TableRow(const std::string& _cells, const std::string& _cellExtra = "") {
  std::string row = "<row>";
  std::size_t start = 0;
  while (start < _cells.size()) {
    std::size_t end = _cells.find(' ', start);
    if (end == std::string::npos) end = _cells.size();
    const std::string cell = _cells.substr(start, end - start);
    start = end + 1;
    if (cell.empty()) continue;
    const std::size_t x = cell.find('x');
    const std::size_t slash = cell.find('/');
    row += "<cell width='" + cell.substr(0, x) + "' height='" + cell.substr(x + 1, slash - x - 1) + "'";
    if (slash != std::string::npos) row += " flex='" + cell.substr(slash + 1) + "'";
    row += _cellExtra + "/>";
  }
  return row + "</row>";
}

// The same rows, each of the one cell pattern.
inline std::string TableRows(int _count, const std::string& _cells) {
  std::string rows;
  for (int i = 0; i < _count; ++i) rows += TableRow(_cells);
  return rows;
}

class TableTest : public ControlTest {
 protected:
  // The table "table" at (100, 100) of the template, with the attributes and the row entries.
  CTableWidgetPtrT ShowTable(const std::string& _template, const std::string& _attributes, const std::string& _rows) {
    m_Table = ShowWidget<CTableWidget>("table",
                                       "<table_widget id='table' table_template='" + _template + "' x='100' y='100' " +
                                           _attributes + "><named_object name='rows'><rows>" + _rows +
                                           "</rows></named_object></table_widget>",
                                       TableTemplates);
    return m_Table;
  }

  CTableWidgetPtrT m_Table;
};

}  // namespace k47test

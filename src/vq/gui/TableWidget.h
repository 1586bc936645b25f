// The table: rows of cells in aligned columns. Each cell is a plain widget loaded from its
// entry with a background image of its own; columns take the width their cells ask for and
// flexible columns share what is left. A title row can stay in place while the other rows
// scroll under it, a click can select a row, and the grid lines are cut from one strip image.
#pragma once
#include <array>
#include <vector>

#include "vq/core/Settings.h"
#include "vq/graphics/Image.h"
#include "vq/gui/ImageWidget.h"
#include "vq/gui/ScrollWidget.h"

namespace vq::gui {

class CTableWidget : public CWidget {
 public:
  // The pieces of the grid strip, side by side in this order.
  enum LinePieces {
    PieceTopLeft = 0,
    PieceTopRight,
    PieceBottomLeft,
    PieceBottomRight,
    PieceLeftJunction,
    PieceTopJunction,
    PieceRightJunction,
    PieceBottomJunction,
    PieceCrossing,
    PieceTopEdge,
    PieceBottomEdge,
    PieceLeftEdge,
    PieceRightEdge,
    PieceInnerHorizontal,
    PieceInnerVertical,
    LinePieceCount
  };
  // Arrow step of the table's scroll bar, in pixels.
  static constexpr float ScrollArrowStep = 35.0f;
  // Share of the shown rows' height that one wheel notch scrolls.
  static constexpr float WheelShareOfPage = 0.2f;

  CTableWidget(const IdT& _id, u32 _layer, u32 _broadcastMask);
  ~CTableWidget() override;

  // The cell's content; null outside the grid and for filler cells.
  CWidget* GetCell(int _row, int _column) const;
  // (columns, rows).
  misc::Vector<int> GetCellsCount() const { return misc::Vector<int>(m_ColumnCount, m_RowCount); }
  int GetSelectedRow() const { return m_SelectedRow; }
  // Nothing outside the rows, on the selected row or on a title row.
  void SelectRow(int _row);
  // Appends one row of the entry's "cell" children; the layout follows at FitCells or SetSize.
  void LoadRow(const core::CSettingsGroup& _row, const core::CSettingsGroup& _templates);
  // Sizes the table to its preferred size.
  void FitCells();
  void ClearTable();
  void RemoveRow(int _row);
  // LoadRow of a row entry kept from the last Load.
  void AppendStoredRow(u32 _index);
  void UpdateScrollBar();
  void PositionCells();
  // "row_selected" to the parent.
  virtual void OnRowSelected();

  const std::vector<float>& GetColumnWidths() const { return m_ColumnWidths; }
  const std::vector<float>& GetRowHeights() const { return m_RowHeights; }
  const CScrollWidgetPtrT& GetScrollBar() const { return m_Scroll; }
  const graphics::CImage& GetLinePiece(LinePieces _piece) const { return m_LinePieces[_piece]; }
  // False when the strip is missing or too narrow to hold a pixel in each piece.
  bool HasGrid() const { return m_HasGrid; }

  void SetSize(float _width, float _height) override;
  misc::Vector<float> GetPreferredSize() const override;
  // Forwards first; the scroll bar's "value_changed" moves the cells.
  void OnChildAction(const char* _event, CWidget* _child) override;
  bool OnMouseDown(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast) override;
  bool OnDoubleClick(const misc::Vector<int>& _pos, int _modifiers, bool _broadcast) override;
  bool OnMouseWheel(const misc::Vector<int>& _pos, int _delta, int _modifiers, bool _broadcast) override;
  // Template "table_template": cell backgrounds, grid strip, scroll bar; the widget's entry:
  // shown rows, title, selection and the rows; then the common keys.
  void Load(const core::CSettingsGroup& _settings, const core::CSettingsGroup& _templates) override;
  // The shown children, then the cells and the grid lines over them.
  void DoDraw(graphics::CRenderer* _renderer) const override;

 private:
  struct Cell {
    WidgetPtrT Content;
    CImageWidgetPtrT Back;
    int Flex = 0;
    IdT BackImage;
    misc::Vector<float> Size;

    void SetSize(float _width, float _height);
    void SetOffset(float _x, float _y);
    void SetBackImage(bool _useGiven, const IdT& _imageId);
    bool IsFiller() const { return !Content; }
  };
  using RowT = std::vector<Cell>;
  // The sizes the cells ask for, by row and by column.
  struct Metrics {
    std::vector<float> RowHeights;
    std::vector<float> ColumnWidths;
    std::vector<int> ColumnFlexes;
    float TotalFlex = 0.0f;
    float FixedWidth = 0.0f;
  };

  Metrics Measure() const;
  static misc::Vector<float> NaturalSize(const Cell& _cell);
  void FillRows();
  void RemoveCellWidgets(const RowT& _row);
  float ScrollBarWidth() const;
  bool IsScrollBarEnabled() const;
  bool ScrollsUnderTitle() const;
  // The widths and heights of the last SetSize; 0 past their end.
  float ColumnWidth(int _column) const;
  float RowHeight(int _row) const;
  // The height of the first shown rows, or of all rows.
  float ShownHeight() const;
  void CutLinePieces(const graphics::CImage& _strip);
  // The cells of a row, backs under contents, drawn even though they are hidden.
  void DrawRow(graphics::CRenderer& _renderer, int _row) const;
  void DrawGrid(graphics::CRenderer& _renderer, bool _titlePart) const;
  void DrawPiece(graphics::CRenderer& _renderer, LinePieces _piece, float _x, float _y, float _width,
                 float _height) const;

  std::vector<RowT> m_Cells;
  IdT m_DefaultBackImage;
  int m_ColumnCount = 0;
  int m_RowCount = 0;
  std::vector<float> m_ColumnWidths;
  std::vector<float> m_RowHeights;
  int m_ShownRows = 0;
  CScrollWidgetPtrT m_Scroll;
  bool m_HasTitle = false;
  bool m_EnableSelection = false;
  IdT m_SelectionBack;
  int m_SelectedRow = -1;
  std::array<graphics::CImage, LinePieceCount> m_LinePieces;
  bool m_HasGrid = false;
  std::vector<core::SettingsGroupPtrT> m_StoredRows;
  // A copy of the GUI templates of the last Load: the group a caller loads from may go before
  // a stored row is appended.
  core::SettingsGroupPtrT m_Templates;
};

using CTableWidgetPtrT = boost::intrusive_ptr<CTableWidget>;

}  // namespace vq::gui

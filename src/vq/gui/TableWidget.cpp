// The table's rows and cells: loading them from settings, sizing columns and rows from what
// the cells ask for, scrolling the rows under the title, selection and the table's input.
#include "vq/gui/TableWidget.h"

#include <algorithm>
#include <cstring>

#include "vq/gui/LayoutBox.h"
#include "vq/gui/WidgetSettings.h"

namespace vq::gui {

namespace {

// Hidden and disabled together, so a shut scroll bar is neither drawn nor takes input.
constexpr u32 Shut = CBaseWidget::FlagHidden | CBaseWidget::FlagDisabled;
// The bar follows the table's right edge and stretches with its height when the table is resized.
constexpr u32 ScrollAnchors = CWidget::AnchorRight | CWidget::AnchorTop | CWidget::AnchorBottom;

// Converts the integer mouse position to float and tests it against the widget's polygon.
bool Contains(const CBaseWidget& _widget, const misc::Vector<int>& _pos) {
  return _widget.GetPoly().IsContains(static_cast<float>(_pos.x), static_cast<float>(_pos.y));
}

}  // namespace

// Stores the size and gives the content and back the same size. A filler cell has neither, so it
// only records the size.
void CTableWidget::Cell::SetSize(float _width, float _height) {
  Size = misc::Vector<float>(_width, _height);
  if (Content) Content->SetSize(_width, _height);
  if (Back) Back->SetSize(_width, _height);
}

// Content and back share one offset, so the back image lies exactly under the content.
void CTableWidget::Cell::SetOffset(float _x, float _y) {
  if (Content) Content->SetOffset(_x, _y);
  if (Back) Back->SetOffset(_x, _y);
}

// Passing true shows the given image, such as the selection back. Passing false restores the
// cell's own BackImage. The box drawing is reapplied after each image change.
void CTableWidget::Cell::SetBackImage(bool _useGiven, const IdT& _imageId) {
  if (!Back) return;
  Back->SetImage(_useGiven ? _imageId : BackImage);
  Back->DrawAsBox();
}

// Clip drawing keeps cells that are scrolled past the table's bounds from being drawn outside it.
CTableWidget::CTableWidget(const IdT& _id, u32 _layer, u32 _broadcastMask) : CWidget(_id, _layer, _broadcastMask) {
  AddFlags(FlagClipDraw);
}

CTableWidget::~CTableWidget() = default;

// The row size is checked as well as the counts. Filler cells that FillRows added have no Content,
// so they yield null.
CWidget* CTableWidget::GetCell(int _row, int _column) const {
  if (_row < 0 || _row >= m_RowCount || _column < 0 || _column >= m_ColumnCount) return nullptr;
  const RowT& row = m_Cells[static_cast<std::size_t>(_row)];
  if (static_cast<std::size_t>(_column) >= row.size()) return nullptr;
  return row[static_cast<std::size_t>(_column)].Content.get();
}

void CTableWidget::SelectRow(int _row) {
  // A title row stays unselectable. Selecting the row that is already selected raises no second
  // event.
  if (_row < 0 || _row >= m_RowCount || _row == m_SelectedRow || (m_HasTitle && _row == 0)) return;
  // The old selection is checked against the row count, because rows may have been removed since
  // it was set.
  if (m_SelectedRow >= 0 && m_SelectedRow < m_RowCount)
    for (Cell& cell : m_Cells[static_cast<std::size_t>(m_SelectedRow)]) cell.SetBackImage(false, IdT());
  m_SelectedRow = _row;
  for (Cell& cell : m_Cells[static_cast<std::size_t>(_row)]) cell.SetBackImage(true, m_SelectionBack);
  // Raised after the new backs are set, so a listener reading GetSelectedRow sees the new row.
  OnRowSelected();
}

void CTableWidget::OnRowSelected() { RaiseEvent("row_selected"); }

// Walks the siblings from the first "cell" child and builds one cell per "cell" entry. Every entry
// walked counts toward visited, so the column count follows the number of entries walked, not the
// number of cells built.
void CTableWidget::LoadRow(const core::CSettingsGroup& _row, const core::CSettingsGroup& _templates) {
  RowT row;
  int visited = 0;
  const core::CSettingsGroup* entry = _row.GetChildRef("cell");
  for (; entry; entry = entry->GetNextSiblingRef()) {
    ++visited;
    if (std::strcmp(entry->GetId().c_str(), "cell") != 0) continue;
    Cell cell;
    // A plain widget built from the entry and the templates. It is hidden as a child, so the
    // table's own row drawing is what shows it.
    cell.Content = new CWidget(IdT(), LayerTop, 0);
    cell.Content->Load(*entry, _templates);
    cell.Content->AddFlags(FlagHidden);
    const std::string& ownBack = entry->GetValue("back_image");
    // An empty "back_image" falls back to the template's default background.
    cell.BackImage = ownBack.empty() ? m_DefaultBackImage : IdT(ownBack.c_str());
    cell.Back = new CImageWidget(cell.BackImage, IdT(), LayerTop, 0);
    cell.Back->AddFlags(FlagHidden);
    cell.Back->DrawAsBox();
    // A flex of 0 makes the column fixed width in Measure. A positive flex makes the column share
    // the width that is left over.
    entry->ReadInt("flex", cell.Flex);
    // Both widgets become children of the table, so RemoveCellWidgets can take them out again.
    AddWidget(cell.Back);
    AddWidget(cell.Content);
    row.push_back(cell);
  }
  m_Cells.push_back(row);
  // Example: rows of 2 and then 3 entries give 3 columns, and FillRows pads the first row with one
  // filler cell.
  m_ColumnCount = std::max(m_ColumnCount, visited);
  ++m_RowCount;
  FillRows();
}

// resize appends default Cells. These have no Content or Back, so IsFiller is true for them and
// Measure skips them.
void CTableWidget::FillRows() {
  for (RowT& row : m_Cells)
    if (row.size() < static_cast<std::size_t>(m_ColumnCount)) row.resize(static_cast<std::size_t>(m_ColumnCount));
}

// SetSize then spreads the widths, sizes the cells and positions them through UpdateScrollBar.
void CTableWidget::FitCells() {
  const misc::Vector<float> preferred = GetPreferredSize();
  SetSize(preferred.x, preferred.y);
}

void CTableWidget::RemoveCellWidgets(const RowT& _row) {
  for (const Cell& cell : _row) {
    if (cell.Content) RemoveWidget(cell.Content);
    if (cell.Back) RemoveWidget(cell.Back);
  }
}

void CTableWidget::ClearTable() {
  if (m_ColumnCount > 0 && m_RowCount > 0) {
    // Focus is dropped before the cells go, so no removed child stays focused.
    SetChildFocused(nullptr);
    for (const RowT& row : m_Cells) RemoveCellWidgets(row);
  }
  m_Cells.clear();
  m_ColumnCount = 0;
  m_RowCount = 0;
  // With the cached sizes cleared, ColumnWidth and RowHeight give 0 until the next SetSize.
  m_ColumnWidths.clear();
  m_RowHeights.clear();
  m_SelectedRow = -1;
}

void CTableWidget::RemoveRow(int _row) {
  if (_row < 0 || _row >= m_RowCount) return;
  const std::size_t index = static_cast<std::size_t>(_row);
  RemoveCellWidgets(m_Cells[index]);
  m_Cells.erase(m_Cells.begin() + static_cast<std::ptrdiff_t>(index));
  if (index < m_RowHeights.size()) m_RowHeights.erase(m_RowHeights.begin() + static_cast<std::ptrdiff_t>(index));
  --m_RowCount;
  // Because rows were padded by FillRows, the longest remaining row gives the column count.
  m_ColumnCount = 0;
  for (const RowT& row : m_Cells) m_ColumnCount = std::max(m_ColumnCount, static_cast<int>(row.size()));
  // The selection keeps naming the same row, or none when that row went.
  if (m_SelectedRow == _row)
    m_SelectedRow = -1;
  else if (m_SelectedRow > _row)
    --m_SelectedRow;
  // Moves the rows below up using the heights already cached. Nothing is measured again until the
  // next SetSize.
  PositionCells();
}

void CTableWidget::AppendStoredRow(u32 _index) {
  // Does nothing before a Load has copied the templates, and does nothing for an index past the
  // stored rows.
  if (_index < m_StoredRows.size() && m_Templates) LoadRow(*m_StoredRows[_index], *m_Templates);
}

misc::Vector<float> CTableWidget::NaturalSize(const Cell& _cell) {
  if (!_cell.Content) return misc::Vector<float>();
  const LayoutBoxPtrT box = _cell.Content->GetLayoutBox();
  // A content widget without a layout box asks for no space.
  return box ? box->GetPreferredSize() : misc::Vector<float>();
}

// Each row takes the height of its tallest cell, and each column takes the width of its widest
// cell and its largest flex; fillers ask for nothing. Example: widths 50, 80, 30 with flexes 0, 2,
// 1 give TotalFlex 3 and FixedWidth 50.
CTableWidget::Metrics CTableWidget::Measure() const {
  Metrics m;
  m.RowHeights.assign(static_cast<std::size_t>(m_RowCount), 0.0f);
  m.ColumnWidths.assign(static_cast<std::size_t>(m_ColumnCount), 0.0f);
  m.ColumnFlexes.assign(static_cast<std::size_t>(m_ColumnCount), 0);
  for (std::size_t r = 0; r < m_Cells.size(); ++r) {
    const RowT& row = m_Cells[r];
    // The bound on ColumnWidths keeps a row longer than m_ColumnCount from indexing past the
    // vectors.
    for (std::size_t c = 0; c < row.size() && c < m.ColumnWidths.size(); ++c) {
      if (row[c].IsFiller()) continue;
      const misc::Vector<float> natural = NaturalSize(row[c]);
      m.RowHeights[r] = std::max(m.RowHeights[r], natural.y);
      m.ColumnWidths[c] = std::max(m.ColumnWidths[c], natural.x);
      m.ColumnFlexes[c] = std::max(m.ColumnFlexes[c], row[c].Flex);
    }
  }
  for (std::size_t c = 0; c < m.ColumnWidths.size(); ++c) {
    m.TotalFlex += static_cast<float>(m.ColumnFlexes[c]);
    if (m.ColumnFlexes[c] == 0) m.FixedWidth += m.ColumnWidths[c];
  }
  return m;
}

misc::Vector<float> CTableWidget::GetPreferredSize() const {
  const Metrics m = Measure();
  // The width at which every flexible column gets at least its own width from the share.
  float unit = 0.0f;
  // Example with widths 80 and 30 and flexes 2 and 1 out of 3: the terms are 80*3/2=120 and
  // 30*3/1=90. The unit is 120, so the columns get 80 and 40.
  for (std::size_t c = 0; c < m.ColumnWidths.size(); ++c)
    if (m.ColumnFlexes[c] > 0)
      unit = std::max(unit, m.ColumnWidths[c] * m.TotalFlex / static_cast<float>(m.ColumnFlexes[c]));
  float height = 0.0f;
  // A positive "table_height" below the row count limits the height to that many rows from the
  // top, title included. Otherwise every row counts.
  const bool someShown = m_ShownRows > 0 && m_ShownRows < m_RowCount;
  const int counted = someShown ? m_ShownRows : m_RowCount;
  for (int r = 0; r < counted; ++r) height += m.RowHeights[static_cast<std::size_t>(r)];
  // The bar's width is counted even while the bar is shut.
  const float scrollWidth = m_Scroll ? m_Scroll->GetSize().x : 0.0f;
  return misc::Vector<float>(unit + m.FixedWidth + scrollWidth, height);
}

float CTableWidget::ScrollBarWidth() const { return m_Scroll ? m_Scroll->GetSize().x : 0.0f; }

bool CTableWidget::IsScrollBarEnabled() const { return m_Scroll && !(m_Scroll->GetFlags() & FlagDisabled); }

float CTableWidget::ColumnWidth(int _column) const {
  const std::size_t c = static_cast<std::size_t>(_column);
  return _column >= 0 && c < m_ColumnWidths.size() ? m_ColumnWidths[c] : 0.0f;
}

float CTableWidget::RowHeight(int _row) const {
  const std::size_t r = static_cast<std::size_t>(_row);
  return _row >= 0 && r < m_RowHeights.size() ? m_RowHeights[r] : 0.0f;
}

float CTableWidget::ShownHeight() const {
  const int counted = m_ShownRows > 0 && m_ShownRows < m_RowCount ? m_ShownRows : m_RowCount;
  float height = 0.0f;
  for (int r = 0; r < counted; ++r) height += RowHeight(r);
  return height;
}

void CTableWidget::SetSize(float _width, float _height) {
  CWidget::SetSize(_width, _height);
  // The bar's width is taken off only while it is enabled, so a shut bar leaves its width to the
  // flexible columns.
  const float available = GetSize().x - (IsScrollBarEnabled() ? ScrollBarWidth() : 0.0f);
  Metrics m = Measure();
  for (std::size_t c = 0; c < m.ColumnWidths.size(); ++c)
    if (m.ColumnFlexes[c] > 0)
      m.ColumnWidths[c] = static_cast<float>(m.ColumnFlexes[c]) * (available - m.FixedWidth) / m.TotalFlex;
  m_ColumnWidths = m.ColumnWidths;
  m_RowHeights = m.RowHeights;
  for (std::size_t r = 0; r < m_Cells.size(); ++r)
    for (std::size_t c = 0; c < m_Cells[r].size(); ++c) m_Cells[r][c].SetSize(ColumnWidth(int(c)), RowHeight(int(r)));
  UpdateScrollBar();
}

void CTableWidget::UpdateScrollBar() {
  // An empty table returns before PositionCells as well.
  if (m_ColumnCount == 0 || m_RowCount == 0) return;
  if (m_Scroll) {
    // With no row limit, or with all rows fitting, the bar is emptied and shut.
    if (m_ShownRows < 1 || m_RowCount <= m_ShownRows) {
      m_Scroll->SetMaxValue(0);
      m_Scroll->SetPageSize(0);
      m_Scroll->AddFlags(Shut);
    } else {
      float total = 0.0f;
      for (int r = 0; r < m_RowCount; ++r) total += RowHeight(r);
      float visible = ShownHeight();
      const float titleHeight = m_HasTitle ? RowHeight(0) : 0.0f;
      total -= titleHeight;
      // The title does not scroll. Example: ten rows of 20, five shown, with a title: max 180,
      // page 80, and one wheel notch scrolls 16.
      visible -= titleHeight;
      m_Scroll->RemFlags(Shut);
      m_Scroll->SetMaxValue(total);
      m_Scroll->SetPageSize(visible);
      m_Scroll->SetMouseWheelK(visible * WheelShareOfPage);
      // Placed at the right edge below the title, running to the table's bottom.
      m_Scroll->SetOffset(GetSize().x - ScrollBarWidth(), titleHeight);
      m_Scroll->SetSize(ScrollBarWidth(), GetSize().y - titleHeight);
    }
  }
  PositionCells();
}

void CTableWidget::PositionCells() {
  // Rows start one scroll value up. The title is pinned at 0, yet y still advances by its height.
  // Example: value 30 and a 20-high title put row 1 at -10, partly under the title.
  float y = m_Scroll ? -m_Scroll->GetValue() : 0.0f;
  for (std::size_t r = 0; r < m_Cells.size(); ++r) {
    float x = 0.0f;
    const bool title = m_HasTitle && r == 0;
    for (std::size_t c = 0; c < m_Cells[r].size(); ++c) {
      m_Cells[r][c].SetOffset(x, title ? 0.0f : y);
      x += ColumnWidth(int(c));
    }
    y += RowHeight(int(r));
  }
}

void CTableWidget::OnChildAction(const char* _event, CWidget* _child) {
  CWidget::OnChildAction(_event, _child);
  // Only the table's own bar moves the cells. Other children's events just pass to the base.
  if (_child && _child == m_Scroll.get() && std::strcmp(_event, "value_changed") == 0) PositionCells();
}

bool CTableWidget::OnMouseDown(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast) {
  // Every row is tested, the title included, but SelectRow refuses the title. Selection happens
  // before the base handling.
  if (m_EnableSelection)
    for (int r = 0; r < m_RowCount; ++r)
      for (const Cell& cell : m_Cells[static_cast<std::size_t>(r)])
        if (cell.Content && Contains(*cell.Content, _pos)) SelectRow(r);
  return CWidget::OnMouseDown(_pos, _button, _modifiers, _broadcast);
}

bool CTableWidget::OnDoubleClick(const misc::Vector<int>& _pos, int _modifiers, bool _broadcast) {
  // The title row is skipped. The event is raised once per cell under the pointer.
  for (int r = m_HasTitle ? 1 : 0; r < m_RowCount; ++r)
    for (const Cell& cell : m_Cells[static_cast<std::size_t>(r)])
      if (cell.Content && Contains(*cell.Content, _pos)) RaiseEvent("table_double_click");
  return CWidget::OnDoubleClick(_pos, _modifiers, _broadcast);
}

bool CTableWidget::OnMouseWheel(const misc::Vector<int>& _pos, int _delta, int _modifiers, bool _broadcast) {
  if (CWidget::OnMouseWheel(_pos, _delta, _modifiers, _broadcast)) return true;
  if (!m_Scroll) return false;
  // Children handle the wheel first. Otherwise it goes to the bar and counts as handled even while
  // the bar is shut.
  m_Scroll->OnMouseWheel(_pos, _delta, _modifiers, _broadcast);
  return true;
}

void CTableWidget::Load(const core::CSettingsGroup& _settings, const core::CSettingsGroup& _templates) {
  // Old cells are removed first. The templates are copied so that AppendStoredRow can build rows
  // after the caller's group is gone.
  ClearTable();
  m_Templates.reset(new core::CSettingsGroup());
  _templates.CopyTo(*m_Templates);
  const core::CSettingsGroup& tmpl = FindWidgetTemplate(_settings, _templates, "table_template");
  m_DefaultBackImage = tmpl.GetValue("default_back_image").c_str();
  CutLinePieces(graphics::CImage(tmpl.GetValue("lines_image").c_str()));

  _settings.ReadInt("table_height", m_ShownRows);
  // An absent key keeps the previous setting.
  if (_settings.IsValue("has_title")) m_HasTitle = _settings.GetBool("has_title");
  if (_settings.IsValue("enable_selection")) m_EnableSelection = _settings.GetBool("enable_selection");
  m_SelectionBack = _settings.GetValue("selection_back").c_str();
  // An empty "selection_back" falls back to the template's default.
  if (m_SelectionBack.empty()) m_SelectionBack = tmpl.GetValue("default_selection_back").c_str();

  if (!tmpl.GetValue("scroll_template").empty()) {
    // A bar of an earlier load would otherwise stay among the children beside the new one.
    if (m_Scroll) RemoveWidget(m_Scroll);
    const graphics::CImage none;
    // Built with empty images and then loaded from the table template. It stays shut until
    // UpdateScrollBar finds more rows than are shown.
    m_Scroll = new CScrollWidget(none, none, none, none, true, IdT(), LayerTop, 0);
    m_Scroll->Load(tmpl, _templates);
    m_Scroll->AddFlags(Shut);
    m_Scroll->SetButtonValue(ScrollArrowStep);
  }

  // Only "row" children are kept, each copied so it outlives the caller's settings.
  m_StoredRows.clear();
  const core::CSettingsGroup& rows = _settings.GetNamedChild("rows");
  for (const core::CSettingsGroup* row = rows.GetFirstChildRef(); row; row = row->GetNextSiblingRef()) {
    if (std::strcmp(row->GetId().c_str(), "row") != 0) continue;
    const core::SettingsGroupPtrT copy(new core::CSettingsGroup());
    row->CopyTo(*copy);
    m_StoredRows.push_back(copy);
  }
  for (const core::SettingsGroupPtrT& row : m_StoredRows) {
    LoadRow(*row, _templates);
    // Title cells lie over the rows that scroll under them.
    if (m_HasTitle && m_RowCount == 1)
      for (const Cell& cell : m_Cells.front()) {
        if (cell.Back) cell.Back->SetLayer(LayerAlwaysOnTop);
        if (cell.Content) cell.Content->SetLayer(LayerAlwaysOnTop);
      }
  }
  FillRows();
  // The size is fitted before the bar is placed. The bar is first set to the full height, and
  // UpdateScrollBar then moves it below the title.
  FitCells();
  if (m_Scroll) {
    m_Scroll->SetValue(0);
    m_Scroll->SetAnchors(ScrollAnchors);
    m_Scroll->SetOffset(GetSize().x - ScrollBarWidth(), 0);
    m_Scroll->SetSize(ScrollBarWidth(), GetSize().y);
    AddWidget(m_Scroll);
    UpdateScrollBar();
  }
  // The base Load runs last, after the rows and the bar exist.
  CWidget::Load(_settings, _templates);
}

}  // namespace vq::gui

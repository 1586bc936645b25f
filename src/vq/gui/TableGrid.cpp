// The table's drawing: its cells in its own order and the grid lines over them, cut from one
// strip of fifteen pieces. With a title row the rows below it are clipped under the title.
#include <algorithm>
#include <memory>
#include <vector>

#include "vq/graphics/Renderer.h"
#include "vq/gui/TableWidget.h"
#include "vq/misc/Poly.h"

namespace vq::gui {

void CTableWidget::CutLinePieces(const graphics::CImage& _strip) {
  graphics::CImage strip(_strip);
  strip.SetFlags(graphics::CImage::FlagIntDest);
  const misc::Vector<int> size = strip.GetTextureSize();
  const int slot = size.x / LinePieceCount;
  // One pixel of each slot is left out on either side, against bleeding between pieces.
  const int pieceWidth = slot - 2;
  for (int i = 0; i < LinePieceCount; ++i) {
    m_LinePieces[static_cast<std::size_t>(i)] = strip;
    m_LinePieces[static_cast<std::size_t>(i)].SetSourceRect(misc::Rect<int>(i * slot + 1, 0, pieceWidth, size.y));
  }
  // A narrower strip would give pieces of no pixels (or, at a width of -1, the whole strip).
  m_HasGrid = pieceWidth > 0 && size.y > 0;
}

void CTableWidget::DrawPiece(graphics::CRenderer& _renderer, LinePieces _piece, float _x, float _y, float _width,
                             float _height) const {
  m_LinePieces[_piece].Draw(_renderer, misc::Rect<float>(_x, _y, _width, _height));
}

void CTableWidget::DrawRow(graphics::CRenderer& _renderer, int _row) const {
  for (const Cell& cell : m_Cells[static_cast<std::size_t>(_row)]) {
    if (cell.Back) cell.Back->Draw(&_renderer);
    if (cell.Content) cell.Content->Draw(&_renderer);
  }
}

bool CTableWidget::ScrollsUnderTitle() const { return m_HasTitle && m_ShownRows > 0 && m_ShownRows < m_RowCount; }

void CTableWidget::DoDraw(graphics::CRenderer* _renderer) const {
  CWidget::DoDraw(_renderer);
  if (!_renderer) return;
  graphics::CRenderer& renderer = *_renderer;
  const bool titlePart = ScrollsUnderTitle();
  if (titlePart) DrawRow(renderer, 0);
  DrawGrid(renderer, titlePart);
}

void CTableWidget::DrawGrid(graphics::CRenderer& _renderer, bool _titlePart) const {
  float lw = 0.0f;
  float lh = 0.0f;
  if (m_HasGrid) {
    const misc::Rect<short>& source = m_LinePieces[PieceTopLeft].GetSourceRect();
    lw = static_cast<float>(source.Width);
    lh = static_cast<float>(source.Height);
  }
  float width = 0.0f;
  std::vector<float> columnEdges;
  for (int c = 0; c < m_ColumnCount; ++c) {
    width += ColumnWidth(c);
    if (c + 1 < m_ColumnCount) columnEdges.push_back(width);
  }
  const float s = IsScrollBarEnabled() ? -m_Scroll->GetValue() : 0.0f;
  float height = 0.0f;
  // Row boundaries whose pieces lie wholly outside the table's own clip are left out: scrolled
  // tables have many.
  std::vector<float> rowEdges;
  for (int r = 0; r < m_RowCount; ++r) {
    height += RowHeight(r);
    const float y = s + height;
    if (r + 1 < m_RowCount && y + lh / 2 >= 0.0f && y - lh / 2 <= GetSize().y) rowEdges.push_back(y);
  }
  const float shown = ShownHeight();
  const float h0 = RowHeight(0);
  const float right = width - lw;
  const float bottom = shown - lh;

  if (_titlePart && m_HasGrid) {
    DrawPiece(_renderer, PieceTopEdge, 0, 0, width, lh);
    DrawPiece(_renderer, PieceLeftEdge, 0, 0, lw, shown);
    DrawPiece(_renderer, PieceRightEdge, right, 0, lw, shown);
    DrawPiece(_renderer, PieceInnerHorizontal, 0, h0 - lh / 2, width, lh);
    for (float x : columnEdges) {
      DrawPiece(_renderer, PieceInnerVertical, x - lw / 2, 0, lw, h0);
      DrawPiece(_renderer, PieceCrossing, x - lw / 2, h0 - lh / 2, lw, lh);
    }
    DrawPiece(_renderer, PieceLeftJunction, 0, h0 - lh / 2, lw, lh);
    DrawPiece(_renderer, PieceRightJunction, right, h0 - lh / 2, lw, lh);
  }
  // The rows below the title slide under it.
  std::unique_ptr<graphics::CRenderStateGuard> clip;
  if (_titlePart) {
    clip.reset(new graphics::CRenderStateGuard(_renderer));
    _renderer.SetClipPoly(misc::Poly4FromRect(misc::Rect<float>(0, h0, width, shown - h0)));
  }
  // Upper rows over lower ones where cells overlap. Rows wholly outside the table's own clip
  // leave no pixel; a row's widgets may reach past it by the tallest row's height at most.
  std::vector<float> rowTops(static_cast<std::size_t>(m_RowCount));
  float top = m_Scroll ? -m_Scroll->GetValue() : 0.0f;
  float reach = 0.0f;
  for (int r = 0; r < m_RowCount; ++r) {
    rowTops[static_cast<std::size_t>(r)] = top;
    top += RowHeight(r);
    reach = std::max(reach, RowHeight(r));
  }
  for (int r = m_RowCount - 1; r >= (_titlePart ? 1 : 0); --r) {
    const float rowTop = rowTops[static_cast<std::size_t>(r)];
    if (rowTop + RowHeight(r) + reach < 0.0f || rowTop - reach > GetSize().y) continue;
    DrawRow(_renderer, r);
  }
  if (!m_HasGrid) return;

  for (float y : rowEdges) DrawPiece(_renderer, PieceInnerHorizontal, 0, y - lh / 2, width, lh);
  for (float x : columnEdges) DrawPiece(_renderer, PieceInnerVertical, x - lw / 2, s, lw, height);
  for (float y : rowEdges)
    for (float x : columnEdges) DrawPiece(_renderer, PieceCrossing, x - lw / 2, y - lh / 2, lw, lh);
  DrawPiece(_renderer, PieceTopEdge, 0, 0, width, lh);
  DrawPiece(_renderer, PieceBottomEdge, 0, bottom, width, lh);
  DrawPiece(_renderer, PieceLeftEdge, 0, 0, lw, shown);
  DrawPiece(_renderer, PieceRightEdge, right, 0, lw, shown);
  for (float x : columnEdges) {
    DrawPiece(_renderer, PieceTopJunction, x - lw / 2, 0, lw, lh);
    DrawPiece(_renderer, PieceBottomJunction, x - lw / 2, bottom, lw, lh);
  }
  for (float y : rowEdges) {
    DrawPiece(_renderer, PieceLeftJunction, 0, y - lh / 2, lw, lh);
    DrawPiece(_renderer, PieceRightJunction, right, y - lh / 2, lw, lh);
  }
  DrawPiece(_renderer, PieceTopLeft, 0, 0, lw, lh);
  DrawPiece(_renderer, PieceTopRight, right, 0, lw, lh);
  DrawPiece(_renderer, PieceBottomRight, right, bottom, lw, lh);
  DrawPiece(_renderer, PieceBottomLeft, 0, bottom, lw, lh);
}

}  // namespace vq::gui

// The table's grid: the fifteen pieces cut from the strip, the order and places they are drawn
// in over the cells (lower rows first), the inner lines moving with the scroll bar while the
// edges stay, and strips too narrow to cut.
#include <algorithm>
#include <cmath>
#include <map>

#include "DrawnQuads.h"
#include "TableTestSupport.h"

namespace {

using namespace k47test;
using vq::misc::Rect;

// A drawn grid piece: its index in the strip and its rectangle in the window.
struct Piece {
  int Index;
  Rect<float> Bounds;
  bool operator==(const Piece& _other) const { return Index == _other.Index && Bounds == _other.Bounds; }
};

std::ostream& operator<<(std::ostream& _out, const Piece& _piece) {
  const Rect<float>& r = _piece.Bounds;
  return _out << _piece.Index << "@(" << r.X << "," << r.Y << " " << r.Width << "x" << r.Height << ")";
}

class TableGridTest : public TableTest {
 protected:
  // What drawing the table drew: the quads of the strip as pieces (told apart by where they
  // start in the strip) and the other quads (the cells' backs, the scroll bar).
  void DrawTable() {
    m_Renderer.ClearDraws();
    m_Table->Draw(&m_Renderer.Renderer());
    const std::vector<DrawnQuad> quads = DrawnQuads(m_Renderer);
    m_Pieces.clear();
    m_Cells.clear();
    if (quads.empty()) return;
    // The corner drawn last is a piece of the strip.
    const vq::graphics::CDeviceTexture* strip = quads.back().Texture;
    for (const DrawnQuad& quad : quads) {
      const int index = quad.Texture == strip ? PieceAt(quad.MinU) : -1;
      if (index < 0)
        m_Cells.push_back(quad.Bounds);
      else
        m_Pieces.push_back(Piece{index, quad.Bounds});
    }
  }
  // The piece whose slot starts a pixel before _u across the strip, or -1.
  static int PieceAt(float _u) {
    const float x = _u * LinesWidth - 1;
    const int index = static_cast<int>(std::lround(x / LinePieceSlot));
    const bool onSlot = std::fabs(x - static_cast<float>(index * LinePieceSlot)) < 0.01f;
    return onSlot && index >= 0 && index < CTableWidget::LinePieceCount ? index : -1;
  }

  std::vector<Piece> m_Pieces;
  std::vector<Rect<float>> m_Cells;
};

TEST_F(TableGridTest, TheStripIsCutIntoFifteenPiecesWithAPixelLeftOutOnEachSide) {
  ASSERT_NE(ShowTable("plain", "", TableRow("40x20")), nullptr);
  ASSERT_TRUE(m_Table->HasGrid());
  for (int i = 0; i < CTableWidget::LinePieceCount; ++i) {
    const vq::graphics::CImage& piece = m_Table->GetLinePiece(static_cast<CTableWidget::LinePieces>(i));
    ASSERT_TRUE(piece.HasSourceRect()) << i;
    EXPECT_EQ(piece.GetSourceRect(), Rect<short>(static_cast<short>(i * LinePieceSlot + 1), 0, 18, 10)) << i;
    EXPECT_EQ(piece.GetFlags(), vq::graphics::CImage::FlagIntDest) << i;
  }
}

TEST_F(TableGridTest, LinesAreDrawnOverTheCellsInTheirOrder) {
  ASSERT_NE(ShowTable("plain", "", TableRow("40x20 60x20") + TableRow("40x30 60x30")), nullptr);
  DrawTable();
  // W = 100, V = H = 50, a column boundary at 40 and a row boundary at 20; pieces 18 x 10.
  const std::vector<Piece> expected = {
      {13, {100, 115, 100, 10}},                                                      // inner lines, crossings
      {14, {131, 100, 18, 50}},  {8, {131, 115, 18, 10}},  {9, {100, 100, 100, 10}},  // edges
      {10, {100, 140, 100, 10}}, {11, {100, 100, 18, 50}}, {12, {182, 100, 18, 50}},
      {5, {131, 100, 18, 10}},  // top and bottom, then left and right junctions
      {7, {131, 140, 18, 10}},   {4, {100, 115, 18, 10}},  {6, {182, 115, 18, 10}},
      {0, {100, 100, 18, 10}},  // corners
      {1, {182, 100, 18, 10}},   {3, {182, 140, 18, 10}},  {2, {100, 140, 18, 10}},
  };
  EXPECT_EQ(m_Pieces, expected);
  ASSERT_FALSE(m_Cells.empty());
  EXPECT_GE(m_Cells.front().Y, 120.0f) << "the lower row first";
  EXPECT_LT(m_Cells.back().Y, 120.0f);

  ASSERT_NE(ShowTable("plain", "", TableRow("40x20")), nullptr);
  DrawTable();
  std::vector<int> order;
  for (const Piece& piece : m_Pieces) order.push_back(piece.Index);
  EXPECT_EQ(order, (std::vector<int>{9, 10, 11, 12, 0, 1, 3, 2})) << "one cell: edges and corners only";
}

TEST_F(TableGridTest, InnerLinesMoveWithTheScrollBarWhileTheEdgesStay) {
  ASSERT_NE(ShowTable("scrolled", "table_height='2'", TableRows(4, "40x20 40x20")), nullptr);
  m_Table->GetScrollBar()->SetValue(5);
  DrawTable();
  // W = 80, V = 40, H = 80, rows scrolled up by 5: boundaries at 15, 35 and 55.
  std::map<int, std::vector<Rect<float>>> byPiece;
  for (const Piece& piece : m_Pieces) byPiece[piece.Index].push_back(piece.Bounds);
  EXPECT_EQ(byPiece[9], (std::vector<Rect<float>>{{100, 100, 80, 10}}));
  EXPECT_EQ(byPiece[10], (std::vector<Rect<float>>{{100, 130, 80, 10}}));
  EXPECT_EQ(byPiece[5], (std::vector<Rect<float>>{{131, 100, 18, 10}}));
  EXPECT_EQ(byPiece[0], (std::vector<Rect<float>>{{100, 100, 18, 10}}));
  EXPECT_EQ(byPiece[13], (std::vector<Rect<float>>{{100, 110, 80, 10}, {100, 130, 80, 10}}))
      << "boundaries 20 and 40 less 5, centred; the one at 55 lies outside the table";
  EXPECT_EQ(byPiece[4].front(), Rect<float>(100, 110, 18, 10));
  EXPECT_EQ(byPiece[6].front(), Rect<float>(162, 110, 18, 10));
  EXPECT_EQ(byPiece[8].front(), Rect<float>(131, 110, 18, 10));
  // The vertical line runs from the scrolled top (95) over all rows; the table's clip cuts it
  // (and a cut quad's triangles no longer give its width).
  ASSERT_EQ(byPiece[14].size(), 1u);
  EXPECT_EQ(byPiece[14].front().X, 131.0f);
  EXPECT_EQ(byPiece[14].front().Y, 100.0f);
}

TEST_F(TableGridTest, ATitleRowAndItsLinesComeFirstAndTheRowsBelowAreClippedUnderIt) {
  ASSERT_NE(ShowTable("scrolled", "table_height='3' has_title='true'", TableRows(5, "40x20 40x20")), nullptr);
  DrawTable();
  // W = 80, V = 60, the title row 20 high: its lines are drawn before anything is clipped.
  const std::vector<Piece> title = {
      {9, {100, 100, 80, 10}},  {11, {100, 100, 18, 60}}, {12, {162, 100, 18, 60}}, {13, {100, 115, 80, 10}},
      {14, {131, 100, 18, 20}}, {8, {131, 115, 18, 10}},  {4, {100, 115, 18, 10}},  {6, {162, 115, 18, 10}},
  };
  ASSERT_GE(m_Pieces.size(), title.size());
  EXPECT_EQ(std::vector<Piece>(m_Pieces.begin(), m_Pieces.begin() + static_cast<std::ptrdiff_t>(title.size())), title);
  std::map<int, int> counts;
  for (const Piece& piece : m_Pieces) ++counts[piece.Index];
  EXPECT_EQ(counts[9], 1) << "the body's top edge lies above the clip";
  EXPECT_EQ(counts[0] + counts[1] + counts[5], 0) << "so do the top corners and junctions";
  EXPECT_EQ(counts[10], 1) << "the bottom edge stays";
}

TEST_F(TableGridTest, AStripTooNarrowForItsPiecesDrawsNoGrid) {
  for (const char* tmpl : {"narrow", "stripless"}) {
    ASSERT_NE(ShowTable(tmpl, "", TableRow("40x20 40x20")), nullptr);
    EXPECT_FALSE(m_Table->HasGrid()) << tmpl;
    m_Renderer.ClearDraws();
    m_Table->Draw(&m_Renderer.Renderer());
    const std::vector<DrawnQuad> quads = DrawnQuads(m_Renderer);
    EXPECT_FALSE(quads.empty()) << tmpl << ": the cells' backs";
    const Rect<float> cells[] = {{100, 100, 40, 20}, {140, 100, 40, 20}};
    for (const DrawnQuad& quad : quads) {
      const Rect<float>& q = quad.Bounds;
      const bool inACell = std::any_of(std::begin(cells), std::end(cells), [&](const Rect<float>& _cell) {
        return q.X >= _cell.X && q.Y >= _cell.Y && q.Right() <= _cell.Right() && q.Bottom() <= _cell.Bottom();
      });
      EXPECT_TRUE(inACell) << tmpl << ": " << Piece{-1, q};
    }
  }
}

}  // namespace

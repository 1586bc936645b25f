// A table of 100 rows of 10 cells (a background and a label each), 20 rows in view, scrolled
// by one row a frame, against the cells in view drawn straight through the renderer.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "GuiBenchSupport.h"
#include "vq/graphics/Renderer.h"
#include "vq/graphics/TextFlags.h"
#include "vq/gui/TableWidget.h"
#include "vq/gui/WidgetFactory.h"
#include "vq/misc/Poly.h"
#include "vq/misc/Utf.h"

namespace {

using namespace vq;
using k47bench::RunFrames;

constexpr int Rows = 100;
constexpr int Columns = 10;
constexpr int RowsInView = 20;
constexpr int CellWidth = 90;
constexpr int CellHeight = 24;
constexpr float TableX = 40;
constexpr float TableY = 40;

std::u16string CellText(int _row, int _column) {
  return misc::Utf8ToUtf16("R" + std::to_string(_row) + " C" + std::to_string(_column));
}

struct TableScene {
  k47bench::GuiResources& resources = k47bench::GetGuiResources();
  gui::CTableWidgetPtrT table;
  graphics::CImage back{"box"};
  std::vector<std::u16string> texts;
  std::vector<graphics::CImage> lines;
  int top = 0;

  TableScene() {
    if (!resources.Ready()) return;
    std::string xml = "<table_widget table_template='bench' table_height='" + std::to_string(RowsInView) +
                      "'><named_object name='rows'><rows>";
    for (int r = 0; r < Rows; ++r) {
      xml += "<row>";
      for (int c = 0; c < Columns; ++c)
        xml += "<cell width='" + std::to_string(CellWidth) + "' height='" + std::to_string(CellHeight) +
               "'><label_widget label_template='text' text='" + misc::Utf16ToUtf8(CellText(r, c)) + "'/></cell>";
      xml += "</row>";
    }
    xml += "</rows></named_object></table_widget>";
    const std::string templates =
        "<GUITemplates><label_template id='text' font='sans12'/>"
        "<table_template id='bench' default_back_image='box' lines_image='picture' scroll_template='bar'/>"
        "</GUITemplates>";
    gui::RegisterStandardWidgetTypes();
    table = new gui::CTableWidget("table", 0, 0);
    k47bench::LoadFromXml(*table, xml, templates);
    table->SetOffset(TableX, TableY);
    for (int r = 0; r < Rows; ++r)
      for (int c = 0; c < Columns; ++c) texts.push_back(CellText(r, c));
    for (int i = 0; i < gui::CTableWidget::LinePieceCount; ++i)
      lines.push_back(table->GetLinePiece(static_cast<gui::CTableWidget::LinePieces>(i)));
    back.SetFlags(graphics::CImage::FlagBoxImage | graphics::CImage::FlagIntDest);
  }
  bool Ready() const { return resources.Ready() && table && table->GetScrollBar(); }
  // The grid of the view: a line, its crossings and its junctions at each row boundary in
  // view, a line and two junctions at each column boundary, the edges and the corners.
  void DrawGrid(graphics::CRenderer& _renderer) const {
    const float lw = static_cast<float>(lines[0].GetSourceRect().Width);
    const float lh = static_cast<float>(lines[0].GetSourceRect().Height);
    const float w = Columns * CellWidth;
    const float h = RowsInView * CellHeight;
    auto piece = [&](int _i, float _x, float _y, float _w, float _h) {
      lines[static_cast<std::size_t>(_i)].Draw(_renderer, misc::Rect<float>(TableX + _x, TableY + _y, _w, _h));
    };
    for (int r = 1; r < RowsInView; ++r) {
      const float y = static_cast<float>(r * CellHeight) - lh / 2;
      piece(13, 0, y, w, lh);
      for (int c = 1; c < Columns; ++c) piece(8, static_cast<float>(c * CellWidth) - lw / 2, y, lw, lh);
      piece(4, 0, y, lw, lh);
      piece(6, w - lw, y, lw, lh);
    }
    for (int c = 1; c < Columns; ++c) {
      const float x = static_cast<float>(c * CellWidth) - lw / 2;
      piece(14, x, 0, lw, h);
      piece(5, x, 0, lw, lh);
      piece(7, x, h - lh, lw, lh);
    }
    piece(9, 0, 0, w, lh);
    piece(10, 0, h - lh, w, lh);
    piece(11, 0, 0, lw, h);
    piece(12, w - lw, 0, lw, h);
    piece(0, 0, 0, lw, lh);
    piece(1, w - lw, 0, lw, lh);
    piece(3, w - lw, h - lh, lw, lh);
    piece(2, 0, h - lh, lw, lh);
  }
  // The next row at the top, round again at the end.
  int NextTop() {
    top = (top + 1) % (Rows - RowsInView);
    return top;
  }
};

TableScene& GetTable() {
  static TableScene scene;
  return scene;
}

void BM_TableScrollFrame(benchmark::State& _state) {
  TableScene& scene = GetTable();
  RunFrames(_state, scene, [&](graphics::CRenderer& _renderer) {
    scene.table->GetScrollBar()->SetValue(static_cast<float>(scene.NextTop() * CellHeight));
    scene.table->Draw(&_renderer);
  });
  _state.counters["cells"] = Rows * Columns;
}
BENCHMARK(BM_TableScrollFrame)->Unit(benchmark::kMillisecond);

// What a hand-written table draws for the same frame: the cells in view, each its background
// and its text, and the grid lines in view cut from the same strip, under the table's clip.
void BM_TableCellsInViewDirect(benchmark::State& _state) {
  TableScene& scene = GetTable();
  RunFrames(_state, scene, [&](graphics::CRenderer& _renderer) {
    const int top = scene.NextTop();
    const graphics::CRenderStateGuard guard(_renderer);
    _renderer.SetClipPoly(
        misc::Poly4FromRect(misc::Rect<float>(TableX, TableY, Columns * CellWidth, RowsInView * CellHeight)));
    const graphics::Color none(0u);
    for (int r = top; r < top + RowsInView; ++r)
      for (int c = 0; c < Columns; ++c) {
        const misc::Rect<int> cell(static_cast<int>(TableX) + c * CellWidth,
                                   static_cast<int>(TableY) + (r - top) * CellHeight, CellWidth, CellHeight);
        scene.back.Draw(_renderer, misc::Rect<float>(static_cast<float>(cell.X), static_cast<float>(cell.Y), CellWidth,
                                                     CellHeight));
        _renderer.RenderText(scene.resources.font, scene.texts[static_cast<std::size_t>(r * Columns + c)], cell, 0, 0,
                             graphics::Color(), none, none, none, -1, -1);
      }
    scene.DrawGrid(_renderer);
  });
}
BENCHMARK(BM_TableCellsInViewDirect)->Unit(benchmark::kMillisecond);

}  // namespace

// The walk modules of the text render.
#include "vq/graphics/TextModules.h"

#include "vq/diag/Assert.h"

namespace vq::graphics {

namespace {

// The selection is inclusive at both ends. With first = last = -1, as Prepare sets them, no
// character index falls inside.
bool IsSelected(const CTextRender::WalkContext& _ctx, s32 _index) {
  return _ctx.selectionFirst <= _index && _index <= _ctx.selectionLast;
}

}  // namespace

bool CTextRender::WalkModuleNormalRender::Begin(WalkContext& _ctx) {
  m_Vertices.clear();
  // Room for six vertices per character, so appends during the walk do not reallocate.
  m_Vertices.reserve(size_t(_ctx.length) * 6);
  // The colours are computed once per walk: the canvas's current colour times the font colour,
  // then times the text or selected-text colour, packed as ARGB.
  const Color base = _ctx.canvas->GetCurrentColor() * _ctx.font->m_Color;
  m_PlainColor = (_ctx.textColor * base).ToARGB();
  m_SelectedColor = (_ctx.selectedTextColor * base).ToARGB();
  // Asked once per walk. When the answer is no, OnChar adds no vertices.
  m_HasTexture = _ctx.canvas->HasGlyphTexture(*_ctx.font);
  return true;
}

bool CTextRender::WalkModuleNormalRender::OnLine(WalkContext& _ctx, u32, u32 _y, u32 _x,
                                                 u32 _width) {
  // A line background whose packed ARGB is zero draws nothing. Otherwise the rectangle spans the
  // line's offset and width and one cell height.
  if (_ctx.lineBackgroundColor.ToARGB() != 0)
    _ctx.canvas->FillRect(float(s64(_ctx.rect.X) + s32(_x)), float(s64(_ctx.rect.Y) + s32(_y)),
                          float(_width), _ctx.cellHeight, _ctx.lineBackgroundColor);
  return true;
}

bool CTextRender::WalkModuleNormalRender::OnChar(WalkContext& _ctx, const CharInfo& _info) {
  VQ_ASSERT_TEXT(m_HasTexture, "SurfacePtr");
  if (!m_HasTexture) return true;
  const FontGlyph& g = *_info.glyph;
  const u32 color = IsSelected(_ctx, _info.index) ? m_SelectedColor : m_PlainColor;
  // The quad starts left of the pen by the font's left padding and is the glyph's Width wide, not
  // its advance. The rect offset is added in 64 bits before the conversion to float.
  const float left = float(s64(_ctx.rect.X) + s32(_info.x) - _ctx.font->m_PaddingLeft);
  const float right = left + float(g.Width);
  const float top = float(s64(_ctx.rect.Y) + s32(_info.y));
  const float bottom = top + _ctx.cellHeight;
  const TextVertex tl{left, top, color, g.U1, g.V1};
  const TextVertex tr{right, top, color, g.U2, g.V1};
  const TextVertex bl{left, bottom, color, g.U1, g.V2};
  const TextVertex br{right, bottom, color, g.U2, g.V2};
  // Two triangles, tl-tr-bl and bl-tr-br, giving the six vertices per glyph that DrawGlyphs
  // expects.
  m_Vertices.insert(m_Vertices.end(), {tl, tr, bl, bl, tr, br});
  return true;
}

bool CTextRender::WalkModuleNormalRender::End(WalkContext& _ctx) {
  // All glyphs go to the canvas in one call. The selection module is added before this one, so its
  // last run is filled first.
  if (!m_Vertices.empty()) _ctx.canvas->DrawGlyphs(*_ctx.font, m_Vertices);
  m_Vertices.clear();
  return true;
}

// Fills the pending run of adjacent selected characters as one rectangle in the selection colour,
// then closes the run.
void CTextRender::WalkModuleSelectionRender::Flush(WalkContext& _ctx) {
  if (m_RunOpen)
    _ctx.canvas->FillRect(m_Run[0], m_Run[1], m_Run[2], m_Run[3], _ctx.selectionColor);
  m_RunOpen = false;
}

bool CTextRender::WalkModuleSelectionRender::Begin(WalkContext&) {
  m_RunOpen = false;
  return true;
}

bool CTextRender::WalkModuleSelectionRender::OnLine(WalkContext& _ctx, u32, u32, u32, u32) {
  // A run never crosses lines, because each new line flushes the previous run.
  Flush(_ctx);
  return true;
}

bool CTextRender::WalkModuleSelectionRender::OnChar(WalkContext& _ctx, const CharInfo& _info) {
  // An unselected character ends the current run.
  if (!IsSelected(_ctx, _info.index)) {
    Flush(_ctx);
    return true;
  }
  const float left = float(s64(_ctx.rect.X) + s32(_info.x));
  if (m_RunOpen) {
    // Extending a run stretches its width from the run's left edge to the end of this glyph's
    // advance, so kerning and gaps between glyphs are covered.
    m_Run[2] = left + float(_info.glyph->Advance) - m_Run[0];
  } else {
    m_RunOpen = true;
    m_Run[0] = left;
    m_Run[1] = float(s64(_ctx.rect.Y) + s32(_info.y));
    m_Run[2] = float(_info.glyph->Advance);
    m_Run[3] = _ctx.cellHeight;
  }
  return true;
}

bool CTextRender::WalkModuleSelectionRender::End(WalkContext& _ctx) {
  Flush(_ctx);
  return true;
}

// Overwrites the result with each character's pen position, advance and font pixel height.
// Returning false once the index reaches the wanted one stops the walk, so the result ends as that
// character's rectangle, or that of the first character visited past it.
bool CTextRender::WalkModuleCharPosCalculator::OnChar(WalkContext& _ctx, const CharInfo& _info) {
  *m_Result = vq::misc::Rect<int>{s32(s64(_ctx.rect.X) + s32(_info.x)), s32(s64(_ctx.rect.Y) + s32(_info.y)),
                      s32(_info.glyph->Advance), _ctx.font->m_PixHeight};
  return _info.index < m_Wanted;
}

void CTextRender::WalkModuleHitTester::Setup(s32 _px, s32 _py, bool _exact, s32* _index,
                                             bool* _leftHalf, bool* _upperHalf) {
  // The best distance is reset, so each hit test starts fresh.
  m_Best = kNoDistance;
  m_Exact = _exact;
  m_Index = _index;
  m_LeftHalf = _leftHalf;
  m_UpperHalf = _upperHalf;
  m_Px = _px;
  m_Py = _py;
}

bool CTextRender::WalkModuleHitTester::OnChar(WalkContext& _ctx, const CharInfo& _info) {
  // Positions are compared without the rect's X and Y, so the point is taken relative to the
  // rectangle.
  const s64 x = s32(_info.x);
  const s64 y = s32(_info.y);
  const s64 advance = _info.glyph->Advance;
  const double cell = _ctx.cellHeight;
  const bool inLine = m_Py >= y && m_Py <= y + cell;
  const bool inColumn = m_Px >= x && m_Px <= x + advance;
  const s64 middle = x + advance / 2;
  const bool leftHalf = m_Px < middle;
  const bool upperHalf = m_Py < y + cell / 2;
  // Characters on other lines are ignored. A point exactly on a line boundary lies in both lines,
  // and the earlier line is walked first.
  if (!inLine) return true;
  // A direct hit writes the outputs and ends the walk at once.
  if (inColumn) {
    *m_Index = _info.index;
    *m_LeftHalf = leftHalf;
    *m_UpperHalf = upperHalf;
    return false;
  }
  if (m_Exact) return true;
  // In inexact mode, the character whose horizontal centre is nearest on the point's line wins,
  // and a tie keeps the earlier one. For example, px 50 against centres 44 and 58 picks the first,
  // since 6 < 8.
  const s64 distance = m_Px > middle ? m_Px - middle : middle - m_Px;
  if (distance < s64(m_Best)) {
    m_Best = u32(distance);
    *m_Index = _info.index;
    *m_LeftHalf = leftHalf;
    *m_UpperHalf = upperHalf;
  }
  return true;
}

bool CTextRender::WalkModuleTextSizeCalculator::OnLine(WalkContext& _ctx, u32, u32 _y, u32,
                                                       u32 _width) {
  // Width becomes the widest line's width, and height the lowest line bottom: y plus the cell
  // height, truncated.
  if (s32(_width) > *m_Width) *m_Width = s32(_width);
  const s32 bottom = s32(float(s32(_y)) + _ctx.cellHeight);
  if (bottom > *m_Height) *m_Height = bottom;
  return true;
}

bool CTextRender::WalkModuleUnderlineRender::OnLine(WalkContext& _ctx, u32, u32 _y, u32 _x,
                                                    u32 _width) {
  const float x = float(s64(_ctx.rect.X) + s32(_x));
  // The underline sits 8 pixels below the baseline and is drawn in the text colour across the line
  // width.
  const float y = float(s64(_ctx.rect.Y) + s32(_y) + _ctx.font->m_Baseline + 8);
  _ctx.canvas->DrawLine(x, y, x + float(_width), y, _ctx.textColor);
  return true;
}

bool CTextRender::WalkModuleStrikethroughRender::OnLine(WalkContext& _ctx, u32, u32 _y, u32 _x,
                                                        u32 _width) {
  const s32 baseline = _ctx.font->m_Baseline;
  const float x = float(s64(_ctx.rect.X) + s32(_x));
  // The strike-through sits a third of the baseline below the baseline, so a baseline of 12 gives
  // y + 16. It reaches 30 pixels past the line's end.
  const float y = float(s64(_ctx.rect.Y) + s32(_y) + baseline + baseline / 3);
  _ctx.canvas->DrawLine(x, y, x + float(_width) + 30.0f, y, _ctx.textColor);
  return true;
}

}  // namespace vq::graphics

// The renderer's drawing operations: vertices in logical coordinates, combined with the
// current colour, transformed and clipped by the state, then handed to the render device.
#include <algorithm>
#include <cmath>

#include "vq/diag/Assert.h"
#include "vq/graphics/PixelShader.h"
#include "vq/graphics/Renderer.h"
#include "vq/graphics/Surface.h"
#include "vq/graphics/TextRender.h"
#include "vq/graphics/Texture.h"
#include "vq/misc/GeometryFunctions.h"

namespace vq::graphics {
namespace {

using misc::Vector;

// Fills a ScreenVertex in member order: the position, a fixed 0 and 1, the packed colour, a 0,
// then the texture coordinate. Callers pass logical coordinates, and Submit transforms them later.
ScreenVertex MakeVertex(float _x, float _y, u32 _argb, float _u, float _v) {
  return {_x, _y, 0.0f, 1.0f, _argb, 0, _u, _v};
}

// The two points of a clipped line farthest apart: clipping hands a line back as a fan of
// degenerate triangles, and a line list must get exactly one pair per line or every later
// line of the batch pairs up wrongly.
void ReduceToSegment(ScreenVertex* _vertices, u32& _count) {
  // Two or fewer vertices are already a segment or nothing at all; Submit drops a result of fewer
  // than two.
  if (_count <= 2) return;
  u32 best0 = 0, best1 = 1;
  // Starting below zero makes the first pair win even when its points coincide at distance 0.
  float bestDistance = -1;
  // Every pair is tried on squared distances, so no square root is needed. Because the test is
  // strict, a tie keeps the earlier pair.
  for (u32 i = 0; i < _count; ++i) {
    for (u32 j = i + 1; j < _count; ++j) {
      const float dx = _vertices[i].x - _vertices[j].x, dy = _vertices[i].y - _vertices[j].y;
      const float distance = dx * dx + dy * dy;
      if (distance > bestDistance) {
        bestDistance = distance;
        best0 = i;
        best1 = j;
      }
    }
  }
  // Both vertices are copied out before slots 0 and 1 are overwritten, so the writes cannot
  // disturb the chosen pair.
  const ScreenVertex a = _vertices[best0], b = _vertices[best1];
  _vertices[0] = a;
  _vertices[1] = b;
  _count = 2;
}

}  // namespace

// Returns false, so nothing is drawn, when either the given colour or the state colour is fully
// transparent. A textured draw with white keeps the state colour as it is. Any other case
// multiplies the two colours; for example, white on a state of half alpha gives the state colour.
bool CRenderer::DrawColor(const Color& _color, bool _textured, u32& _argb) const {
  const Color& current = m_State->GetColor();
  if (_color.Alpha == 0 || current.Alpha == 0) return false;
  _argb = (_textured && _color.IsWhite()) ? current.ToARGB() : (_color * current).ToARGB();
  return true;
}

// Transforming and clipping come first, because the clip region is kept in window pixels. Clipping
// can grow the count in place, so _vertices must have room for MaxClippedVertices. A line list is
// cut back to one pair, and a triangle list needs at least three vertices.
void CRenderer::Submit(ScreenVertex* _vertices, u32 _count, u32 _type, CDeviceTexture* _texture,
                       CSurface* _surface) {
  m_State->TransformAndClip(_vertices, _count);
  if (_type == PrimitiveLineList) {
    ReduceToSegment(_vertices, _count);
    if (_count < 2) return;
  } else if (_count < 3) {
    return;
  }
  // A surface overrides _texture; its device texture is fetched at draw time, and the draw is
  // skipped if the surface has none.
  if (_surface) {
    _texture = _surface->GetDeviceTexture();
    if (!_texture) return;
  }
  // The shader, blend mode and texture are set on the device for every submission, so a state
  // change between draws takes effect on the next draw.
  CPixelShader* shader = m_State->GetPixelShader();
  m_RenderDevice->SetPixelShader(shader ? shader->GetDeviceShader() : nullptr);
  m_RenderDevice->SetBlendMode(m_State->GetBlendMode());
  m_RenderDevice->SetTexture(0, _texture);
  m_RenderDevice->PushVertices(_type, _vertices, _count);
}

// Builds two triangles, (x0,y0)(x1,y0)(x0,y1) and (x0,y1)(x1,y0)(x1,y1), with u1/v1 at the
// top-left corner. For example, the rect (10, 20, 30, 40) spans x 10 to 40 and y 20 to 60.
void CRenderer::BuildRect(ScreenVertex* _v, const misc::Rect<float>& _rect, const UVRect& _uv, u32 _argb) const {
  const float x0 = _rect.X, y0 = _rect.Y, x1 = _rect.X + _rect.Width, y1 = _rect.Y + _rect.Height;
  _v[0] = MakeVertex(x0, y0, _argb, _uv.u1, _uv.v1);
  _v[1] = MakeVertex(x1, y0, _argb, _uv.u2, _uv.v1);
  _v[2] = MakeVertex(x0, y1, _argb, _uv.u1, _uv.v2);
  _v[3] = MakeVertex(x0, y1, _argb, _uv.u1, _uv.v2);
  _v[4] = MakeVertex(x1, y0, _argb, _uv.u2, _uv.v1);
  _v[5] = MakeVertex(x1, y1, _argb, _uv.u2, _uv.v2);
}

// Four triangles meeting at the quad's bilinear centre, so a perspective-like quad is not
// split along one diagonal.
u32 CRenderer::BuildQuad(ScreenVertex* _v, const misc::Poly<4>& _quad, const UVRect& _uv, u32 _argb) const {
  // The centre takes the midpoint of the UV rect. us/vs give points 0 to 3 the corners u1v1, u2v1,
  // u2v2 and u1v2, so the quad's points are read in that order around it. Each pass emits the
  // centre, point i and the point before it (3 for i = 0), which gives 12 vertices.
  const Vector<float> m = misc::Poly4ConvertToAbsPos(_quad, {0.5f, 0.5f});
  const ScreenVertex centre = MakeVertex(m.x, m.y, _argb, (_uv.u1 + _uv.u2) / 2, (_uv.v1 + _uv.v2) / 2);
  const float us[4] = {_uv.u1, _uv.u2, _uv.u2, _uv.u1};
  const float vs[4] = {_uv.v1, _uv.v1, _uv.v2, _uv.v2};
  u32 count = 0;
  for (unsigned i = 0; i < 4; ++i) {
    const unsigned prev = i == 0 ? 3 : i - 1;
    _v[count++] = centre;
    _v[count++] = MakeVertex(_quad.Point(i).x, _quad.Point(i).y, _argb, us[i], vs[i]);
    _v[count++] = MakeVertex(_quad.Point(prev).x, _quad.Point(prev).y, _argb, us[prev], vs[prev]);
  }
  return count;
}

void CRenderer::RenderLine(const Vector<float>& _a, const Vector<float>& _b, const Color& _color) {
  u32 argb = 0;
  if (!DrawColor(_color, false, argb)) return;
  // The array is sized for clipping, which can add vertices in place.
  ScreenVertex v[MaxClippedVertices] = {MakeVertex(_a.x, _a.y, argb, 0, 0), MakeVertex(_b.x, _b.y, argb, 0, 0)};
  Submit(v, 2, PrimitiveLineList, nullptr);
}

// Draws four separate lines along the corners from Poly4FromRect; each one passes through
// DrawColor and Submit on its own.
void CRenderer::RenderRect(const misc::Rect<float>& _rect, const Color& _color) {
  const misc::Poly<4> c = misc::Poly4FromRect(_rect);
  RenderLine(c.Point(0), c.Point(3), _color);
  RenderLine(c.Point(1), c.Point(0), _color);
  RenderLine(c.Point(2), c.Point(1), _color);
  RenderLine(c.Point(3), c.Point(2), _color);
}

void CRenderer::RenderFilledPoly4(const misc::Poly<4>& _quad, const Color& _color) {
  u32 argb = 0;
  if (!DrawColor(_color, false, argb)) return;
  // Fans the quad into triangles 0-1-2 and 0-2-3, split along the diagonal from point 0 to point
  // 2.
  const int order[6] = {0, 1, 2, 0, 2, 3};
  ScreenVertex v[MaxClippedVertices];
  for (int i = 0; i < 6; ++i) {
    const Vector<float>& p = _quad.Point(static_cast<unsigned>(order[i]));
    v[i] = MakeVertex(p.x, p.y, argb, 0, 0);
  }
  Submit(v, 6, PrimitiveTriangleList, nullptr);
}

void CRenderer::RenderTexture(CDeviceTexture* _texture, const misc::Rect<float>& _rect, const UVRect& _uv,
                              const Color& _color) {
  u32 argb = 0;
  if (!_texture || !DrawColor(_color, true, argb)) return;
  ScreenVertex v[MaxClippedVertices];
  BuildRect(v, _rect, _uv, argb);
  Submit(v, 6, PrimitiveTriangleList, _texture);
}

void CRenderer::RenderTexture(CDeviceTexture* _texture, const misc::Poly<4>& _quad, const UVRect& _uv,
                              const Color& _color) {
  u32 argb = 0;
  if (!_texture || !DrawColor(_color, true, argb)) return;
  ScreenVertex v[MaxClippedVertices];
  Submit(v, BuildQuad(v, _quad, _uv, argb), PrimitiveTriangleList, _texture);
}

// Fails for a null texture or for one without a surface; otherwise takes that frame's rect on the
// surface.
bool CRenderer::FrameUV(CTexture* _texture, u32 _frame, UVRect& _uv) {
  if (!_texture || !_texture->GetSurface()) return false;
  _uv = _texture->GetFrameSurfaceRect(static_cast<s32>(_frame));
  return true;
}

// An empty source, with _emptyMeansWhole set, selects the texture's whole surface rect. Any other
// source is divided by the surface's pixel size. The box overloads pass false, so for them an
// empty source stays empty.
bool CRenderer::SourceUV(CTexture* _texture, const misc::Rect<short>& _source, bool _emptyMeansWhole,
                         UVRect& _uv) {
  if (!_texture || !_texture->GetSurface()) return false;
  const CSurface& surface = *_texture->GetSurface();
  if (_emptyMeansWhole && (_source.Width == 0 || _source.Height == 0)) {
    _uv = _texture->GetSurfaceRect();
  } else {
    _uv = SourceToUV(_source, surface.GetWidth(), surface.GetHeight());
  }
  return true;
}

void CRenderer::RenderTexture(CTexture* _texture, const misc::Rect<float>& _rect, const UVRect& _uv,
                              const Color& _color) {
  u32 argb = 0;
  if (!_texture || !_texture->GetSurface() || !DrawColor(_color, true, argb)) return;
  ScreenVertex v[MaxClippedVertices];
  BuildRect(v, _rect, _uv, argb);
  Submit(v, 6, PrimitiveTriangleList, nullptr, _texture->GetSurface());
}

void CRenderer::RenderTexture(CTexture* _texture, const misc::Poly<4>& _quad, const UVRect& _uv,
                              const Color& _color) {
  u32 argb = 0;
  if (!_texture || !_texture->GetSurface() || !DrawColor(_color, true, argb)) return;
  ScreenVertex v[MaxClippedVertices];
  Submit(v, BuildQuad(v, _quad, _uv, argb), PrimitiveTriangleList, nullptr, _texture->GetSurface());
}

// The destination size is the texture's own width and height, not its surface's.
void CRenderer::RenderTexture(CTexture* _texture, float _x, float _y, u32 _frame, const Color& _color) {
  UVRect uv;
  if (!FrameUV(_texture, _frame, uv)) return;
  RenderTexture(_texture,
                misc::Rect<float>(_x, _y, static_cast<float>(_texture->GetWidth()),
                                  static_cast<float>(_texture->GetHeight())),
                uv, _color);
}

void CRenderer::RenderTexture(CTexture* _texture, const misc::Rect<float>& _rect, u32 _frame, const Color& _color) {
  UVRect uv;
  if (FrameUV(_texture, _frame, uv)) RenderTexture(_texture, _rect, uv, _color);
}

void CRenderer::RenderTexture(CTexture* _texture, const misc::Poly<4>& _quad, u32 _frame, const Color& _color) {
  UVRect uv;
  if (FrameUV(_texture, _frame, uv)) RenderTexture(_texture, _quad, uv, _color);
}

void CRenderer::RenderTexture(CTexture* _texture, float _x, float _y, const misc::Rect<short>& _source,
                              const Color& _color) {
  UVRect uv;
  if (!SourceUV(_texture, _source, true, uv)) return;
  // The destination has the source's size in logical units.
  RenderTexture(_texture, misc::Rect<float>(_x, _y, _source.Width, _source.Height), uv, _color);
}

void CRenderer::RenderTexture(CTexture* _texture, const misc::Rect<float>& _rect, const misc::Rect<short>& _source,
                              const Color& _color) {
  UVRect uv;
  if (SourceUV(_texture, _source, true, uv)) RenderTexture(_texture, _rect, uv, _color);
}

void CRenderer::RenderTexture(CTexture* _texture, const misc::Poly<4>& _quad, const misc::Rect<short>& _source,
                              const Color& _color) {
  UVRect uv;
  if (SourceUV(_texture, _source, true, uv)) RenderTexture(_texture, _quad, uv, _color);
}

// The texture coordinates come from the caller per vertex rather than from a UV rect.
void CRenderer::RenderTriangle(CTexture* _texture, const Vector<float> _positions[3], const Vector<float> _uvs[3],
                               const Color& _color) {
  u32 argb = 0;
  if (!_texture || !_texture->GetSurface() || !DrawColor(_color, true, argb)) return;
  ScreenVertex v[MaxClippedVertices];
  for (int i = 0; i < 3; ++i) v[i] = MakeVertex(_positions[i].x, _positions[i].y, argb, _uvs[i].x, _uvs[i].y);
  Submit(v, 3, PrimitiveTriangleList, nullptr, _texture->GetSurface());
}

// Turns pixels into coordinates. For example, source (16, 8, 32, 16) on a 64 x 32 surface gives
// (0.25, 0.25, 0.75, 0.75).
UVRect CRenderer::SourceToUV(const misc::Rect<short>& _source, u32 _surfaceWidth, u32 _surfaceHeight) {
  const float sw = static_cast<float>(_surfaceWidth), sh = static_cast<float>(_surfaceHeight);
  return {_source.X / sw, _source.Y / sh, (_source.X + _source.Width) / sw, (_source.Y + _source.Height) / sh};
}

void CRenderer::RenderTextureBox(CDeviceTexture* _texture, float _pieceWidth, float _pieceHeight,
                                 const misc::Rect<float>& _rect, const UVRect& _uv, const Color& _color) {
  // The piece size is taken as given in logical units, unlike the CTexture overload, which derives
  // it.
  if (_texture) RenderBox(_texture, nullptr, _pieceWidth, _pieceHeight, _rect, _uv, _color);
}

namespace {

// A piece's size in texture pixels: the texture's size in the share of its whole rectangle
// that the piece covers.
float PieceSize(u32 _textureSize, float _from, float _to, float _wholeFrom, float _wholeTo) {
  // For example, a texture 96 wide, with a piece from u 0.25 to 0.5 of a whole that runs 0 to 1,
  // gives 96 * 0.25 = 24.
  return _textureSize * (_to - _from) / (_wholeTo - _wholeFrom);
}

}  // namespace

void CRenderer::RenderTextureBox(CTexture* _texture, const misc::Rect<float>& _rect, u32 _frame,
                                 const Color& _color) {
  UVRect uv;
  if (FrameUV(_texture, _frame, uv)) RenderTextureBox(_texture, _rect, uv, _color);
}

void CRenderer::RenderTextureBox(CTexture* _texture, const misc::Rect<float>& _rect,
                                 const misc::Rect<short>& _source, const Color& _color) {
  UVRect uv;
  // Passes false, so an empty source is not widened to the whole surface.
  if (SourceUV(_texture, _source, false, uv)) RenderTextureBox(_texture, _rect, uv, _color);
}

void CRenderer::RenderTextureBox(CTexture* _texture, const misc::Rect<float>& _rect, const UVRect& _uv,
                                 const Color& _color) {
  if (!_texture || !_texture->GetSurface()) return;
  // The piece in the texture's own pixels, which differ from the surface's for a texture
  // that shows its surface at another size (a half-size "_2!" file).
  const UVRect& f = _texture->GetSurfaceRect();
  RenderBox(nullptr, _texture->GetSurface(), PieceSize(_texture->GetWidth(), _uv.u1, _uv.u2, f.u1, f.u2),
            PieceSize(_texture->GetHeight(), _uv.v1, _uv.v2, f.v1, f.v2), _rect, _uv, _color);
}

// Draws a nine-slice box. The piece is cut into 3 x 3 cells of a third of its size each. The
// corners are drawn once, the edge and centre cells are repeated to fill, and a final partial cell
// is cropped in UV rather than squeezed. Each cell is its own Submit.
void CRenderer::RenderBox(CDeviceTexture* _texture, CSurface* _surface, float _pieceWidth, float _pieceHeight,
                          const misc::Rect<float>& _rect, const UVRect& _uv, const Color& _color) {
  u32 argb = 0;
  if (!DrawColor(_color, true, argb)) return;
  auto cell = [&](const misc::Rect<float>& _cell, const UVRect& _cellUV) {
    ScreenVertex v[MaxClippedVertices];
    BuildRect(v, _cell, _cellUV, argb);
    Submit(v, 6, PrimitiveTriangleList, _texture, _surface);
  };
  const float pw = _pieceWidth, ph = _pieceHeight;
  // Not finite or not positive: nothing sensible to tile (and no endless loop below).
  if (!(pw > 0) || !(ph > 0) || !std::isfinite(pw) || !std::isfinite(ph)) return;
  const float w = _rect.Width, h = _rect.Height;
  // A box of more pieces than this along a side cannot be meant (and would overflow the cell
  // counts); nor can one of more cells in all than MaxCells, which the logical screen filled
  // with cells of one pixel stays under: each cell is a quad of its own, and the limit on a side
  // alone let a box of billions of cells hold a frame for minutes.
  constexpr float MaxPiecesOnASide = 65536;
  constexpr double MaxCells = 1048576;
  if (!std::isfinite(w) || !std::isfinite(h) || w / pw > MaxPiecesOnASide || h / ph > MaxPiecesOnASide) return;
  // 3 * w / pw is the number of cells along a side. For example, 1024 x 1024 with 3 x 3 pieces
  // gives exactly 1048576 and still draws. A negative size counts as zero here.
  if (std::max(0.0, 3.0 * w / pw) * std::max(0.0, 3.0 * h / ph) > MaxCells) return;
  // A box smaller than one piece on either side, or exactly one piece, is drawn as one cell with
  // the whole UV rect, stretched to fit.
  if (w < pw || h < ph || (w == pw && h == ph)) {
    cell(_rect, _uv);
    return;
  }
  const float cw = pw / 3, ch = ph / 3;
  // Both UV axes are cut at thirds; va + (v2 - va) / 2 also lands at two thirds of v1 to v2.
  const float U[4] = {_uv.u1, _uv.u1 + (_uv.u2 - _uv.u1) / 3, _uv.u1 + 2 * (_uv.u2 - _uv.u1) / 3, _uv.u2};
  const float va = _uv.v1 + (_uv.v2 - _uv.v1) / 3;
  const float V[4] = {_uv.v1, va, va + (_uv.v2 - va) / 2, _uv.v2};
  // Flooring keeps the repeated middles from running past the far border, leaving a remainder rw
  // (or rh) from 0 up to just under one cell. For example, w = 105 with cw = 10 gives nx = 8 and
  // rw = 5.
  const int nx = static_cast<int>(std::floor((w - 2 * cw) / cw));
  const int ny = static_cast<int>(std::floor((h - 2 * ch) / ch));
  const float rw = w - (nx + 2) * cw, rh = h - (ny + 2) * ch;
  // The partial cell takes the share rw / cw of the middle third's UV, so with rw = 5 and cw = 10
  // it shows half of it.
  const float ubPartial = U[1] + (U[2] - U[1]) * rw / cw;
  const float vbPartial = V[1] + (V[2] - V[1]) * rh / ch;

  // One row of cells: left border, middles, the partial middle, right border.
  auto row = [&](float _y, float _height, float _v1, float _v2) {
    float x = _rect.X;
    cell(misc::Rect<float>(x, _y, cw, _height), UVRect{U[0], _v1, U[1], _v2});
    x += cw;
    for (int i = 0; i < nx; ++i, x += cw) {
      cell(misc::Rect<float>(x, _y, cw, _height), UVRect{U[1], _v1, U[2], _v2});
    }
    // A remainder under one unit is dropped, and the right border follows straight after, so the
    // box can end that much short of _rect.
    if (rw >= 1) {
      cell(misc::Rect<float>(x, _y, rw, _height), UVRect{U[1], _v1, ubPartial, _v2});
      x += rw;
    }
    cell(misc::Rect<float>(x, _y, cw, _height), UVRect{U[2], _v1, U[3], _v2});
  };
  // Rows run top to bottom: the top border row, ny middle rows, an optional partial row, then the
  // bottom border row.
  float y = _rect.Y;
  row(y, ch, V[0], V[1]);
  y += ch;
  for (int j = 0; j < ny; ++j, y += ch) row(y, ch, V[1], V[2]);
  if (rh >= 1) {
    row(y, rh, V[1], vbPartial);
    y += rh;
  }
  row(y, ch, V[2], V[3]);
}

void CRenderer::RenderString(CFont* _font, const std::u16string& _text, float _x, float _y, int _halign,
                             int _valign, float _unused, const Color& _color, const Color& _secondColor) {
  RenderString(_font, _text.c_str(), _x, _y, _halign, _valign, _unused, _color, _secondColor);
}

void CRenderer::RenderString(CFont* _font, const char16_t* _text, float _x, float _y, int _halign, int _valign,
                             float /*_unused*/, const Color& _color, const Color& _secondColor) {
  VQ_ASSERT_TEXT(_text != nullptr, "_string != 0");
  // Besides the assertion, a null or empty text and a null font return without drawing.
  if (!_font || !_text || !*_text) return;
  // The text is laid out in a 1000 x 1000 box placed by the alignment.
  constexpr float Box = 1000.0f;
  u32 flags = 0;
  float x = _x, y = _y;
  // Alignment 0 moves the box left by half its width and 1 by its whole width, each adding its own
  // flag; any other value leaves x and the flags as they are. For example, _x = 400 with alignment
  // 0 places the box at x = -100. _valign does the same for y.
  if (_halign == 0) {
    x -= Box / 2;
    flags |= 0x40;
  } else if (_halign == 1) {
    x -= Box;
    flags |= 0x80;
  }
  if (_valign == 0) {
    y -= Box / 2;
    flags |= 0x200;
  } else if (_valign == 1) {
    y -= Box;
    flags |= 0x400;
  }
  // The cast truncates toward zero, so fractional positions are lost.
  const misc::Rect<int> box(static_cast<int>(x), static_cast<int>(y), 1000, 1000);
  m_TextRender->RenderText(*this, *m_State, *_font, _text, box, flags, 0, _color, _secondColor, Color(0u),
                           Color(0u), -1, -1);
}

bool CRenderer::RenderText(CFont* _font, const std::u16string& _text, const misc::Rect<int>& _rect, u32 _flags,
                           u32 _length, const Color& _textColor, const Color& _lineBackgroundColor,
                           const Color& _selectedTextColor, const Color& _selectionColor, s32 _selectionFirst,
                           s32 _selectionLast) {
  return RenderText(_font, _text.c_str(), _rect, _flags, _length, _textColor, _lineBackgroundColor,
                    _selectedTextColor, _selectionColor, _selectionFirst, _selectionLast);
}

bool CRenderer::RenderText(CFont* _font, const char16_t* _text, const misc::Rect<int>& _rect, u32 _flags,
                           u32 _length, const Color& _textColor, const Color& _lineBackgroundColor,
                           const Color& _selectedTextColor, const Color& _selectionColor, s32 _selectionFirst,
                           s32 _selectionLast) {
  // Returns false without a font; otherwise it returns the text renderer's own result.
  if (!_font) return false;
  return m_TextRender->RenderText(*this, *m_State, *_font, _text, _rect, _flags, _length, _textColor,
                                  _lineBackgroundColor, _selectedTextColor, _selectionColor, _selectionFirst,
                                  _selectionLast);
}

}  // namespace vq::graphics

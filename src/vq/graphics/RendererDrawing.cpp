// The renderer's drawing operations: vertices in logical coordinates, combined with the
// current colour, transformed and clipped by the state, then handed to the render device.
#include <cmath>

#include "vq/graphics/PixelShader.h"
#include "vq/graphics/Renderer.h"
#include "vq/misc/GeometryFunctions.h"

namespace vq::graphics {
namespace {

using misc::Vector;

ScreenVertex MakeVertex(float _x, float _y, u32 _argb, float _u, float _v) {
  return {_x, _y, 0.0f, 1.0f, _argb, 0, _u, _v};
}

// The two points of a clipped line farthest apart: clipping hands a line back as a fan of
// degenerate triangles, and a line list must get exactly one pair per line or every later
// line of the batch pairs up wrongly.
void ReduceToSegment(ScreenVertex* _vertices, u32& _count) {
  if (_count <= 2) return;
  u32 best0 = 0, best1 = 1;
  float bestDistance = -1;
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
  const ScreenVertex a = _vertices[best0], b = _vertices[best1];
  _vertices[0] = a;
  _vertices[1] = b;
  _count = 2;
}

}  // namespace

bool CRenderer::DrawColor(const Color& _color, bool _textured, u32& _argb) const {
  const Color& current = m_State->GetColor();
  if (_color.Alpha == 0 || current.Alpha == 0) return false;
  _argb = (_textured && _color.IsWhite()) ? current.ToARGB() : (_color * current).ToARGB();
  return true;
}

void CRenderer::Submit(ScreenVertex* _vertices, u32 _count, u32 _type, CDeviceTexture* _texture) {
  m_State->TransformAndClip(_vertices, _count);
  if (_type == PrimitiveLineList) {
    ReduceToSegment(_vertices, _count);
    if (_count < 2) return;
  } else if (_count < 3) {
    return;
  }
  CPixelShader* shader = m_State->GetPixelShader();
  m_RenderDevice->SetPixelShader(shader ? shader->GetDeviceShader() : nullptr);
  m_RenderDevice->SetBlendMode(m_State->GetBlendMode());
  m_RenderDevice->SetTexture(0, _texture);
  m_RenderDevice->PushVertices(_type, _vertices, _count);
}

void CRenderer::RenderLine(const Vector<float>& _a, const Vector<float>& _b, const Color& _color) {
  u32 argb = 0;
  if (!DrawColor(_color, false, argb)) return;
  ScreenVertex v[MaxClippedVertices] = {MakeVertex(_a.x, _a.y, argb, 0, 0), MakeVertex(_b.x, _b.y, argb, 0, 0)};
  Submit(v, 2, PrimitiveLineList, nullptr);
}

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
  const float x0 = _rect.X, y0 = _rect.Y, x1 = _rect.X + _rect.Width, y1 = _rect.Y + _rect.Height;
  ScreenVertex v[MaxClippedVertices] = {
      MakeVertex(x0, y0, argb, _uv.u1, _uv.v1), MakeVertex(x1, y0, argb, _uv.u2, _uv.v1),
      MakeVertex(x0, y1, argb, _uv.u1, _uv.v2), MakeVertex(x0, y1, argb, _uv.u1, _uv.v2),
      MakeVertex(x1, y0, argb, _uv.u2, _uv.v1), MakeVertex(x1, y1, argb, _uv.u2, _uv.v2)};
  Submit(v, 6, PrimitiveTriangleList, _texture);
}

void CRenderer::RenderTexture(CDeviceTexture* _texture, const misc::Poly<4>& _quad, const UVRect& _uv,
                              const Color& _color) {
  u32 argb = 0;
  if (!_texture || !DrawColor(_color, true, argb)) return;
  const Vector<float> m = misc::Poly4ConvertToAbsPos(_quad, {0.5f, 0.5f});
  const ScreenVertex centre = MakeVertex(m.x, m.y, argb, (_uv.u1 + _uv.u2) / 2, (_uv.v1 + _uv.v2) / 2);
  const float us[4] = {_uv.u1, _uv.u2, _uv.u2, _uv.u1};
  const float vs[4] = {_uv.v1, _uv.v1, _uv.v2, _uv.v2};
  ScreenVertex v[MaxClippedVertices];
  u32 count = 0;
  for (unsigned i = 0; i < 4; ++i) {
    const unsigned prev = i == 0 ? 3 : i - 1;
    v[count++] = centre;
    v[count++] = MakeVertex(_quad.Point(i).x, _quad.Point(i).y, argb, us[i], vs[i]);
    v[count++] = MakeVertex(_quad.Point(prev).x, _quad.Point(prev).y, argb, us[prev], vs[prev]);
  }
  Submit(v, count, PrimitiveTriangleList, _texture);
}

void CRenderer::RenderTriangle(CDeviceTexture* _texture, const Vector<float> _positions[3],
                               const Vector<float> _uvs[3], const Color& _color) {
  u32 argb = 0;
  if (!_texture || !DrawColor(_color, true, argb)) return;
  ScreenVertex v[MaxClippedVertices];
  for (int i = 0; i < 3; ++i) v[i] = MakeVertex(_positions[i].x, _positions[i].y, argb, _uvs[i].x, _uvs[i].y);
  Submit(v, 3, PrimitiveTriangleList, _texture);
}

UVRect CRenderer::SourceToUV(const misc::Rect<short>& _source, u32 _surfaceWidth, u32 _surfaceHeight) {
  const float sw = static_cast<float>(_surfaceWidth), sh = static_cast<float>(_surfaceHeight);
  return {_source.X / sw, _source.Y / sh, (_source.X + _source.Width) / sw, (_source.Y + _source.Height) / sh};
}

void CRenderer::RenderTextureBox(CDeviceTexture* _texture, float _pieceWidth, float _pieceHeight,
                                 const misc::Rect<float>& _rect, const UVRect& _uv, const Color& _color) {
  const float pw = _pieceWidth, ph = _pieceHeight;
  // Not finite or not positive: nothing sensible to tile (and no endless loop below).
  if (!(pw > 0) || !(ph > 0) || !std::isfinite(pw) || !std::isfinite(ph)) return;
  const float w = _rect.Width, h = _rect.Height;
  if (w < pw || h < ph || (w == pw && h == ph)) {
    RenderTexture(_texture, _rect, _uv, _color);
    return;
  }
  const float cw = pw / 3, ch = ph / 3;
  const float U[4] = {_uv.u1, _uv.u1 + (_uv.u2 - _uv.u1) / 3, _uv.u1 + 2 * (_uv.u2 - _uv.u1) / 3, _uv.u2};
  const float va = _uv.v1 + (_uv.v2 - _uv.v1) / 3;
  const float V[4] = {_uv.v1, va, va + (_uv.v2 - va) / 2, _uv.v2};
  const int nx = static_cast<int>(std::floor((w - 2 * cw) / cw));
  const int ny = static_cast<int>(std::floor((h - 2 * ch) / ch));
  const float rw = w - (nx + 2) * cw, rh = h - (ny + 2) * ch;
  const float ubPartial = U[1] + (U[2] - U[1]) * rw / cw;
  const float vbPartial = V[1] + (V[2] - V[1]) * rh / ch;

  // One row of cells: left border, middles, the partial middle, right border.
  auto row = [&](float _y, float _height, float _v1, float _v2) {
    float x = _rect.X;
    RenderTexture(_texture, misc::Rect<float>(x, _y, cw, _height), UVRect{U[0], _v1, U[1], _v2}, _color);
    x += cw;
    for (int i = 0; i < nx; ++i, x += cw) {
      RenderTexture(_texture, misc::Rect<float>(x, _y, cw, _height), UVRect{U[1], _v1, U[2], _v2}, _color);
    }
    if (rw >= 1) {
      RenderTexture(_texture, misc::Rect<float>(x, _y, rw, _height), UVRect{U[1], _v1, ubPartial, _v2}, _color);
      x += rw;
    }
    RenderTexture(_texture, misc::Rect<float>(x, _y, cw, _height), UVRect{U[2], _v1, U[3], _v2}, _color);
  };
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

}  // namespace vq::graphics

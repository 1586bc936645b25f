// Sutherland-Hodgman clipping by the edges of a convex polygon, with a fast path for the
// axis-aligned rectangles that almost every clip region is.
#include "vq/graphics/ClipPoly.h"

#include <algorithm>
#include <cmath>

#include "vq/diag/Assert.h"
#include "vq/misc/GeometryFunctions.h"

namespace vq::graphics {
namespace {

using misc::Vector;

// Compared with unnormalized line distances and cross products, so it is not in pixels: for an
// edge 10 pixels long, a point within 0.01 pixels of the line counts as on it.
constexpr float LineTolerance = 0.1f;
// A clip polygon with more vertices is cut by its first 30 edges only.
constexpr u32 MaxEdges = 30;

// The line through _p0 and _p1 as a·x + b·y + c = 0. For the edge from (0,0) to (1,0), the point
// (0,-1) gives Distance 1 and is inside, while (0,1) gives -1 and is outside.
struct LineEquation {
  float a = 0, b = 0, c = 0;
  LineEquation() = default;
  LineEquation(const Vector<float>& _p0, const Vector<float>& _p1)
      : a(_p1.y - _p0.y), b(_p0.x - _p1.x), c(-a * _p0.x - b * _p0.y) {}
  float Distance(const Vector<float>& _p) const { return a * _p.x + b * _p.y + c; }
  bool Inside(const Vector<float>& _p) const { return Distance(_p) > -LineTolerance; }
  bool OnLine(const Vector<float>& _p) const { return std::fabs(Distance(_p)) < LineTolerance; }
  // Cramer's rule on this line and the one through _p and _q. det is 0 for parallel lines.
  Vector<float> Intersection(const Vector<float>& _p, const Vector<float>& _q) const {
    const float a2 = _q.y - _p.y, b2 = _p.x - _q.x, c2 = -a2 * _p.x - b2 * _p.y;
    const float det = b2 * a - b * a2;
    return {(b * c2 - b2 * c) / det, (a2 * c - a * c2) / det};
  }
};

// Sign of the cross product of k0→k1 and k0→k2, with zero inside the tolerance: (0,0), (1,0),
// (0,1) gives 1.
int Orientation(const Vector<float>& _k0, const Vector<float>& _k1, const Vector<float>& _k2) {
  const float cross = (_k1.x - _k0.x) * (_k2.y - _k0.y) - (_k2.x - _k0.x) * (_k1.y - _k0.y);
  if (cross > LineTolerance) return 1;
  if (cross < -LineTolerance) return -1;
  return 0;
}

// Clips _in by the line into _out; _in is emptied.
void ClipByLine(const LineEquation& _line, ClipPoly& _in, ClipPoly& _out) {
  _out.Clear();
  if (_in.Size() < 2) {
    _in.Clear();
    return;
  }
  // Each edge runs from prev to cur, starting with the closing edge from the last point to the
  // first.
  Vector<float> prev = _in.Last();
  for (u32 i = 0; i < _in.Size(); ++i) {
    const Vector<float> cur = _in[i];
    const bool curOn = _line.OnLine(cur), prevOn = _line.OnLine(prev);
    const bool curIn = _line.Inside(cur), prevIn = _line.Inside(prev);
    if (curOn) {
      _out.Add(cur);
    } else if (!(prevOn && !curIn)) {
      if (prevIn && curIn) {
        _out.Add(cur);
      } else if (prevIn && !curIn) {
        _out.Add(_line.Intersection(cur, prev));
      } else if (!prevIn && curIn) {
        _out.Add(_line.Intersection(cur, prev));
        _out.Add(cur);
      }
    }
    prev = cur;
  }
  _in.Clear();
}

// The plane value(x, y) = p·x + q·y + r through three points carrying the values.
struct Plane {
  float p = 0, q = 0, r = 0;
  // p, q and r come from Cramer's rule over the three vertices, and _value picks u or v. Values 0,
  // 1, 0 at (0,0), (1,0), (0,1) give p = 1, q = 0, r = 0.
  Plane(const ScreenVertex* _t, float ScreenVertex::*_value) {
    const float x0 = _t[0].x, y0 = _t[0].y, x1 = _t[1].x, y1 = _t[1].y, x2 = _t[2].x, y2 = _t[2].y;
    const float det = x0 * (y1 - y2) - y0 * (x1 - x2) + (x1 * y2 - x2 * y1);
    const float v0 = _t[0].*_value, v1 = _t[1].*_value, v2 = _t[2].*_value;
    if (det == 0) {
      // A degenerate triangle (a clipped line) has no plane: its first value holds.
      r = v0;
      return;
    }
    p = (v0 * (y1 - y2) - y0 * (v1 - v2) + (v1 * y2 - v2 * y1)) / det;
    q = (x0 * (v1 - v2) - v0 * (x1 - x2) + (x1 * v2 - x2 * v1)) / det;
    r = (x0 * (y1 * v2 - y2 * v1) - y0 * (x1 * v2 - x2 * v1) + v0 * (x1 * y2 - x2 * y1)) / det;
  }
  float At(const Vector<float>& _at) const { return p * _at.x + q * _at.y + r; }
};

bool IsAxisAlignedRect(const ClipPoly& _clip) {
  if (_clip.Size() != 4) return false;
  // Expects 0-1 and 3-2 as horizontal edges and 0-3 and 1-2 as vertical ones, within half a pixel.
  // The same rectangle listed in another order takes the general path.
  return std::fabs(_clip[0].y - _clip[1].y) < 0.5f && std::fabs(_clip[2].y - _clip[3].y) < 0.5f &&
         std::fabs(_clip[0].x - _clip[3].x) < 0.5f && std::fabs(_clip[1].x - _clip[2].x) < 0.5f;
}

enum class FastResult { Keep, Drop, Clip };

// Decides for the whole batch, not triangle by triangle. Keep is tested before Drop, so vertices
// lying exactly on an edge are kept.
FastResult RectFastPath(const ClipPoly& _clip, const ScreenVertex* _v, u32 _count) {
  const float left = std::min(_clip[0].x, _clip[1].x), right = std::max(_clip[0].x, _clip[1].x);
  const float top = std::min(_clip[0].y, _clip[2].y), bottom = std::max(_clip[0].y, _clip[2].y);
  if (right - left < 0.5f || bottom - top < 0.5f) return FastResult::Drop;
  bool allInside = true, allLeft = true, allRight = true, allAbove = true, allBelow = true;
  for (u32 i = 0; i < _count; ++i) {
    const float x = _v[i].x, y = _v[i].y;
    // Written so that a NaN coordinate counts as outside and takes the general path.
    allInside = allInside && x >= left && x <= right && y >= top && y <= bottom;
    allLeft = allLeft && x <= left;
    allRight = allRight && x >= right;
    allAbove = allAbove && y <= top;
    allBelow = allBelow && y >= bottom;
  }
  if (allInside) return FastResult::Keep;
  if (allLeft || allRight || allAbove || allBelow) return FastResult::Drop;
  return FastResult::Clip;
}

}  // namespace

const Vector<float>& ClipPoly::operator[](u32 _index) const {
  VQ_ASSERT_TEXT(_index < m_Count, "_num <= size_t(Top)");
  // An out-of-range index asserts, then reads the last slot instead of reading past the array.
  return m_Points[_index < MaxPoints ? _index : MaxPoints - 1];
}

const Vector<float>& ClipPoly::Last() const {
  VQ_ASSERT_TEXT(m_Count > 0, "!Empty()");
  return m_Points[m_Count > 0 ? m_Count - 1 : 0];
}

void ClipPoly::Add(const Vector<float>& _point) {
  VQ_ASSERT_TEXT(m_Count < MaxPoints, "Top>=-1 && Top<MaxSize-1");
  // A point past MaxPoints is dropped after the assert.
  if (m_Count < MaxPoints) m_Points[m_Count++] = _point;
}

ClipPoly IntersectPolygons(const ClipPoly& _clip, const ClipPoly& _subject) {
  const u32 n = _clip.Size();
  if (n < 3) return ClipPoly();
  LineEquation edges[MaxEdges] = {};
  u32 edgeCount = 0;
  // Edges are directed so that the inside of a convex clip lies on their positive side. Collinear
  // first vertices also take this branch.
  if (Orientation(_clip[0], _clip[1], _clip[2]) != 1) {
    for (u32 i = 0; i < n && edgeCount < MaxEdges; ++i) {
      edges[edgeCount++] = LineEquation(_clip[(i + n - 1) % n], _clip[i]);
    }
  } else {
    edges[edgeCount++] = LineEquation(_clip[0], _clip[n - 1]);
    for (u32 i = n - 1; i >= 1 && edgeCount < MaxEdges; --i) {
      edges[edgeCount++] = LineEquation(_clip[i], _clip[i - 1]);
    }
  }
  // a and b swap roles at each edge, since ClipByLine empties its input. After an even number of
  // edges the result is in a: 4 edges go a→b→a→b→a.
  ClipPoly a = _subject, b;
  for (u32 k = 0; k < edgeCount; ++k) {
    if (k % 2 == 0) {
      ClipByLine(edges[k], a, b);
    } else {
      ClipByLine(edges[k], b, a);
    }
  }
  return edgeCount % 2 == 0 ? a : b;
}

void ClipVerticesToPoly(const ClipPoly& _clip, ScreenVertex* _vertices, u32& _count) {
  if (_clip.Size() < 3) {
    _count = 0;
    return;
  }
  if (_count < 2) return;
  if (IsAxisAlignedRect(_clip)) {
    switch (RectFastPath(_clip, _vertices, _count)) {
      case FastResult::Keep:
        return;
      case FastResult::Drop:
        _count = 0;
        return;
      case FastResult::Clip:
        break;
    }
  }
  // A line becomes a degenerate triangle by repeating its end, so _vertices needs room for a third
  // vertex.
  if (_count == 2) {
    _vertices[2] = _vertices[1];
    _count = 3;
  }
  // Every output vertex takes its fields other than x, y, u and v from the first input vertex.
  const ScreenVertex templateVertex = _vertices[0];
  ScreenVertex out[MaxClippedVertices];
  u32 outCount = 0;
  // Vertices are read three at a time. A trailing 1 or 2 vertices are ignored.
  for (u32 t = 0; t + 2 < _count; t += 3) {
    const ScreenVertex* triangle = _vertices + t;
    ClipPoly subject;
    for (int i = 0; i < 3; ++i) subject.Add({triangle[i].x, triangle[i].y});
    const ClipPoly r = IntersectPolygons(_clip, subject);
    if (r.Size() < 3) continue;
    const Plane planeU(triangle, &ScreenVertex::u), planeV(triangle, &ScreenVertex::v);
    auto make = [&](const Vector<float>& _p) {
      ScreenVertex v = templateVertex;
      v.x = _p.x;
      v.y = _p.y;
      // Texture coordinates follow the original triangle's plane, clamped to 0..1.
      v.u = misc::Clamp(planeU.At(_p), 0.0f, 1.0f);
      v.v = misc::Clamp(planeV.At(_p), 0.0f, 1.0f);
      return v;
    };
    // The clipped convex polygon is fanned from r[0]: 5 points make 3 triangles, which is 9
    // vertices.
    for (u32 k = 1; k + 1 < r.Size(); ++k) {
      VQ_ASSERT_TEXT(outCount + 3 <= MaxClippedVertices, "out_verts_count<=64");
      // Output stops at MaxClippedVertices, and later triangles are left out.
      if (outCount + 3 > MaxClippedVertices) break;
      out[outCount++] = make(r[0]);
      out[outCount++] = make(r[k]);
      out[outCount++] = make(r[k + 1]);
    }
  }
  // Written back only after the loop, since writing earlier would overwrite triangles not yet
  // read. _vertices must hold up to MaxClippedVertices.
  std::copy(out, out + outCount, _vertices);
  _count = outCount;
}

}  // namespace vq::graphics

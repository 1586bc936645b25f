// State stacks, the clip region's narrowing and the vertex transform.
#include "vq/graphics/RendererState.h"

#include <algorithm>
#include <cmath>

#include "vq/misc/GeometryFunctions.h"

namespace vq::graphics {

// The screen matrix starts as identity. Reset puts a base entry on every stack except the clips,
// so nothing is clipped at first.
CRendererState::CRendererState() : m_ScreenMatrix(misc::MatrixIdentity()) { Reset(); }

void CRendererState::Reset() {
  m_Matrices.Clear();
  m_Colors.Clear();
  m_Clips.Clear();
  m_BlendModes.Clear();
  m_Shaders.Clear();
  m_Matrices.Push(misc::MatrixIdentity());
  m_Colors.Push(Color(0xFFFFFFFFu));
  m_BlendModes.Push(BlendNormal);
  m_Shaders.Push(nullptr);
}

void CRendererState::Push() {
  m_Matrices.Push(m_Matrices.GetTop());
  m_Colors.Push(m_Colors.GetTop());
  m_BlendModes.Push(m_BlendModes.GetTop());
  // A clip is duplicated only if one exists. A clip first set after this Push is pushed by
  // SetClipPoly and then removed by the matching Pop.
  if (!m_Clips.Empty()) m_Clips.Push(m_Clips.GetTop());
  m_Shaders.Push(m_Shaders.GetTop());
}

void CRendererState::Pop() {
  m_Matrices.Pop();
  m_Colors.Pop();
  m_BlendModes.Pop();
  if (!m_Clips.Empty()) m_Clips.Pop();
  m_Shaders.Pop();
}

s32 CRendererState::GetDepth() const {
  // The clips are left out of the depth, since their stack can be empty.
  return std::min({m_Matrices.Top, m_Colors.Top, m_BlendModes.Top, m_Shaders.Top});
}

void CRendererState::PopTo(s32 _depth) {
  while (GetDepth() > _depth) Pop();
}

void CRendererState::ApplyMatrix(const misc::FloatMatrix& _matrix) {
  // Vertices are multiplied on the left (vector * matrix), so _matrix acts before the current
  // transform, in local space.
  m_Matrices.GetTop() = _matrix * m_Matrices.GetTop();
}

void CRendererState::SetScreenMatrix(const misc::Vector<float>& _scale,
                                     const misc::Vector<float>& _offset) {
  m_ScreenMatrix = misc::MatrixScale(_scale.x, _scale.y) * misc::MatrixTranslation(_offset.x, _offset.y);
}

const ClipPoly* CRendererState::GetClipPoly() const {
  return m_Clips.Empty() ? nullptr : &m_Clips.GetTop();
}

void CRendererState::SetClipPoly(const misc::Poly<4>& _quad) {
  // The quad is taken to window pixels through the same matrices that TransformAndClip applies to
  // vertices.
  const misc::Poly<4> window = _quad * m_Matrices.GetTop() * m_ScreenMatrix;
  ClipPoly next;
  for (unsigned i = 0; i < 4; ++i) next.Add(window.Point(i));
  if (m_Clips.Empty()) {
    m_Clips.Push(next);
    return;
  }
  ClipPoly& top = m_Clips.GetTop();
  // Once a region is empty it stays empty, and nothing inside it draws.
  if (top.Empty()) return;
  // A region whose corners all lie within half a pixel of the current ones replaces it instead of
  // being intersected with it.
  if (top.Size() == next.Size()) {
    bool same = true;
    for (u32 i = 0; i < top.Size() && same; ++i) {
      same = std::fabs(top[i].x - next[i].x) < 0.5f && std::fabs(top[i].y - next[i].y) < 0.5f;
    }
    if (same) {
      top = next;
      return;
    }
  }
  ClipPoly narrowed = IntersectPolygons(top, next);
  // An intersection of fewer than three points becomes an empty region rather than a degenerate
  // one.
  if (narrowed.Size() < 3) narrowed.Clear();
  top = narrowed;
}

void CRendererState::TransformAndClip(ScreenVertex* _vertices, u32& _count) const {
  const misc::FloatMatrix m = m_Matrices.GetTop() * m_ScreenMatrix;
  for (u32 i = 0; i < _count; ++i) {
    const misc::Vector<float> p = misc::Vector<float>(_vertices[i].x, _vertices[i].y) * m;
    _vertices[i].x = p.x;
    _vertices[i].y = p.y;
  }
  ClipVertices(_vertices, _count);
  // The half-pixel shift comes after clipping, so clip edges are compared in unshifted pixels.
  for (u32 i = 0; i < _count; ++i) {
    _vertices[i].x -= 0.5f;
    _vertices[i].y -= 0.5f;
  }
}

void CRendererState::ClipVertices(ScreenVertex* _vertices, u32& _count) const {
  if (m_Clips.Empty()) return;
  ClipVerticesToPoly(m_Clips.GetTop(), _vertices, _count);
}

}  // namespace vq::graphics

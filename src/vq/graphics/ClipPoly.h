// Convex polygon clipping in window pixels: the clip region of the renderer state and the
// clipping of drawn triangles against it.
#pragma once
#include "vq/graphics/DeviceTypes.h"
#include "vq/misc/Vector.h"

namespace vq::graphics {

// At most 12 corners of a convex polygon; no corner at all clips everything away.
class ClipPoly {
 public:
  static constexpr u32 MaxPoints = 12;

  u32 Size() const { return m_Count; }
  bool Empty() const { return m_Count == 0; }
  const misc::Vector<float>& operator[](u32 _index) const;
  const misc::Vector<float>& Last() const;
  // Past 12 corners the extra ones are dropped (an assertion in the development build).
  void Add(const misc::Vector<float>& _point);
  void Clear() { m_Count = 0; }

 private:
  misc::Vector<float> m_Points[MaxPoints];
  u32 m_Count = 0;
};

// The part of the convex subject inside the convex clip polygon (either winding).
ClipPoly IntersectPolygons(const ClipPoly& _clip, const ClipPoly& _subject);

// Clips a triangle list (or one line, given as two vertices) in window pixels against the
// polygon; the array holds room for MaxClippedVertices.
constexpr u32 MaxClippedVertices = 64;
void ClipVerticesToPoly(const ClipPoly& _clip, ScreenVertex* _vertices, u32& _count);

}  // namespace vq::graphics

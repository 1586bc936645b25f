/*
 * Adapts a CPath to the clip object interface. Each location setter copies the path's location,
 * changes one field and writes it back through SetLocation, which marks the path's scene data for
 * recomputing. Hit testing measures the distance to the nearest curve point, and loading fills the
 * path from the clip payload.
 */
#include "vq/misc/animation/PathObject.h"

namespace vq::misc::anim {

void CPathObject::Draw(graphics::CRenderer* _renderer) {
  if (IsVisible()) m_Curve.Draw(_renderer, graphics::Color(DrawColor));
}

void CPathObject::SetPoly(const Poly<4>& _poly) {
  Location location = m_Curve.GetLocation();
  location.contour = _poly;
  m_Curve.SetLocation(location);
}

void CPathObject::SetAngle(float _angle) {
  Location location = m_Curve.GetLocation();
  location.angle = _angle;
  m_Curve.SetLocation(location);
}

void CPathObject::ApplyPos(const Vector<float>& _pos) {
  Location location = m_Curve.GetLocation();
  location.position = _pos;
  m_Curve.SetLocation(location);
}

bool CPathObject::IsContains(const Vector<float>& _point) const {
  // With no segment there is no curve point to measure, so GetNearestCoef is not called.
  if (m_Curve.GetSegmentsCount() == 0) return false;
  Vector<float> offset;
  m_Curve.GetNearestCoef(_point, &offset);
  // Squared lengths skip a square root: with HitDistance 3 the limit is 9, so an offset of (2, 2),
  // squared length 8, is a hit.
  return offset.ModSqr() <= HitDistance * HitDistance;
}

void CPathObject::Load(const ClipObjectBase* _object, const LoadPathHelper& _paths) {
  CClipObject::Load(_object, _paths);
  if (!_object) return;
  const auto& payload = _object->PayloadAs<CClipsLoader::PathPayload>();
  SetClosed(payload.closed != 0);
  const CClipsLoader::PathPoint* points = payload.Points();
  // The quad-coordinate overload is used, so a point whose anchor lies outside the unit square is
  // dropped; p1, p2 and a become control1, control2 and pos.
  for (u32 i = 0; i < payload.count; ++i) m_Curve.AddKeyPoint(CPath::KeyPoint{points[i].p1, points[i].p2, points[i].a});
}

}  // namespace vq::misc::anim

/*
 * Keeps a polygon's corners in a tracked list and answers geometry questions by walking that list.
 * Each walk pairs a corner with NextCorner, so the last corner joins back to the first and every
 * edge is visited once. IsContains casts a long horizontal line through the point and counts edge
 * crossings on each side. GetNearestPoint and PointIsNearToContour serve the editor's picking.
 * Save and Load use an XML form in which each corner is a "point" element with an "offset". Clone
 * gives the copy its own corner objects, since the copy constructor shares them.
 */
#include "quest/Area.h"

#include <algorithm>
#include <iterator>

#include "quest/ListInsert.h"
#include "quest/NodeAttributes.h"
#include "vq/core/Settings.h"
#include "vq/graphics/Renderer.h"
#include "vq/misc/GeometryFunctions.h"
#include "vq/misc/XmlWriter.h"

namespace qe {

using vq::misc::Vector;

namespace {

// The horizontal test line reaches this far to either side of the tested point.
constexpr float TestLineReach = 10000.0f;
constexpr float CornerMarkHalf = 3.0f;
const vq::u32 OutlineColour = 0xFFFFFF00u;
const vq::u32 CornerColour = 0xFFFFFFFFu;

float Distance(const Vector<float>& _a, const Vector<float>& _b) {
  return vq::misc::CalculateFloatVectorModule(_a - _b);
}

}  // namespace

void CArea::InsertPoint(const AreaPointPtrT& _point, CAreaPoint* _after) {
  InsertAfter(m_Points, _point, _after);
}

void CArea::RemovePoint(CAreaPoint* _point) {
  auto found = std::find_if(m_Points.begin(), m_Points.end(),
                            [_point](const AreaPointPtrT& _p) { return _p.get() == _point; });
  // Only the first entry holding this corner is removed; a corner not in the list leaves it
  // unchanged.
  if (found != m_Points.end()) m_Points.erase(found);
}

void CArea::ReplaceEntry(const PointsT&, PointsT::const_iterator _at, const AreaPointPtrT& _incoming) {
  // The list argument is not used; the exchange happens in m_Points at _at.
  m_Points.Exchange(_at, _incoming);
}

Vector<float> CArea::GetPos() const {
  if (m_Points.empty()) return {};
  Vector<float> sum;
  for (const AreaPointPtrT& point : m_Points) sum += point->GetPos();
  // For example, corners (0,0), (4,0) and (4,2) sum to (8,2) and give (2.67, 0.67): the average of
  // the corners, not the centre of the enclosed area.
  return sum / m_Points.size();
}

// The corner after _corner around the polygon: the first after the last.
CArea::PointsT::const_iterator CArea::NextCorner(PointsT::const_iterator _corner) const {
  const auto next = std::next(_corner);
  return next == m_Points.end() ? m_Points.begin() : next;
}

bool CArea::PointIsNearToContour(const Vector<float>& _point) const {
  return std::any_of(m_Points.begin(), m_Points.end(),
                     [&](const AreaPointPtrT& _p) { return Distance(_point, _p->GetPos()) < PickDistance; });
}

std::pair<bool, CAreaPoint*> CArea::GetNearestPoint(const Vector<float>& _point) const {
  CAreaPoint* edgeStart = nullptr;
  for (auto corner = m_Points.begin(); corner != m_Points.end(); ++corner) {
    const Vector<float> a = (*corner)->GetPos();
    // A corner in reach wins over the edge that ends at it, which was met just before.
    if (Distance(_point, a) < PickDistance) return {false, corner->get()};
    // Reached at the corner after a near edge, once that corner has proved out of reach. So the
    // first near edge found is returned, and later edges are never tested.
    if (edgeStart) return {true, edgeStart};
    const Vector<float> b = (*NextCorner(corner))->GetPos();
    const Vector<float> foot = vq::misc::GetOrthogonalPos(a, b, _point);
    const float length = Distance(b, a);
    // The foot must lie within the segment: each end is nearer to it than the edge is long. For
    // example, edge (0,0)-(10,0) and point (5,4) give foot (5,0), which is 5 from each end (under
    // 10) and 4 from the point (under 6), so the edge is picked.
    if (Distance(b, foot) < length && Distance(a, foot) < length && Distance(_point, foot) < PickDistance)
      edgeStart = corner->get();
  }
  // The closing edge, whose end corner (the first) was tested first.
  return {edgeStart != nullptr, edgeStart};
}

bool CArea::IsContains(const Vector<float>& _point) const {
  if (m_Points.size() < 3) return false;
  // A point farther than TestLineReach from the edges gets a line that meets none of them on that
  // side, which counts zero crossings there, so it is outside.
  const Vector<float> left = _point - Vector<float>(TestLineReach, 0.0f);
  const Vector<float> right = _point + Vector<float>(TestLineReach, 0.0f);
  int crossingsLeft = 0;
  int crossingsRight = 0;
  // Starts at the last corner, so the first corner's neighbour before it is its predecessor around
  // the polygon.
  Vector<float> previous = m_Points.back()->GetPos();
  for (auto corner = m_Points.begin(); corner != m_Points.end(); ++corner) {
    const Vector<float> a = (*corner)->GetPos();
    const Vector<float> b = (*NextCorner(corner))->GetPos();
    const Vector<float> before = previous;
    previous = a;
    // An edge lying on the test line crosses nothing; its corners decide.
    if (a.y == _point.y && b.y == _point.y) continue;
    // Parallel lines leave the crossing at (0, 0). End points of the edge do not count as
    // crossings here: a line through a corner is judged by that corner's neighbours.
    Vector<float> crossing;
    const bool hit = vq::misc::GetSegmentsIntersect(left, right, a, b, crossing);
    const bool throughCorner = crossing.y == a.y;
    if (!(hit && crossing.y != b.y) && !throughCorner) continue;
    // A line through a corner counts only when the corner's neighbours lie on opposite sides. For
    // example, at point y 5, neighbours at y 2 and y 8 give (2-5)*(8-5) = -9, a crossing;
    // neighbours at y 8 and y 8 give 9, so the tip is touched and skipped.
    if (throughCorner && !((before.y - crossing.y) * (b.y - crossing.y) < 0.0f)) continue;
    // A crossing exactly at the point means the point lies on the contour.
    if (crossing.x == _point.x) return true;
    if (crossing.x < _point.x) ++crossingsLeft;
    if (crossing.x > _point.x) ++crossingsRight;
  }
  // For example, a square around the point gives one crossing on each side, 1 and 1, so the point
  // is inside; a point to the right of the square gives 2 and 0, so it is outside.
  return (crossingsLeft % 2) == 1 && (crossingsRight % 2) == 1;
}

void CArea::Draw(vq::graphics::CRenderer* _renderer) const {
  // The guard restores the renderer's state when Draw returns.
  vq::graphics::CRenderStateGuard guard(*_renderer);
  for (auto corner = m_Points.begin(); corner != m_Points.end(); ++corner) {
    const Vector<float> a = (*corner)->GetPos();
    _renderer->RenderLine(a, (*NextCorner(corner))->GetPos(), OutlineColour);
    // The rectangle is built from the corner minus CornerMarkHalf with a side of twice that, which
    // centres the 6 by 6 mark on the corner.
    const vq::misc::Rect<float> mark(a.x - CornerMarkHalf, a.y - CornerMarkHalf, 2 * CornerMarkHalf,
                                     2 * CornerMarkHalf);
    _renderer->RenderFilledPoly4(vq::misc::Poly4FromRect(mark), CornerColour);
  }
}

void CArea::Save(vq::misc::CXmlElement& _parent, bool _stateOnly) {
  vq::misc::CXmlElement element(_parent, "area");
  CSceneObject::Save(element, _stateOnly);
  // A state-only save writes only the scene object's state; the corners are left out.
  if (_stateOnly) return;
  for (const AreaPointPtrT& point : m_Points) {
    vq::misc::CXmlElement corner(element, "point");
    WriteVectorAttr(corner, "offset", point->GetPos());
  }
}

void CArea::Load(const vq::core::CSettingsGroup* _element, bool _stateOnly) {
  if (!_element) return;
  CSceneObject::Load(_element, _stateOnly);
  if (_stateOnly) return;
  // Clearing first makes a load replace the corners rather than add to them.
  m_Points.clear();
  for (const vq::core::CSettingsGroup* child = _element->GetChildRef("point", true); child;
       child = child->GetNextSiblingRef()) {
    // Siblings with other element names are skipped, so only "point" children become corners.
    if (!IsElement(*child, "point")) continue;
    Vector<float> pos;
    ReadFiniteVector(*child, "offset", pos);
    m_Points.push_back(new CAreaPoint(pos));
  }
  UpdatePosition();
}

CBaseSceneObject* CArea::Clone() {
  CArea* clone = new CArea(*this);
  // Each copy gets fresh corners, so moving a corner of the clone leaves the original's corners
  // untouched.
  for (AreaPointPtrT& point : clone->m_Points) point = new CAreaPoint(*point);
  return clone;
}

}  // namespace qe

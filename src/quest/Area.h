// An invisible clickable polygon of a scene (a door, a passage), tested point in polygon,
// with the corner picking the level editor needs; the editor shows it as a yellow outline
// with a white square on each corner.
#pragma once
#include <boost/intrusive_ptr.hpp>
#include <utility>

#include "quest/SceneObject.h"
#include "vq/misc/GenericIterator.h"
#include "vq/misc/ListOwner.h"
#include "vq/misc/RefCountedObj.h"
#include "vq/misc/TrackedList.h"

namespace qe {

class CAreaPoint : public vq::misc::CRefCountedObj {
 public:
  explicit CAreaPoint(const vq::misc::Vector<float>& _pos) : m_Pos(_pos) {}
  CAreaPoint(const CAreaPoint&) = default;

  vq::misc::Vector<float> GetPos() const { return m_Pos; }
  void SetPos(const vq::misc::Vector<float>& _pos) { m_Pos = _pos; }

 private:
  vq::misc::Vector<float> m_Pos;
};

using AreaPointPtrT = boost::intrusive_ptr<CAreaPoint>;

// The corners are a tracked list, so that a corner a script keeps stays that corner whatever
// is inserted or removed before it.
class CArea : public CSceneObject, public vq::misc::CListOwner<vq::misc::CTrackedList<AreaPointPtrT>> {
 public:
  using PointsT = vq::misc::CTrackedList<AreaPointPtrT>;
  // How near (in scene units) the editor's pointer must come to a corner or an edge.
  static constexpr float PickDistance = 6.0f;

  CArea() = default;
  // Shares the corner objects; Clone copies them.
  CArea(const CArea&) = default;

  // Behind _after; at the front when _after is null or not a corner of this area.
  void InsertPoint(const AreaPointPtrT& _point, CAreaPoint* _after);
  void RemovePoint(CAreaPoint* _point);
  // A script's write through an entry of the corners: the corner takes the place.
  void ReplaceEntry(const PointsT& _list, PointsT::const_iterator _at, const AreaPointPtrT& _incoming) override;
  // Behind the last corner.
  void AppendPoint(const AreaPointPtrT& _point) { m_Points.push_back(_point); }
  unsigned int EnumPoints() const { return static_cast<unsigned int>(m_Points.size()); }
  vq::misc::CGenericIterator<PointsT> GetPoints() { return vq::misc::CGenericIterator<PointsT>(&m_Points, this); }
  vq::misc::CConstGenericIterator<PointsT> GetPoints() const {
    return vq::misc::CConstGenericIterator<PointsT>(&m_Points);
  }
  // Kept for the scripts; the position follows the corners by itself.
  void UpdatePosition() {}

  // Some corner lies nearer than PickDistance.
  bool PointIsNearToContour(const vq::misc::Vector<float>& _point) const;
  // (false, corner) near a corner; (true, corner) near the edge that starts at that corner
  // (the closing edge starts at the last); (false, null) near nothing.
  std::pair<bool, CAreaPoint*> GetNearestPoint(const vq::misc::Vector<float>& _point) const;

  // The centroid of the corners; (0, 0) without corners.
  vq::misc::Vector<float> GetPos() const override;
  void Draw(vq::graphics::CRenderer* _renderer) const override;
  // Fewer than three corners hold no point; a point on the contour is inside.
  bool IsContains(const vq::misc::Vector<float>& _point) const override;
  void Save(vq::misc::CXmlElement& _parent, bool _stateOnly) override;
  void Load(const vq::core::CSettingsGroup* _element, bool _stateOnly) override;
  CBaseSceneObject* Clone() override;

 private:
  PointsT::const_iterator NextCorner(PointsT::const_iterator _corner) const;

  PointsT m_Points;
};

}  // namespace qe

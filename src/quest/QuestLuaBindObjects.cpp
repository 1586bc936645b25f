// Scene objects for scripts: the base of every object, groups of alternative states, plain
// and positioned objects, image and clip objects, areas and their points, with their holders,
// the iterators over a group's states and an area's points, and the pair of a nearest-point
// search. Virtual operations are bound by their base declaration, so a call through any
// class runs the object's own override.
#include <stdexcept>
#include <string>
#include <utility>

#include "quest/Area.h"
#include "quest/ClipObject.h"
#include "quest/ImageObject.h"
#include "quest/QuestLuaBindParts.h"
#include "quest/SceneGroup.h"
#include "quest/SceneObject.h"
#include "vq/core/Timer.h"
#include "vq/core/Settings.h"
#include "vq/graphics/Renderer.h"
#include "vq/lua/vexbind/IteratorAdapters.h"
#include "vq/misc/XmlWriter.h"

namespace qe::bind {

namespace {

using vexbind::Overload;
using vq::misc::CConstGenericIterator;
using vq::misc::CGenericIterator;
using vq::misc::Vector;
using B = CBaseSceneObject;

// CObject takes its position by value; the override of the object's class still runs.
void SetObjectPos(CObject& _object, Vector<float> _pos) { _object.SetPos(_pos); }

vexbind::i::GenericClass* DeclareBaseSceneObject() {
  // Enum constants are cast to int for scripts, while ScriptCount comes from ScriptSlots as is.
  // Draw, DrawGame and DoDrawForEditor go through NeedsRenderer, so a nil renderer is an error of
  // the call. GetParentGroup uses HoldFound, so the group gains a script-held count only when
  // counts already keep it alive. Clone instead takes its result with Adopt(-1), as the copy is
  // new.
  return vexbind::Class<B>("CBaseSceneObject")
      .Base<CTreeNode>()
      .Constant("FlagSelected", int(B::FlagSelected))
      .Constant("FlagNoDrag", int(B::FlagNoDrag))
      .Constant("FlagInvisible", int(B::FlagInvisible))
      .Constant("FlagExpanded", int(B::FlagExpanded))
      .Constant("ScriptMouseClick", int(B::ScriptMouseClick))
      .Constant("ScriptMouseEnter", int(B::ScriptMouseEnter))
      .Constant("ScriptMouseLeave", int(B::ScriptMouseLeave))
      .Constant("ScriptInventoryClick", int(B::ScriptInventoryClick))
      .Constant("ScriptCount", B::ScriptSlots)
      .Constant("ObjectFlagDisable", int(B::ObjectFlagDisable))
      .Constant("ObjectFlagHidden", int(B::ObjectFlagHidden))
      .Constant("ObjectFlagRemoved", int(B::ObjectFlagRemoved))
      .Constant("ObjectFlagDoNotNeed", int(B::ObjectFlagDoNotNeed))
      .Constant("ObjectCanAlwaysTake", int(B::ObjectCanAlwaysTake))
      .Constant("ObjectType", int(B::ObjectType))
      .Constant("GroupType", int(B::GroupType))
      .Method("GetSize", &B::GetSize)
      .Method("GetPos", &B::GetPos)
      .Method("GetAngle", &B::GetAngle)
      .Method("SetSize", &B::SetSize)
      .Method("SetPos", &B::SetPos)
      .Method("SetAngle", &B::SetAngle)
      .Method("GetColor", &B::GetColor)
      .Method("SetColor", &B::SetColor)
      .Method("GetId", &B::GetId)
      .Method("GetIdRef", &B::GetIdRef)
      .Method("SetId", &B::SetId)
      .Method("GetHint", &B::GetHint)
      .Method("SetHint", &B::SetHint)
      .Method("Update", &B::Update)
      .Method("Draw", &NeedsRenderer<&B::Draw>::Call)
      .Method("DrawGame", &NeedsRenderer<&B::DrawGame>::Call)
      .Method("GetPoly", &B::GetPoly)
      .Method("GetType", &B::GetType)
      .Method("GetParentGroup", &B::GetParentGroup, HoldFound())
      .Method("SetParentGroup", &B::SetParentGroup)
      .Method("IsParentGroupVisible", &B::IsParentGroupVisible)
      .Method("RaiseFlag", &B::RaiseFlag)
      .Method("ReadFlag", &B::ReadFlag)
      .Method("ClearFlag", &B::ClearFlag)
      .Method("GetFlags", &B::GetFlags)
      .Method("SetFlags", &B::SetFlags)
      .Method("GetLuaScript", &B::GetLuaScript)
      .Method("SetLuaScript", &B::SetLuaScript)
      .Method("DoDrawForEditor", &NeedsRenderer<&B::DoDrawForEditor>::Call)
      .Method("RaiseObjectFlag", &B::RaiseObjectFlag)
      .Method("ClearObjectFlag", &B::ClearObjectFlag)
      .Method("ReadObjectFlag", &B::ReadObjectFlag)
      .Method("GetObjectFlags", &B::GetObjectFlags)
      .Method("SetObjectFlags", &B::SetObjectFlags)
      .Method("Clone", &B::Clone, vexbind::Adopt(-1))
      .Method("Save", &B::Save)
      .Method("Load", &B::Load);
}

// A group among its own states would recurse without end at its next update, draw or clone.
void InsertState(CSceneGroup& _group, vexbind::i::ExistingObject<CBaseSceneObject> _state, CBaseSceneObject* _after) {
  // RefuseState yields either a reason text or null. A non-null reason becomes
  // std::invalid_argument carrying that text before anything is inserted, so a refused call leaves
  // the group's states unchanged.
  if (const char* refused = _group.RefuseState(_state.object)) throw std::invalid_argument(refused);
  // NeedsObject then rejects nil or an empty holder and passes _after through unchanged.
  NeedsObject<&CSceneGroup::InsertChild>::Call(_group, _state, _after);
}

vexbind::i::GenericClass* DeclareSceneGroup() {
  using G = CSceneGroup;
  using States = G::StatesT;
  // The flag methods are bound again with the base's member pointers, so each call still
  // dispatches on the object's own class. GetChilds follows the same writable and read-only split
  // as the other lists, and GetStateById uses HoldFound.
  return vexbind::Class<G>("CSceneGroup")
      .Base<B>()
      .Constructor<>()
      .Method("RemoveChild", &G::RemoveChild)
      .Method("InsertChild", &InsertState)
      .Method("EnumChilds", &G::EnumChilds)
      .Method("GetChilds", Overload<CGenericIterator<States>()>(&G::GetChilds))
      .Method("GetChilds", Overload<CConstGenericIterator<States>() const>(&G::GetChilds))
      .Method("RaiseFlag", &B::RaiseFlag)
      .Method("ClearFlag", &B::ClearFlag)
      .Method("ReadFlag", &B::ReadFlag)
      .Method("GetFlags", &B::GetFlags)
      .Method("SetFlags", &B::SetFlags)
      .Method("IsCurrent", &NonConst<&G::IsCurrent>::Call)
      .Method("SetCurrent", &G::SetCurrent)
      .Method("SetCurrentByNumber", &G::SetCurrentByNumber)
      .Method("GetFirstVisibleState", &NonConst<&G::GetFirstVisibleState>::Call)
      .Method("FindState", &NonConst<&G::FindState>::Call)
      .Method("GetStateById", &NonConst<&G::GetStateById>::Call, HoldFound());
}

vexbind::i::GenericClass* DeclareSceneObject() {
  // Position, size, angle and colour reuse the base declarations. Only the sound accessors are new
  // to this class.
  return vexbind::Class<CSceneObject>("CSceneObject")
      .Base<B>()
      .Method("GetPos", &B::GetPos)
      .Method("GetAngle", &B::GetAngle)
      .Method("SetAngle", &B::SetAngle)
      .Method("SetPos", &B::SetPos)
      .Method("SetSize", &B::SetSize)
      .Method("GetSize", &B::GetSize)
      .Method("GetColor", &B::GetColor)
      .Method("SetColor", &B::SetColor)
      .Method("GetSound", &CSceneObject::GetSound)
      .Method("SetSound", &CSceneObject::SetSound);
}

vexbind::i::GenericClass* DeclareObject() {
  // SetPos is replaced by SetObjectPos, which takes the position by value and calls through to the
  // virtual SetPos.
  return vexbind::Class<CObject>("CObject")
      .Base<CSceneObject>()
      .Method("SetPos", &SetObjectPos)
      .Method("GetSize", &B::GetSize)
      .Method("SetSize", &B::SetSize);
}

vexbind::i::GenericClass* DeclareAreaPoint() {
  // The only constructor takes a position, so a script cannot create a point without one.
  return vexbind::Class<CAreaPoint>("CAreaPoint")
      .Constructor<const Vector<float>&>()
      .Method("GetPos", &CAreaPoint::GetPos)
      .Method("SetPos", &CAreaPoint::SetPos);
}

vexbind::i::GenericClass* DeclareImageObject() {
  // GetTotalTime is const in C++ and reaches scripts through NonConst.
  return vexbind::Class<CImageObject>("CImageObject")
      .Base<CObject>()
      .Constructor<>()
      .Method("SetTextureId", &CImageObject::SetTextureId)
      .Method("PlayFromStart", &CImageObject::PlayFromStart)
      .Method("GetTotalTime", &NonConst<&CImageObject::GetTotalTime>::Call);
}

vexbind::i::GenericClass* DeclareClipObject() {
  using C = CClipObject;
  // All clip methods bind their member pointers directly, with no wrapper or result policy.
  return vexbind::Class<C>("CClipObject")
      .Base<CObject>()
      .Constructor<>()
      .Method("SetClipId", &C::SetClipId)
      .Method("GetClipTime", &C::GetClipTime)
      .Method("Play", &C::Play)
      .Method("Stop", &C::Stop)
      .Method("Pause", &C::Pause)
      .Method("DisableSounds", &C::DisableSounds)
      .Method("UseAlpha", &C::UseAlpha)
      .Method("IsUsingAlpha", &C::IsUsingAlpha);
}

// The pair that a script keeps holds a count on its corner: the area may drop the corner
// while the script still reads the pair.
using NearestPointPair = std::pair<bool, AreaPointPtrT>;
NearestPointPair NearestPoint(CArea& _area, const Vector<float>& _point) {
  // The area returns a raw pointer. Wrapping it in AreaPointPtrT adds a count, so the point
  // outlives its removal from the area for as long as the pair exists. A null pointer gives an
  // empty holder.
  const std::pair<bool, CAreaPoint*> found = _area.GetNearestPoint(_point);
  return {found.first, AreaPointPtrT(found.second)};
}
// Scripts see the raw point, while the pair's holder keeps the count.
CAreaPoint* PairPoint(const NearestPointPair& _pair) { return _pair.second.get(); }
// Assigning a raw pointer to the holder counts the new point and releases the old one. Nil empties
// the holder.
void SetPairPoint(NearestPointPair& _pair, CAreaPoint* _point) { _pair.second = _point; }

vexbind::i::GenericClass* DeclareArea() {
  using Points = CArea::PointsT;
  // InsertPoint goes through NeedsObject, so a nil point is a mismatch. GetNearestPoint is bound
  // to NearestPoint, which returns the counted pair.
  return vexbind::Class<CArea>("CArea")
      .Base<CSceneObject>()
      .Constructor<>()
      .Method("PointIsNearToContour", &NonConst<&CArea::PointIsNearToContour>::Call)
      .Method("GetNearestPoint", &NearestPoint)
      .Method("UpdatePosition", &CArea::UpdatePosition)
      .Method("InsertPoint", &NeedsObject<&CArea::InsertPoint>::Call)
      .Method("RemovePoint", &CArea::RemovePoint)
      .Method("EnumPoints", &CArea::EnumPoints)
      .Method("GetPoints", Overload<CGenericIterator<Points>()>(&CArea::GetPoints))
      .Method("GetPoints", Overload<CConstGenericIterator<Points>() const>(&CArea::GetPoints));
}

vexbind::i::GenericClass* DeclareBoolAreaPointPair() {
  // A default pair reads false with an empty holder. first is a plain member, while second is a
  // property through PairPoint and SetPairPoint. Scripts therefore read and write a CAreaPoint,
  // and the holder beneath keeps the count.
  return vexbind::Class<NearestPointPair>("BoolAreaPointPair")
      .Constructor<>()
      .Member("first", &NearestPointPair::first)
      .Property("second", &PairPoint, &SetPairPoint);
}

}  // namespace

void DeclareSceneObjects(vexbind::Namespace& _qe) {
  // Both iterator tables carry a class's name, so their iterators nest as
  // CSceneGroup.GroupChildIteratorT, CArea.PointIteratorT and their read-only twins.
  vexbind::Namespace groupIterators = IteratorTable<CSceneGroup::StatesT>("CSceneGroup", "GroupChildIteratorT", "ConstGroupChildIteratorT");
  vexbind::Namespace pointIterators = IteratorTable<CArea::PointsT>("CArea", "PointIteratorT", "ConstPointIteratorT");
  // Each iterator table comes after the class whose name it carries, so binding that class does
  // not replace it. Each holder follows its held class, and BoolAreaPointPair comes last, after
  // CAreaPoint and CArea.
  _qe.AddClass(DeclareBaseSceneObject())
      .AddClass(DeclareHolder<B>("CBaseSceneObjectPtrT"))
      .AddClass(DeclareSceneGroup())
      .AddNamespace(groupIterators)
      .AddClass(DeclareHolder<CSceneGroup>("CSceneGroupPtrT"))
      .AddClass(DeclareSceneObject())
      .AddClass(DeclareHolder<CSceneObject>("CSceneObjectPtrT"))
      .AddClass(DeclareObject())
      .AddClass(DeclareAreaPoint())
      .AddClass(DeclareHolder<CAreaPoint>("CAreaPointPtrT"))
      .AddClass(DeclareImageObject())
      .AddClass(DeclareClipObject())
      .AddClass(DeclareArea())
      .AddNamespace(pointIterators)
      .AddClass(DeclareBoolAreaPointPair());
}

}  // namespace qe::bind

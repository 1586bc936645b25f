// The player's inventory box: the scene objects taken, each with the object that shows it in
// the box, and the choice of the looks a state group shows in the box and on the game cursor.
#pragma once
#include <list>
#include <string>

#include "quest/BaseSceneObject.h"
#include "vq/misc/GenericIterator.h"
#include "vq/misc/RefCountedObj.h"
#include "vq/misc/TrackedList.h"

namespace qe {

class CSceneGroup;

// The state ids that mark a group's look inside the box and on the cursor.
constexpr const char* InventoryStateId = "__inv";
constexpr const char* CursorStateId = "__cur";

struct BoxItem {
  SceneObjectPtrT Item;
  SceneObjectPtrT InventState;
};

// The states of a group that can stand for it, found in one walk; a later "__inv" or "__cur"
// state replaces an earlier one.
struct StateLooks {
  CBaseSceneObject* first = nullptr;
  CBaseSceneObject* firstVisible = nullptr;
  CBaseSceneObject* inventory = nullptr;
  CBaseSceneObject* cursor = nullptr;
};
StateLooks FindStateLooks(const CSceneGroup& _group);

class CObjectsBox : public vq::misc::CRefCountedObj {
 public:
  using ItemsT = vq::misc::CTrackedList<BoxItem>;

  // Right after the entry holding _after; at the front when _after is null or held by none.
  void InsertObject(const SceneObjectPtrT& _object, CBaseSceneObject* _after);
  // Every entry of that id.
  void RemoveObject(const std::string& _id);
  bool FindObjectInBox(const std::string& _id) const;
  // Each entry of that id that is a group shows its first state of _stateId alone at once.
  void SetItemStateById(const std::string& _id, const std::string& _stateId);
  // Each entry of that id that is a group shows the state after its current look alone; the
  // last state stays (no wrap-around).
  void SetItemNextState(const std::string& _id);
  // Null when the index is not below the number of entries.
  BoxItem* GetObject(unsigned int _index);
  unsigned int EnumObjects() const { return static_cast<unsigned int>(m_Items.size()); }
  vq::misc::CGenericIterator<ItemsT> GetObjects() { return vq::misc::CGenericIterator<ItemsT>(&m_Items); }
  vq::misc::CConstGenericIterator<ItemsT> GetObjects() const {
    return vq::misc::CConstGenericIterator<ItemsT>(&m_Items);
  }
  void Clear() { m_Items.clear(); }

 private:
  ItemsT m_Items;
};

// What shows an object in the box: a group's "__inv" state, else its "__cur" state, else its
// first visible state, else its first; null for a group without states; any other object
// shows itself.
CBaseSceneObject* GetInventConditionObject(CBaseSceneObject* _object);
// A group's first "__cur" state; null for a group without one and for any other object.
CBaseSceneObject* GetCursorInventStateObject(CBaseSceneObject* _object);

}  // namespace qe

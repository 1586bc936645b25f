// The inventory box and its entries, the game cursor, the scene effects with their list and
// the Lua thread manager for scripts, with their holders, the box's iterators and the
// singleton tables g_Cursor, g_EffectsList and g_LuaThreadManager.
#include <iterator>
#include <string>

#include "quest/Cursor.h"
#include "quest/LuaThreadManager.h"
#include "quest/ObjectsBox.h"
#include "quest/QuestLuaBindParts.h"
#include "quest/SceneEffects.h"
#include "quest/SceneObject.h"
#include "vq/core/Timer.h"
#include "vq/graphics/Renderer.h"
#include "vq/lua/Lua.h"
#include "vq/lua/vexbind/IteratorAdapters.h"

namespace qe::bind {

namespace {

using vexbind::Overload;
using vq::misc::CConstGenericIterator;
using vq::misc::CGenericIterator;
using vq::misc::Vector;

// CCursor::Instance hands back a pointer, while the other two return a reference. Dereferencing
// here gives all three Instance functions the same reference result.
CCursor& CursorInstance() { return *CCursor::Instance(); }
CEffectsList& EffectsListInstance() { return CEffectsList::Instance(); }
CLuaThreadManager& ThreadManagerInstance() { return CLuaThreadManager::Instance(); }

// The entry takes a count on each object given.
BoxItem MakeBoxItem(CBaseSceneObject* _item, CSceneObject* _inventState) { return BoxItem{_item, _inventState}; }

// The entry in place, so that assigning its fields changes the box; the script's value of it
// reads as gone once the entry left the box (RemoveObject, Clear). Nil past the last entry.
vexbind::i::ListElement<CObjectsBox::ItemsT, false> BoxEntry(CObjectsBox& _box, unsigned int _index) {
  // This is the box's list itself, reached through its writable iterator, so the returned entry
  // refers into it rather than into a copy.
  CObjectsBox::ItemsT& items = *_box.GetObjects().GetContainer();
  // Indexes count from zero. With three entries, 0 to 2 walk to an entry, while 3 or more leave at
  // on end, which ElementAt turns into nil.
  auto at = items.end();
  if (_index < items.size()) at = std::next(items.begin(), _index);
  return vexbind::i::ElementAt<CObjectsBox::ItemsT, false>(items, at);
}

// FindObjectInBox goes through NonConst. GetObject is the free function BoxEntry, whose first
// parameter receives the box. The two GetObjects overloads give a writable iterator on a mutable
// box and a read-only one on a const box.
vexbind::i::GenericClass* DeclareObjectsBox() {
  using Items = CObjectsBox::ItemsT;
  return vexbind::Class<CObjectsBox>("CObjectsBox")
      .Constructor<>()
      .Method("RemoveObject", &CObjectsBox::RemoveObject)
      .Method("InsertObject", &CObjectsBox::InsertObject)
      .Method("EnumObjects", &CObjectsBox::EnumObjects)
      .Method("Clear", &CObjectsBox::Clear)
      .Method("FindObjectInBox", &NonConst<&CObjectsBox::FindObjectInBox>::Call)
      .Method("SetItemNextState", &CObjectsBox::SetItemNextState)
      .Method("SetItemStateById", &CObjectsBox::SetItemStateById)
      .Method("GetObject", &BoxEntry)
      .Method("GetObjects", Overload<CGenericIterator<Items>()>(&CObjectsBox::GetObjects))
      .Method("GetObjects", Overload<CConstGenericIterator<Items>() const>(&CObjectsBox::GetObjects));
}

vexbind::i::GenericClass* DeclareBoxItem() {
  // Built through MakeBoxItem rather than a plain constructor. Item and InventState stay
  // assignable fields.
  return vexbind::Class<BoxItem>("BoxItem")
      .FactoryConstructor(&MakeBoxItem)
      .Member("Item", &BoxItem::Item)
      .Member("InventState", &BoxItem::InventState);
}

vexbind::i::GenericClass* DeclareCursor() {
  using C = CCursor;
  // The read-only getters go through NonConst. GetCursorObject adds HoldFound, so the object gains
  // a script-held count only when counts already keep it alive.
  return vexbind::Class<C>("CCursor")
      .Constructor<>()
      .Method("Draw", &C::Draw)
      .Method("ClearCursor", &C::ClearCursor)
      .Method("SetCursorObject", &C::SetCursorObject)
      .Method("GetCursorObject", &NonConst<&C::GetCursorObject>::Call, HoldFound())
      .Method("SetWorkAreaSize", &C::SetWorkAreaSize)
      .Method("SetWorkAreaOffset", &C::SetWorkAreaOffset)
      .Method("SetIsDrag", &C::SetIsDrag)
      .Method("GetIsDrag", &NonConst<&C::GetIsDrag>::Call)
      .Method("SetShowHints", &C::SetShowHints)
      .Method("GetShowHints", &NonConst<&C::GetShowHints>::Call)
      .Method("SetHintOffset", &C::SetHintOffset)
      .Method("GetHintOffset", &NonConst<&C::GetHintOffset>::Call)
      .Method("SetHintText", &C::SetHintText)
      .Method("GetHintText", &C::GetHintText)
      .Method("SetCursorObjectScale", &C::SetCursorObjectScale)
      .Method("SetObjectOffset", &C::SetObjectOffset)
      .Method("SetPreObjectOffset", &C::SetPreObjectOffset)
      .Method("SetPreObject", &C::SetPreObject)
      .Method("SetObjectWidth", &C::SetObjectWidth)
      .Method("SetHintFont", &C::SetHintFont)
      .Method("SetDisableHints", &C::SetDisableHints)
      .Method("GetDisableHints", &NonConst<&C::GetDisableHints>::Call);
}

vexbind::i::GenericClass* DeclareEffectsList() {
  // AddEffect goes through NeedsObject, so nil or an empty holder is a mismatch of the call rather
  // than a null kept in the list.
  return vexbind::Class<CEffectsList>("CEffectsList")
      .Constructor<>()
      .Method("Update", &CEffectsList::Update)
      .Method("AddEffect", &NeedsObject<&CEffectsList::AddEffect>::Call)
      .Method("Clear", &CEffectsList::Clear);
}

// The fade's clock hangs in the group the script names; the layer refuses a destroyed group.
vexbind::i::GenericClass* DeclareAlphaEffect() {
  // The constructor's argument types are fixed here, so a script passes the object, two flags, a
  // number and the group timer, in that order.
  return vexbind::Class<CAlphaEffect>("CAlphaEffect")
      .Base<CBaseEffect>()
      .Constructor<const SceneObjectPtrT&, bool, bool, float, vq::core::CGroupTimer*>();
}

vexbind::i::GenericClass* DeclareLuaThreadManager() {
  using M = CLuaThreadManager;
  // Declared without a constructor. Scripts reach the manager through g_LuaThreadManager.Instance.
  return vexbind::Class<M>("CLuaThreadManager")
      .Method("Clear", &M::Clear)
      .Method("SetLua", &M::SetLua)
      .Method("SetTimer", &M::SetTimer)
      .Method("Error", &M::Error)
      .Method("GetElapsedTime", &M::GetElapsedTime);
}

}  // namespace

void DeclareInventoryCursorEffectsThreads(vexbind::Namespace& _qe) {
  using Items = CObjectsBox::ItemsT;
  vexbind::Namespace threadManager = SingletonTable("g_LuaThreadManager", &ThreadManagerInstance);
  // The iterator table carries the class's name, so its iterators land as
  // CObjectsBox.ObjectsListIteratorT and CObjectsBox.ConstObjectsListIteratorT.
  vexbind::Namespace boxIterators = IteratorTable<Items>("CObjectsBox", "ObjectsListIteratorT", "ConstObjectsListIteratorT");
  vexbind::Namespace effectsList = SingletonTable("g_EffectsList", &EffectsListInstance);
  vexbind::Namespace cursor = SingletonTable("g_Cursor", &CursorInstance);
  // Each class is added before the table that shares its name or refers to it: CObjectsBox before
  // its iterator table, and each singleton class before its table. This keeps the binding of a
  // class from replacing the table that holds its nested names. Each holder follows the class it
  // holds.
  _qe.AddClass(DeclareLuaThreadManager())
      .AddNamespace(threadManager)
      .AddClass(DeclareObjectsBox())
      .AddNamespace(boxIterators)
      .AddClass(DeclareHolder<CObjectsBox>("CObjectsBoxPtrT"))
      .AddClass(DeclareBoxItem())
      .AddClass(DeclareEffectsList())
      .AddNamespace(effectsList)
      .AddClass(vexbind::Class<CBaseEffect>("CBaseEffect").Constructor<>())
      .AddClass(DeclareHolder<CBaseEffect>("CBaseEffectPtrT"))
      .AddClass(DeclareAlphaEffect())
      .AddClass(DeclareHolder<CAlphaEffect>("CAlphaEffectPtrT"))
      .AddClass(DeclareCursor())
      .AddClass(DeclareHolder<CCursor>("CCursorPtrT"))
      .AddNamespace(cursor);
}

}  // namespace qe::bind

// The block of every script object (a Lua full userdata) and the test that tells our
// userdata apart from those of other libraries (files, lfs objects).
#pragma once
#include "vq/lua/LuaApi.h"
#include "vq/lua/vexbind/impl/Types.h"
#include "vq/misc/WeakLink.h"

namespace vexbind::i {

class GenericClass;
class CustomLuaView;

// Match scores: lower is better.
const u32 SCORE_EXACT = 1;
const u32 SCORE_CONVERSION = 2;
const u32 SCORE_IMPLICIT = 3;
const u32 NO_MATCH = 1000000;

class CustomLuaVariable {
 public:
  CustomLuaVariable(bool _owned, bool _const, GenericClass* _class, void* _object)
      : m_Object(_object),
        m_Class(_class),
        m_Owned(_owned),
        m_Const(_const),
        m_HoldsReference(0),
        m_OwnCell(0),
        m_OwnerPending(0),
        m_Finalised(0),
        m_Table(0),
        m_OwnMetatable(0),
        m_MethodLookups(0),
        m_View(0),
        m_ReadOnlyOrigin(_const),
        m_Reached(0) {}

  // Null once the object is gone (its watch says so) or collected.
  void* GetObject() const { return IsGone() ? nullptr : m_Object; }
  GenericClass* GetClass() const { return m_Class; }
  // The engine freed the object that this value watches (a checked handle), or the value it is
  // a view of was collected.
  bool IsGone() const { return m_Watch && m_Watch->IsGone(); }
  bool IsOwned() const { return Origin()->m_Owned != 0; }
  // Ownership moves between Lua and the native side (adopt policies); a view of an object
  // as one of its bases passes the change on to the object's own block.
  void SetOwned(bool _owned);
  // Lua holds a count of a reference-counted object it does not own (hold policies): the
  // object lives while either side keeps it. Nothing for other classes.
  void HoldReference();
  bool IsConst() const { return m_Const != 0; }
  void SetConst(bool _const) { m_Const = _const ? 1 : 0; }
  // The value was handed out const (a const result, or a view into a const object): what it
  // names may be the engine's read-only data, so a script cannot lift that.
  bool IsReadOnlyOrigin() const { return m_ReadOnlyOrigin != 0; }
  // Only a block whose collection has work to do (delete, give back Lua's reference, or let go
  // of its watch) needs a finaliser in its metatable.
  bool NeedsFinaliser() const { return m_Owned || m_HoldsReference || m_Watch; }
  // The block's metatable is the one with the finaliser (set with it, see GenericClass).
  bool HasFinaliser() const { return m_Finalised != 0; }
  void SetHasFinaliser() { m_Finalised = 1; }
  // A checked handle: the value reads as gone once the cell does (the object's life token).
  void Watch(vq::misc::CLifeCell* _cell);
  vq::misc::CLifeCell* GetWatch() const { return m_Watch; }
  // A view into _owner's object (a member, a reference into it, an element of its list) lives
  // no longer than the owner: it shares the owner's watch, and an owner whose collection frees
  // or lets go of its object gets a cell of its own for that, marked gone when it is collected.
  // A view that watches an object of its own keeps that watch.
  void WatchOwner(CustomLuaVariable* _owner);
  // An element of a list handed out in place: the cell reads as gone once the element left its
  // list; the list's owner is watched too once the call that made the element gives it
  // (WatchOwner).
  void WatchElement(vq::misc::CLifeCell* _cell);
  // The same element made by a position in the list (an iterator's Get): it depends on what the
  // position depends on, the list's owner, not on the position. False when the position's watch
  // is a cell of its own, which its collection marks gone.
  bool WatchOwnerOfPosition(const CustomLuaVariable* _position);
  // A counted object that Lua made keeps the reference Lua took also after a holder adopted
  // it (a widget added to a parent).
  bool HoldsReference() const { return Origin()->m_HoldsReference != 0; }
  // Whether what the value names lives only as long as an owner it was made from: it neither
  // counts its object nor watches one of its own (an element's watch still learns its owner).
  bool DependsOnOwner() const { return !m_HoldsReference && (!m_Watch || m_OwnerPending); }
  // A view of an object that a holder of the origin reached (an up-cast): the object lives
  // while the holder holds it, which the origin's script value does not promise.
  bool IsReachedThroughHolder() const { return m_Reached != 0; }

  // The native object is set right after it exists; a reference-counted object then gets
  // the one reference that Lua holds (see GenericClass::Retain).
  void TakeObject(void* _object) {
    m_Object = _object;
    if (_object && m_Owned && m_Class) RetainObject();
  }
  // Run by the collector: deletes (or releases) what Lua owns and lets go of the watch. The
  // object pointer is null afterwards, which is how later calls through the block know it was
  // collected. A script may call it directly (the class's __gc), once or again: views of the
  // object then read it as gone.
  void Collect();

  // The userdata's environment is its object table (see PushObjectTable).
  bool HasTable() const { return m_Table != 0; }
  void SetHasTable() { m_Table = 1; }
  // The object has a metatable of its own that keeps its method closures (see
  // GenericClass.cpp, MakeClosureCache).
  bool HasOwnMetatable() const { return m_OwnMetatable != 0; }
  void SetHasOwnMetatable() { m_OwnMetatable = 1; }
  // Counts method look-ups until the object gets its closure cache: making one costs about
  // as much as a handful of closures, so an object used a few times (a fresh result) never
  // pays for it.
  bool CountMethodLookup() {
    if (m_MethodLookups < LOOKUPS_BEFORE_TABLE) ++m_MethodLookups;
    return m_MethodLookups >= LOOKUPS_BEFORE_TABLE;
  }

  // A view of _origin's object as another class (lookups through base adapters); _reached
  // when a holder's up-cast reached it.
  static CustomLuaView View(CustomLuaVariable* _origin, GenericClass* _class, void* _object, bool _reached = false);
  // The block in Lua: this one, or for a view the block it views from.
  CustomLuaVariable* GetOrigin() { return Origin(); }

  // Tells our blocks from other libraries' userdata of the same size.
  static constexpr u32 MAGIC = 0x6B34377Bu;
  bool IsValid() const { return m_Magic == MAGIC; }

 private:
  static constexpr u8 LOOKUPS_BEFORE_TABLE = 4;

  void RetainObject();
  friend class CustomLuaView;
  inline CustomLuaVariable* Origin();
  inline const CustomLuaVariable* Origin() const;

  // Every script object allocates one block: the three pointers, the magic and the flags
  // packed into its last eight bytes keep it at 32 bytes.
  void* m_Object;
  GenericClass* m_Class;
  // A counted reference to the cell, given back at collection; null when nothing is watched.
  vq::misc::CLifeCell* m_Watch = nullptr;
  u32 m_Magic = MAGIC;
  u8 m_Owned : 1;
  u8 m_Const : 1;
  // Lua holds one count of a reference-counted object (released, never deleted, at collection).
  u8 m_HoldsReference : 1;
  // The watch is the block's own cell, which its views share; collection marks it gone.
  u8 m_OwnCell : 1;
  // The watch is an element's, still to learn the owner it depends on.
  u8 m_OwnerPending : 1;
  // The metatable in place has the finaliser.
  u8 m_Finalised : 1;
  u8 m_Table : 1;
  u8 m_OwnMetatable : 1;
  u8 m_MethodLookups : 3;
  // A CustomLuaView on the native stack, never a block in Lua.
  u8 m_View : 1;
  u8 m_ReadOnlyOrigin : 1;
  // A view of an object reached through a holder (see IsReachedThroughHolder).
  u8 m_Reached : 1;
};

static_assert(sizeof(void*) != 8 || sizeof(CustomLuaVariable) == 32, "the block of a script object stays at 32 bytes");

// A view lives on the native stack for one lookup or call; ownership changes made through
// it reach the object's own block.
class CustomLuaView : public CustomLuaVariable {
 public:
  CustomLuaView(CustomLuaVariable* _origin, GenericClass* _class, void* _object, bool _reached)
      : CustomLuaVariable(false, _origin->IsConst(), _class, _object), m_Origin(_origin->Origin()) {
    m_View = 1;
    m_Reached = _reached ? 1 : 0;
    // Borrowed for the view's short life: the origin keeps its count.
    m_Watch = m_Origin->m_Watch;
  }

 private:
  friend class CustomLuaVariable;
  CustomLuaVariable* m_Origin;
};

inline CustomLuaView CustomLuaVariable::View(CustomLuaVariable* _origin, GenericClass* _class, void* _object,
                                             bool _reached) {
  return CustomLuaView(_origin, _class, _object, _reached);
}
inline CustomLuaVariable* CustomLuaVariable::Origin() {
  return m_View ? static_cast<CustomLuaView*>(this)->m_Origin : this;
}
inline const CustomLuaVariable* CustomLuaVariable::Origin() const {
  return m_View ? static_cast<const CustomLuaView*>(this)->m_Origin : this;
}

// The block of the value at _index when it is a script object of this layer, else null.
// Any other userdata is never read as ours (a light userdata has length 0).
inline CustomLuaVariable* ToBlock(lua_State* _state, int _index) {
  auto* block = static_cast<CustomLuaVariable*>(lua_touserdata(_state, _index));
  if (!block || lua_objlen(_state, _index) != sizeof(CustomLuaVariable)) return nullptr;
  return block->IsValid() ? block : nullptr;
}

// Raises the Lua error of a value whose object is gone: "<class>: the object is gone".
[[noreturn]] void RaiseGone(lua_State* _state, const GenericClass* _class);
inline void CheckNotGone(lua_State* _state, const CustomLuaVariable* _block) {
  if (_block->IsGone()) RaiseGone(_state, _block->GetClass());
}

// The table that a script object keeps beside its block (its environment): the holder that
// a member view keeps alive. Pushes it, made first when the object has none yet.
void PushObjectTable(lua_State* _state, int _index, CustomLuaVariable* _block);

// The result at _result (a script object) was made by a call on _owner and points into it:
// a reference to it or to a part of it, or a position in it. When Lua owns the owner or holds
// a count on it, or the owner itself keeps another script object alive, the result keeps that
// alive in turn, so a script never holds a result whose object was collected. A result that
// is the owner itself (a method returning *this), or a position made from the position _owner
// (_derived), keeps what _owner keeps alive instead of _owner: chains such as
// s = s.append('x') or h = h + 1 do not grow.
void KeepOwnerAlive(lua_State* _state, int _result, CustomLuaVariable* _owner, bool _derived);

// The same for a fresh position (an iterator) in a list of the object _owner, which the
// engine may free while a script still walks the list: when Lua neither owns nor counts that
// object and counts already hold it (a widget reached by pointer), the position takes a count
// of its own on it, so the list outlives the walk. Otherwise as KeepOwnerAlive.
void KeepCountedOwnerAlive(lua_State* _state, int _result, CustomLuaVariable* _owner);

// The same for an element of a list made by a call on _position, a position in that list: the
// element keeps alive what the position keeps alive (it shares the position's object table),
// not the position itself, so a walk's positions come and go without the elements they gave.
void KeepPositionOwnerAlive(lua_State* _state, int _result, CustomLuaVariable* _position);

// The same for a result made by a call on _owner, a view of an object that a holder reached
// (IsReachedThroughHolder): the holder may let the object go while its script value lives (a
// swap, a new value), so the result keeps a script value of the object itself alive, which
// counts or watches it as any value reached on the object does.
void KeepReachedObjectAlive(lua_State* _state, int _result, CustomLuaVariable* _owner);

}  // namespace vexbind::i

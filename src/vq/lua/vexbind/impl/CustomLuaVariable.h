// The block of every script object (a Lua full userdata) and the test that tells our
// userdata apart from those of other libraries (files, lfs objects).
#pragma once
#include "vq/lua/LuaApi.h"
#include "vq/lua/vexbind/impl/Types.h"

namespace vexbind::i {

class GenericClass;

// Match scores: lower is better.
const u32 SCORE_EXACT = 1;
const u32 SCORE_CONVERSION = 2;
const u32 SCORE_IMPLICIT = 3;
const u32 NO_MATCH = 1000000;

class CustomLuaVariable {
 public:
  CustomLuaVariable(bool _owned, bool _const, GenericClass* _class, void* _object)
      : m_Object(_object), m_Class(_class), m_Owned(_owned), m_Const(_const) {}

  void* GetObject() const { return m_Object; }
  GenericClass* GetClass() const { return m_Class; }
  bool IsOwned() const { return Origin()->m_Owned != 0; }
  // Ownership moves between Lua and the native side (adopt policies); a view of an object
  // as one of its bases passes the change on to the object's own block.
  void SetOwned(bool _owned);
  bool IsConst() const { return m_Const != 0; }
  void SetConst(bool _const) { m_Const = _const ? 1 : 0; }

  // The native object is set right after it exists; a reference-counted object then gets
  // the one reference that Lua holds (see GenericClass::Retain).
  void TakeObject(void* _object);
  // Run by the collector: deletes (or releases) what Lua owns.
  void Collect();

  // A view of _origin's object as another class (lookups through base adapters).
  static CustomLuaVariable View(CustomLuaVariable* _origin, GenericClass* _class, void* _object) {
    CustomLuaVariable view(false, _origin->IsConst(), _class, _object);
    view.m_Origin = _origin->Origin();
    return view;
  }

 private:
  CustomLuaVariable* Origin() { return m_Origin ? m_Origin : this; }
  const CustomLuaVariable* Origin() const { return m_Origin ? m_Origin : this; }

  void* m_Object;
  GenericClass* m_Class;
  u8 m_Owned;
  u8 m_Const;
  // Lua holds one count of a reference-counted object (released, never deleted, at collection).
  u8 m_HoldsReference = 0;
  CustomLuaVariable* m_Origin = nullptr;
};

// The block of the value at _index when it is a script object of this layer, else null.
// Any other userdata is never read as ours.
CustomLuaVariable* ToBlock(lua_State* _state, int _index);

// The table that a script object keeps beside its block (its environment): method closures
// already made for it, and the holder that a member view keeps alive. Pushes it and returns
// true when the object has one; with _create, makes it first when missing.
bool PushObjectTable(lua_State* _state, int _index, bool _create);

// Marks the metatable on top of the stack as one of this layer's.
void TagMetatable(lua_State* _state);

}  // namespace vexbind::i

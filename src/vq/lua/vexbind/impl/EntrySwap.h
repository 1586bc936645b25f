// The swap of a holder class, when either holder is a list's own entry (what an iterator's Get
// hands out): the engine walks its lists and reads every entry, so an entry never takes nil or
// an empty holder, and the list's rules (EntryRules) check the object that comes in and mend
// the links once it stands there.
#pragma once
#include <typeinfo>

#include "vq/lua/vexbind/impl/ElementView.h"
#include "vq/lua/vexbind/impl/Policy.h"

namespace vexbind::i {

template <class H>
class EntrySwapPolicy : public GenericMethodPolicy {
  using Object = typename H::element_type;

 public:
  EntrySwapPolicy() { m_Policies.push_back(this); }

  void BeforeCall(CHost* _host, lua_State* _state, CustomLuaVariable* _object, bool, int _first) override {
    m_Mine = EntryOf(_object);
    CustomLuaVariable* other = ToBlock(_state, _first);
    m_Other = EntryOf(other);
    if (!m_Mine && !m_Other) return;
    // The argument is a holder of this class or a value a temporary holder is made from (nil,
    // an object of the held class): either way what it reaches is what the receiver gets.
    m_MineHeld = _object ? static_cast<H*>(_object->GetObject())->get() : nullptr;
    m_OtherHeld = ReachedBy(_host, other);
    m_MineChecked = m_Mine ? m_Mine->Check(m_OtherHeld) : nullptr;
    m_OtherChecked = m_Other ? m_Other->Check(m_MineHeld) : nullptr;
  }

  int AfterCall(CHost*, lua_State*, CustomLuaVariable*, bool, int _results) override {
    // The objects are alive: each stands in the other holder now (a temporary one lives until
    // the call's scope closes).
    const CEntryCell<H>* mine = m_Mine;
    const CEntryCell<H>* other = m_Other;
    m_Mine = m_Other = nullptr;
    if (mine) mine->Settle(m_MineHeld, m_MineChecked);
    if (other) other->Settle(m_OtherHeld, m_OtherChecked);
    return _results;
  }

 private:
  // The entry a script value is a view of: its watch is the entry's cell and names this very
  // holder (a holder member of an entry shares the cell but is no entry).
  static const CEntryCell<H>* EntryOf(CustomLuaVariable* _block) {
    if (!_block || !_block->GetWatch() || _block->GetClass()->GetTypeInfo() != typeid(H)) return nullptr;
    const auto* cell = dynamic_cast<const CEntryCell<H>*>(_block->GetWatch());
    return cell && cell->Entry() == _block->GetObject() ? cell : nullptr;
  }
  static Object* ReachedBy(CHost* _host, CustomLuaVariable* _block) {
    if (!_block || !_block->GetObject()) return nullptr;
    return static_cast<Object*>(_block->GetClass()->CastTo(_host, typeid(Object), _block->GetObject()));
  }

  // One swap's sides between its hooks: nothing a swap does reaches a script in between.
  const CEntryCell<H>* m_Mine = nullptr;
  const CEntryCell<H>* m_Other = nullptr;
  Object* m_MineHeld = nullptr;
  Object* m_OtherHeld = nullptr;
  void* m_MineChecked = nullptr;
  void* m_OtherChecked = nullptr;
};

}  // namespace vexbind::i

// The swap of a holder class, when either holder is a list's own entry (what an iterator's Get
// hands out): the engine walks its lists and the objects in them link back to the list's owner,
// so an entry never takes nil or an empty holder, and it takes another object only the way of
// the owner's own replacement (vq::misc::CListOwner): what comes in passes the owner's
// refusals, what leaves is let go as the owner lets go of what it removes. Two entries of one
// list trade their elements the owner's way too (nothing leaves it, and its order holds); a
// list handed out without its owner refuses both.
//
// The policy finds the entries among the call's values before the call; the bound swap
// (EntrySwapPolicy<H>::Swap) then writes them. Nothing reaches a script in between. The two are
// bound together by one declaration (vexbind::Class<H>::HolderSwap), so the swap never runs
// without the policy's look first.
#pragma once
#include <typeinfo>

#include "vq/lua/vexbind/impl/ElementView.h"
#include "vq/lua/vexbind/impl/Policy.h"

namespace vexbind::i {

template <class H>
class EntrySwapPolicy : public GenericMethodPolicy {
  using Object = typename H::element_type;
  using Cell = CEntryCell<H>;

 public:
  EntrySwapPolicy() { m_Policies.push_back(this); }

  void BeforeCall(CHost*, lua_State* _state, CustomLuaVariable* _object, bool, int _first) override {
    s_Sides = {EntryOf(_object), EntryOf(ToBlock(_state, _first))};
  }
  int AfterCall(CHost*, lua_State*, CustomLuaVariable*, bool, int _results) override {
    s_Sides = {};
    return _results;
  }

  // The bound swap: a plain exchange of two holders, or the owners' writes of the entries.
  static void Swap(H& _self, H& _other) {
    const Sides sides = s_Sides;
    s_Sides = {};
    if (!sides.mine && !sides.other) {
      _self.swap(_other);
      return;
    }
    if (_self.get() == _other.get()) return;
    // Both objects live until the call ends, wherever the owners let them go (a walk of the
    // engine's may be visiting either).
    const H mine = _self;
    const H other = _other;
    if (sides.mine && sides.other && sides.mine->Exchange(*sides.other)) return;
    // Both sides are asked before either is written, so a refused swap changes nothing (an
    // owner's replacement reaches no script that could change the other list in between).
    if (sides.mine) sides.mine->CheckIncoming(other.get());
    if (sides.other) sides.other->CheckIncoming(mine.get());
    Write(sides.mine, _self, other, sides.other != nullptr);
    Write(sides.other, _other, mine, sides.mine != nullptr);
  }

 private:
  struct Sides {
    const Cell* mine = nullptr;
    const Cell* other = nullptr;
  };

  // The entry a script value is a view of: its watch is the entry's cell and names this very
  // holder (a holder member of an entry shares the cell but is no entry).
  static const Cell* EntryOf(CustomLuaVariable* _block) {
    if (!_block || !_block->GetWatch() || _block->GetClass()->GetTypeInfo() != typeid(H)) return nullptr;
    const auto* cell = dynamic_cast<const Cell*>(_block->GetWatch());
    return cell && cell->Entry() == _block->GetObject() ? cell : nullptr;
  }
  // _handOver: what leaves the entry goes into the other side's list.
  static void Write(const Cell* _entry, H& _holder, const H& _incoming, bool _handOver) {
    if (_entry) {
      _entry->Replace(_incoming.get(), _handOver);
    } else {
      _holder = _incoming;
    }
  }

  // One swap's sides between the policy and the call.
  static inline Sides s_Sides;
};

}  // namespace vexbind::i

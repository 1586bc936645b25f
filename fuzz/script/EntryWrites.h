// The script fuzzer's writes through list entries: what an iterator's Get hands out is the
// list's own entry, and its swap goes the way of the list's owner (its refusals, its links and
// its walk guard). The fuzzer writes through entries of the lists its pool holds, and through
// the children of a Lua widget's parent from the widget's own handlers while the engine walks
// them (update, drawing, a mouse press), also from a finaliser that a collection there runs.
// What shows that a write reached an owner is the layer's own count of how writes ended
// (vexbind::i::CountedEntryWrites), read before and after each.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace k47fuzz {

class CEntryWriteStats {
 public:
  enum Place { Direct, InHandler, InFinaliser, PlaceCount };
  enum Outcome { Replaced, RefusedByOwner, Traded, RefusedByLayer, NoWrite, OutcomeCount };

  // The outcome of the write that moved the layer's counts from _before to now.
  template <class Counts>
  static Outcome OutcomeSince(const Counts& _before, const Counts& _now) {
    if (_now.replaced != _before.replaced) return Replaced;
    if (_now.refusedByOwner != _before.refusedByOwner) return RefusedByOwner;
    if (_now.traded != _before.traded) return Traded;
    if (_now.refusedByLayer != _before.refusedByLayer) return RefusedByLayer;
    return NoWrite;
  }
  static const char* Shown(Outcome _outcome);

  void Count(Place _place, Outcome _outcome) { ++m_Counts[_place][_outcome]; }
  std::uint64_t Of(Outcome _outcome) const;
  std::uint64_t At(Place _place, Outcome _outcome) const { return m_Counts[_place][_outcome]; }
  // Replaced or refused by the owner, wherever the write ran.
  std::uint64_t ReachedOwners() const { return Of(Replaced) + Of(RefusedByOwner); }
  // The report's lines: "entry writes that reached an owner: N (R replaced, F refused by the
  // owner), ..." and the rest.
  void Report(std::FILE* _out) const;

 private:
  std::uint64_t m_Counts[PlaceCount][OutcomeCount] = {};
};

}  // namespace k47fuzz

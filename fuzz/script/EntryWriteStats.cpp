/*
 * Turns the counts of entry writes, kept per place and per outcome, into text: each outcome's
 * shown name, its total over every place, and a two-line report in which a write reached an owner
 * when the owner replaced it or refused it.
 */
#include "EntryWrites.h"

namespace k47fuzz {

namespace {
// %llu needs exactly unsigned long long, which std::uint64_t need not be.
unsigned long long U(std::uint64_t _value) { return static_cast<unsigned long long>(_value); }
}  // namespace

const char* CEntryWriteStats::Shown(Outcome _outcome) {
  switch (_outcome) {
    case Replaced:
      return "replaced by the owner";
    case RefusedByOwner:
      return "refused by the owner";
    case Traded:
      return "traded places in one list";
    case RefusedByLayer:
      return "refused by the layer";
    case NoWrite:
    case OutcomeCount:
      break;
  }
  // NoWrite, OutcomeCount and any value outside the enum all get the no-write text.
  return "no write (no entry, or refused before the swap)";
}

std::uint64_t CEntryWriteStats::Of(Outcome _outcome) const {
  std::uint64_t total = 0;
  for (const auto& place : m_Counts) total += place[_outcome];
  return total;
}

void CEntryWriteStats::Report(std::FILE* _out) const {
  // The engine's walks are the handler and finaliser places only, so direct writes are left out of
  // that figure.
  const auto reached = [this](Place _place) { return At(_place, Replaced) + At(_place, RefusedByOwner); };
  std::fprintf(_out,
               "entry writes that reached an owner: %llu (%llu replaced, %llu refused by the owner); from the "
               "engine's walks %llu (in handlers %llu, in finalisers %llu)\n",
               U(ReachedOwners()), U(Of(Replaced)), U(Of(RefusedByOwner)),
               U(reached(InHandler) + reached(InFinaliser)), U(reached(InHandler)), U(reached(InFinaliser)));
  std::fprintf(_out, "entry writes that did not: %llu traded places in one list, %llu refused by the layer, %llu made "
                     "no write (no entry, or refused before the swap)\n",
               U(Of(Traded)), U(Of(RefusedByLayer)), U(Of(NoWrite)));
}

}  // namespace k47fuzz

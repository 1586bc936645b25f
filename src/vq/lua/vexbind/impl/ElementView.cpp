// The reports and counts of writes through list entries (see ElementView.h).
#include "vq/lua/vexbind/impl/ElementView.h"

namespace vexbind::i {

const char* const ENTRY_TAKES_OBJECTS = "a list entry holds an object, not nil or an empty holder";
const char* const ENTRY_WITHOUT_OWNER =
    "the list's entries are read-only: only its owner's own operations change the list";

EntryWriteCounts& CountedEntryWrites() {
  static EntryWriteCounts s_Counts;
  return s_Counts;
}

}  // namespace vexbind::i

// Declarations of a holder class that the build refuses, one case a compilation (REFUSED_CASE,
// run by cmake/RefusalTests.cmake): a write of a holder bound anywhere but in the holder swap
// would write a list's own entry in place, past the list's owner. Case 0 is the declaration to
// write instead, which compiles.
#include <boost/intrusive_ptr.hpp>

#include "vq/lua/vexbind/Declarations.h"

namespace {

struct CThing {
  int refs = 0;
};
void intrusive_ptr_add_ref(CThing* _thing) { ++_thing->refs; }
void intrusive_ptr_release(CThing* _thing) {
  if (--_thing->refs == 0) delete _thing;
}
using H = boost::intrusive_ptr<CThing>;

[[maybe_unused]] void Exchange(H& _self, H& _other) { _self.swap(_other); }
[[maybe_unused]] void TakeFrom(const H& _self, H* _other) { _other->reset(_self.get()); }

}  // namespace

vexbind::i::GenericClass* DeclareHolder() {
  vexbind::Class<H> holder("CThingPtrT");
  holder.Method("get", &H::get);
#if REFUSED_CASE == 0
  holder.HolderSwap();
#elif REFUSED_CASE == 1
  holder.Method("swap", &H::swap);
#elif REFUSED_CASE == 2
  holder.Method("reset", vexbind::Overload<void()>(&H::reset));
#elif REFUSED_CASE == 3
  holder.Method("swap", &Exchange);
#elif REFUSED_CASE == 4
  holder.Method("TakeFrom", &TakeFrom);
#endif
  return holder;
}

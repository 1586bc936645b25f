// Names of the lifetime kinds, as the class listings of the tests write them.
#include "vq/lua/vexbind/Lifetime.h"

namespace vexbind {

const char* LifetimeName(Lifetime _lifetime) {
  switch (_lifetime) {
    case Lifetime::Value:
      return "value";
    case Lifetime::Counted:
      return "counted";
    case Lifetime::Watched:
      return "watched";
    case Lifetime::Process:
      return "process";
  }
  return "?";
}

}  // namespace vexbind

#include "vq/lua/vexbind/HostStack.h"

namespace vexbind {

// Constant-initialised (no constructor runs), so it is usable from any static initialiser.
HostStack g_HostStack;

}  // namespace vexbind

// The binding layer's stack of current binding hosts: its top is the host whose script state
// is running, so native functions called from scripts find their host there.
#pragma once
#include "vq/misc/Array.h"

namespace vexbind {

class CHost;

using HostStack = vq::misc::Array<CHost*, 32>;

extern HostStack g_HostStack;

}  // namespace vexbind

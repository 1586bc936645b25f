// The misc binder: the standard types, the global text functions, the fixed strings and the
// table vq.misc (value types, file, clipboard, geometry and text functions, utility classes,
// animation objects) for one Lua state.
#pragma once

namespace vexbind {
class CHost;
}

namespace vq::misc {

// Begins and ends its own binding on _host.
void BindMisc(vexbind::CHost& _host);

}  // namespace vq::misc

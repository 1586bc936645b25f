// The GUI toolkit for scripts: the table vq.gui with every widget, window, effect and cursor
// class, their holders and child-list iterators, the insets, and the key codes.
#pragma once

namespace vexbind {
class CHost;
}

namespace vq::lua {

// Declares and binds vq.gui on _host; no other binding may be open on any host.
void BindGui(vexbind::CHost& _host);

}  // namespace vq::lua

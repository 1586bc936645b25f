// The quest engine for scripts: the table qe with its classes, holders, iterators, pairs,
// singletons and free functions.
#pragma once

namespace vexbind {
class CHost;
}

namespace qe {

// Declares and binds qe on _host; no other binding may be open on any host. Binding a state
// again leaves every name callable.
void BindQE(vexbind::CHost& _host);

}  // namespace qe

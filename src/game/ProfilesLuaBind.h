// Publishes the player profiles to a Lua state: the manager's accessor, the manager and the
// profile class, under the table "k47".
#pragma once

namespace vexbind {
class CHost;
}

namespace k47 {

// Declares into the binding the caller has begun on _host; the caller ends it.
void BindProfiles(vexbind::CHost& _host);

}  // namespace k47

// Publishes the player profiles to a Lua state: the manager's accessor, the manager and the
// profile class, under the table "k47".
#pragma once

namespace vq::lua {
class CLua;
}

namespace k47 {

// Declares into the binding the caller has begun on _lua; the caller ends it.
void BindProfiles(vq::lua::CLua& _lua);

}  // namespace k47

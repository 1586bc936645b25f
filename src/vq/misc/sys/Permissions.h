// Rights on the user's own files and folders.
#pragma once

namespace vq::misc::sys {

// Takes every right from everyone but the user and gives the user read and write (and a
// folder's search): a folder becomes 0700, a file 0600, or 0700 when the user could run it.
// Player data is never opened to other users of the machine, and nothing the user could do
// before is taken away. With _inherit set, everything below a folder gets the same; links are
// never followed. Failures are silent.
void SetOwnerOnlyAccess(const char16_t* _path, bool _inherit);

}  // namespace vq::misc::sys

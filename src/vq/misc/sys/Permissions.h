// Rights on the user's own files and folders.
#pragma once

namespace vq::misc::sys {

// Gives the user full rights on the path and takes every right from everyone else (0700
// for a folder, 0600 for a file). Player data is never opened to other users of the
// machine. With _inherit set, everything below a folder gets the same. Failures are silent.
void SetOwnerOnlyAccess(const char16_t* _path, bool _inherit);

}  // namespace vq::misc::sys

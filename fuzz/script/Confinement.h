// A fuzz run's second wall, beside the guard on the values it passes (PlaceGuard.h): the run's
// process moves into a mount namespace of its own in which every file system but its folder
// (and the kernel's /dev, /proc and /sys) is read-only, so nothing outside can be written,
// removed or have its mode changed, whatever a call does. Only where the machine lets a process
// make one: as root, or through a user namespace of its own.
#pragma once
#include <string>

namespace k47fuzz {

// Call first thing in the run's process, before it opens any file for writing (a mount with a
// file open for writing cannot be made read-only) and before it starts a thread. Afterwards the
// working folder is _folder again, on its own mount. Empty when the process is confined, else
// why it is not (the process is then as it was, or read-only in part: the text says which).
std::string ConfineToFolder(const std::string& _folder);

}  // namespace k47fuzz

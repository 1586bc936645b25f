// A fuzz run's second wall, beside the guards on what it passes and runs (PlaceGuard.h,
// StateGuard.h): the run's process moves into a mount namespace of its own in which every file
// system is read-only but its folder and kStaysWritable (device nodes in a read-only /dev are
// still written to: /dev/null takes what it is given), so nothing else can be written, removed
// or have its mode changed, whatever a call does. Only where the machine lets a process make
// one: as root, or through a user namespace of its own.
#pragma once
#include <string>

namespace k47fuzz {

// What stays writable outside the run's folder in a confined run, as its report says it.
extern const char* const kStaysWritable;

// Call first thing in the run's process, before it opens any file for writing (a mount with a
// file open for writing cannot be made read-only) and before it starts a thread. Afterwards the
// working folder is _folder again, on its own mount. Empty when the process is confined, else
// why it is not (the process is then as it was, or read-only in part: the text says which). The
// mount points are read from _mountList (the kernel's mountinfo form); one that cannot be read
// leaves the process as it was.
std::string ConfineToFolder(const std::string& _folder, const std::string& _mountList = "/proc/self/mountinfo");

// The report's line on it: "confined: yes, ..." with what stays writable, or "confined: no, ..."
// with _unconfined, what ConfineToFolder said (or why it was not asked).
std::string ConfinementLine(const std::string& _unconfined);

}  // namespace k47fuzz

// The published names the script fuzzer never calls, each with the reason: what would end
// the run itself (the message loop, the process), run a nested message loop, or start an
// outside program; and, with the deliberate lifetime actions off, what removes or frees
// objects that scripts may still hold.
#pragma once
#include <string>

namespace k47fuzz {

// Why the target of that name is not called, or null when it is.
const char* SkipReason(const std::string& _name, bool _lifetime);

}  // namespace k47fuzz

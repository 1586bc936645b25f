// Starts another program as the player's desktop would start it: from an argument vector
// (never through a shell), found on PATH, with no signal blocked whatever this program blocks.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

namespace vq::misc::sys {

// The started process, or -1 with _error set to the reason (an errno value). Its standard
// output goes to _output where that is a descriptor (>= 0).
pid_t SpawnProgram(const std::vector<std::string>& _argv, int _output, int& _error);

}  // namespace vq::misc::sys

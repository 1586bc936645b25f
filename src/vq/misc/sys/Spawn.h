// Starts another program as the player's desktop would start it: from an argument vector
// (never through a shell), found on PATH, with no signal blocked whatever this program blocks,
// and what this program ignores still ignored.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

namespace vq::misc::sys {

// Where the started program's standard streams go: a descriptor of this program's each, or -1
// for the stream this program has.
struct StandardStreams {
  int Input = -1;
  int Output = -1;
  int Errors = -1;
};

// The started process, or -1 with _error set to the reason (an errno value).
pid_t SpawnProgram(const std::vector<std::string>& _argv, const StandardStreams& _streams, int& _error);

}  // namespace vq::misc::sys

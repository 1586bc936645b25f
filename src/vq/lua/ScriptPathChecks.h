// Files that scripts name for the engine to write: one that cannot be written (no name, a
// name too long for a folder entry, a folder, a folder that does not exist) is the script's
// mistake, refused at the call with a Lua error naming it, before it reaches
// the development assertion the engine keeps for a failed save of its own.
#pragma once
#include <string>

namespace vq::lua {

// Throws std::invalid_argument unless a file can be made at _path (UTF-8, as given).
void RequireWritableFile(const std::string& _path);

}  // namespace vq::lua

// The working folder of the program: the current folder when the process started. Paths
// that the game's data gives relative to the working folder resolve against it even after
// a script has changed the current folder.
#pragma once
#include <string>

namespace vq::misc::sys {

const std::u16string& GetStartupFolder();

}  // namespace vq::misc::sys

// Hands a file or folder to the desktop's opener ("xdg-open"), which shows it with the
// program the user chose for its type.
#pragma once
#include <string>

namespace k47::sys {

// Starts "xdg-open" found on PATH with the path as its one argument (never through a
// shell) and returns at once; false when it could not be started.
bool OpenWithDesktop(const std::string& _path);

}  // namespace k47::sys

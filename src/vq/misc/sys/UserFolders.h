// The user's application-data folder: where each product keeps its log and player data.
#pragma once
#include <string>

namespace vq::misc::sys {

// $XDG_DATA_HOME, else $HOME/.local/share (UTF-8).
std::string GetUserDataRoot();

// A folder name taken from data (company, product) made safe to join into a path: path
// separators become '_' and "." or ".." become "_", so the name cannot leave its parent.
std::u16string SafeFolderName(const std::u16string& _name);

}  // namespace vq::misc::sys

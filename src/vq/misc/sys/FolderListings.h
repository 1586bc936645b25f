// Case-insensitive look-ups of folder entries, answered from remembered folder listings.
// Without a pack every data file is first looked for under a language folder; when that
// folder is missing, each look-up would otherwise read the whole working folder.
#pragma once
#include <string>

namespace vq::misc::sys {

// The entry of _folder (empty: the working folder) whose name equals _name without regard
// to ASCII case; the first one in the folder's own order.
bool FindEntryCaseless(const std::string& _folder, const std::string& _name, std::string& _found);

}  // namespace vq::misc::sys

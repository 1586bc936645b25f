// Where the Lua host gets script files from. Until the data pack is available the scripts
// are loose files; this is the one place that knows.
#pragma once
#include <string>
#include <vector>

namespace vq::lua {

// The whole file; false when it cannot be read. "\" in the path is taken as "/".
bool ReadScriptFile(const std::string& _path, std::string& _bytes);
// The files (not folders) directly inside _folder (given with its trailing "/"), each as
// _folder + name, in name order.
std::vector<std::string> ListScriptFolder(const std::string& _folder);

}  // namespace vq::lua

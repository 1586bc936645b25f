// Loose script files (see ScriptFiles.h).
#include "vq/lua/ScriptFiles.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace vq::lua {

namespace {
// Backslashes become forward slashes, so a path written as "a\b.lua" opens "a/b.lua".
std::string Normalized(std::string _path) {
  std::replace(_path.begin(), _path.end(), '\\', '/');
  return _path;
}
}  // namespace

bool ReadScriptFile(const std::string& _path, std::string& _bytes) {
  std::ifstream file(Normalized(_path), std::ios::binary);
  if (!file) return false;
  // Reads through the stream buffer until its end; only a bad stream afterwards counts as a failed
  // read.
  _bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return !file.bad();
}

std::vector<std::string> ListScriptFolder(const std::string& _folder) {
  std::vector<std::string> names;
  std::error_code error;
  const std::string folder = Normalized(_folder);
  // An empty folder lists the current one; with the error_code overloads nothing throws, and a
  // failed open or step ends the listing.
  for (std::filesystem::directory_iterator it(folder.empty() ? "." : folder, error), end; !error && it != end;
       it.increment(error)) {
    // An entry whose status cannot be read counts as no file; names keep _folder as the caller
    // gave it.
    if (it->is_regular_file(error)) names.push_back(_folder + it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace vq::lua

#include "vq/lua/ScriptPathChecks.h"

#include <filesystem>
#include <stdexcept>

namespace vq::lua {

void RequireWritableFile(const std::string& _path) {
  namespace fs = std::filesystem;
  if (_path.empty()) throw std::invalid_argument("no file name given");
  const fs::path path(_path);
  std::error_code error;
  if (fs::is_directory(path, error)) throw std::invalid_argument("\"" + _path + "\" is a folder");
  const fs::path folder = path.parent_path();
  if (!folder.empty() && !fs::is_directory(folder, error))
    throw std::invalid_argument("the folder of \"" + _path + "\" does not exist");
}

}  // namespace vq::lua

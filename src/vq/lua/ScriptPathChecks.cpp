#include "vq/lua/ScriptPathChecks.h"

#include <filesystem>
#include <stdexcept>

namespace vq::lua {

namespace {
// The longest name a folder entry may have, and what a safe save adds to a file's name for
// its temporary file.
constexpr std::size_t kNameMax = 255;
constexpr std::size_t kTemporarySuffix = 7;
}  // namespace

void RequireWritableFile(const std::string& _path) {
  namespace fs = std::filesystem;
  if (_path.empty()) throw std::invalid_argument("no file name given");
  const fs::path path(_path);
  std::error_code error;
  if (fs::is_directory(path, error)) throw std::invalid_argument("\"" + _path + "\" is a folder");
  for (const fs::path& part : path)
    if (part.native().size() > kNameMax) throw std::invalid_argument("a name in the path is longer than 255 bytes");
  if (path.filename().native().size() + kTemporarySuffix > kNameMax)
    throw std::invalid_argument("the file name is longer than 248 bytes");
  const fs::path folder = path.parent_path();
  if (!folder.empty() && !fs::is_directory(folder, error))
    throw std::invalid_argument("the folder of \"" + _path + "\" does not exist");
}

}  // namespace vq::lua

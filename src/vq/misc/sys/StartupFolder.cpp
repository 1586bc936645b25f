#include "vq/misc/sys/StartupFolder.h"

#include "vq/misc/sys/FileSystem.h"

namespace vq::misc::sys {

namespace {

std::u16string ReadCurrentFolder() {
  std::u16string folder;
  GetCurrentFolder(folder);
  return folder;
}

// Read while the statics are built, before the entry point runs any code of the game.
const bool s_StoredAtStart = !GetStartupFolder().empty();

}  // namespace

const std::u16string& GetStartupFolder() {
  static const std::u16string s_Folder = ReadCurrentFolder();
  return s_Folder;
}

}  // namespace vq::misc::sys

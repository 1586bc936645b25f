// Settings files changed on disk while the game runs are taken in again: the top-level group
// a file holds is replaced by its new contents.
#pragma once
#include <string>

namespace vq::core {
class CSettings;
}

namespace k47 {

// Reads the file (through the data pack, as at start) and puts its top-level groups into the
// tree in place of the top-level group with the id of its first one; when no group has that
// id, nothing is removed. The file is read once, before anything is removed, so a file caught
// half-written or damaged leaves the tree as it was (with a log line).
void ReloadSettingsFile(vq::core::CSettings& _settings, const std::string& _path);

}  // namespace k47

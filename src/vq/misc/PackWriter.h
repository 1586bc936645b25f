// Builds game.pack images: the sorted directory of 128-byte records with stored hashes,
// then every file's data behind a u32 of its size, each block 4-aligned.
#pragma once
#include <string>
#include <vector>

namespace vq::misc::pack {

struct Entry {
  std::string name;  // relative, `/` separators
  std::string data;
};

// False (with the reason) for a name that is empty, too long, or given twice.
bool BuildImage(std::vector<Entry> _entries, std::string& _image, std::string& _error);
// The image of every file below _folder, except _packPath itself (a pack written into the
// folder it packs).
bool BuildFromFolder(const std::string& _folder, const std::string& _packPath, std::string& _image,
                     std::string& _error);
// BuildFromFolder, then the pack saved safely.
bool WriteFromFolder(const std::string& _folder, const std::string& _packPath, std::string& _error);

}  // namespace vq::misc::pack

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
// Packs every file below _folder (except _packPath itself) and saves the pack safely.
bool WriteFromFolder(const std::string& _folder, const std::string& _packPath, std::string& _error);

}  // namespace vq::misc::pack

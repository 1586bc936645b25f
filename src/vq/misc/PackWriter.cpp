/*
 * Turns a list of named files into a pack image that Validate accepts, and can write one out from
 * a folder. BuildImage normalises and sorts the names, checks them, lays out the offsets, then
 * fills a zeroed image with the header, the records and the size-prefixed data. BuildFromFolder
 * collects the files for BuildImage, and WriteFromFolder saves the result.
 */
#include "vq/misc/PackWriter.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "vq/misc/PackFormat.h"
#include "vq/misc/sys/FileSystem.h"
#include "vq/misc/sys/SafeSave.h"

namespace vq::misc::pack {
namespace {

// Writes in native byte order into an image that must already be long enough.
void PutU32(std::string& _image, std::size_t _at, u32 _value) {
  std::memcpy(&_image[_at], &_value, sizeof(_value));
}

// Rounds up to a multiple of 4: 13 gives 16, and 16 stays 16.
std::size_t AlignUp(std::size_t _value) { return (_value + 3) & ~static_cast<std::size_t>(3); }

}  // namespace

// The entries are taken by value, so renaming and sorting them leaves the caller's list as it was.
bool BuildImage(std::vector<Entry> _entries, std::string& _image, std::string& _error) {
  // Separators are normalised before sorting, so names that differ only in slash direction become
  // equal and are caught as duplicates.
  for (Entry& e : _entries) std::replace(e.name.begin(), e.name.end(), '\\', '/');
  // Sorting with CompareNames gives the strictly ascending order that Validate requires.
  std::sort(_entries.begin(), _entries.end(), [](const Entry& a, const Entry& b) {
    return CompareNames(a.name.data(), a.name.size(), b.name.data(), b.name.size()) < 0;
  });
  for (std::size_t i = 0; i < _entries.size(); ++i) {
    const std::string& name = _entries[i].name;
    if (name.empty() || name.size() > kMaxNameLength || name.find('\0') != std::string::npos) {
      _error = "name empty or longer than 111 characters: " + name;
      return false;
    }
    // After sorting, equal names are neighbours, so comparing each name with the one before finds
    // every duplicate.
    if (i > 0 && name == _entries[i - 1].name) {
      _error = "name given twice: " + name;
      return false;
    }
  }
  const std::size_t directoryEnd = kHeaderSize + _entries.size() * sizeof(Record);
  std::size_t total = directoryEnd;
  std::vector<std::size_t> offsets;
  for (const Entry& e : _entries) {
    // Worked example with one 5-byte entry: directoryEnd is 12 + 128 = 140, the data starts at 144
    // and the total becomes 149. A second entry would put its size word at 152 and its data at
    // 156.
    total = AlignUp(total) + 4;  // the size word, then the data at a 4-aligned offset
    offsets.push_back(total);
    total += e.data.size();
  }
  // This is checked before anything is narrowed to u32 for the header and the offsets.
  if (total > 0xFFFFFFFFull) {
    _error = "pack larger than 4 GB";
    return false;
  }
  // The zero fill leaves the alignment padding between blocks as zeros.
  _image.assign(total, '\0');
  PutU32(_image, 0, kMagic);
  PutU32(_image, 4, static_cast<u32>(_entries.size()));
  PutU32(_image, 8, static_cast<u32>(total));
  for (std::size_t i = 0; i < _entries.size(); ++i) {
    const Entry& e = _entries[i];
    // Zero-initialising the record leaves name[size] as the terminator that Validate checks, and
    // leaves the unused bytes zero.
    Record r {};
    r.size = static_cast<u16>(e.name.size());
    r.capacity = kNameCapacity;
    r.hash = CalcHash(e.name.c_str(), e.name.size());
    std::memcpy(r.name, e.name.c_str(), e.name.size());
    r.dataSize = static_cast<u32>(e.data.size());
    r.offset = static_cast<u32>(offsets[i]);
    std::memcpy(&_image[kHeaderSize + i * sizeof(Record)], &r, sizeof(r));
    // The size word sits in the 4 bytes reserved just before the block.
    PutU32(_image, offsets[i] - 4, r.dataSize);
    // An empty block copies nothing; its offset may equal the end of the image.
    if (!e.data.empty()) std::memcpy(&_image[offsets[i]], e.data.data(), e.data.size());
  }
  return true;
}

bool BuildFromFolder(const std::string& _folder, const std::string& _packPath, std::string& _image,
                     std::string& _error) {
  std::vector<std::string> names;
  if (!sys::ListFilesRecursive(_folder, names)) {
    _error = "cannot read the folder " + _folder;
    return false;
  }
  std::vector<Entry> entries;
  for (const std::string& name : names) {
    const std::string path = _folder + "/" + name;
    // Both paths are compared in their resolved form, so a pack saved inside the folder it packs
    // is not packed into itself.
    if (sys::ResolveLoosePath(path) == sys::ResolveLoosePath(_packPath)) continue;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream data;
    data << in.rdbuf();
    // A file that fails to open leaves `in` failed, and the whole build stops with that path.
    if (!in) {
      _error = "cannot read " + path;
      return false;
    }
    entries.push_back({name, data.str()});
  }
  return BuildImage(std::move(entries), _image, _error);
}

bool WriteFromFolder(const std::string& _folder, const std::string& _packPath, std::string& _error) {
  std::string image;
  // Nothing is written unless the whole image was built.
  if (!BuildFromFolder(_folder, _packPath, image, _error)) return false;
  if (!sys::SaveFileSafely(_packPath, image.data(), image.size())) {
    _error = "cannot write " + _packPath;
    return false;
  }
  return true;
}

}  // namespace vq::misc::pack

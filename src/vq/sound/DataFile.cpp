#include "vq/sound/DataFile.h"

#include <cstdio>
#include <limits>
#include <memory>

namespace vq::sound {

// Until the data pack serves these files, they are read as loose files from the working
// folder; sizes are 32-bit everywhere, so larger files are refused.
bool LoadDataFile(const char* _name, const u8*& _data, u32& _size) {
  _data = nullptr;
  _size = 0;
  if (!_name || !*_name) return false;
  std::FILE* file = std::fopen(_name, "rb");
  if (!file) return false;
  bool ok = std::fseek(file, 0, SEEK_END) == 0;
  const long length = ok ? std::ftell(file) : -1;
  ok = ok && length >= 0 && static_cast<unsigned long>(length) < std::numeric_limits<u32>::max() &&
       std::fseek(file, 0, SEEK_SET) == 0;
  std::unique_ptr<u8[]> block;
  if (ok) {
    // One spare byte so that an empty file still yields a valid pointer.
    block.reset(new u8[static_cast<std::size_t>(length) + 1]);
    ok = std::fread(block.get(), 1, static_cast<std::size_t>(length), file) ==
         static_cast<std::size_t>(length);
  }
  std::fclose(file);
  if (!ok) return false;
  _data = block.release();
  _size = static_cast<u32>(length);
  return true;
}

void FreeDataFile(const u8* _data) { delete[] _data; }

bool DataFileExists(const char* _name) {
  if (!_name || !*_name) return false;
  std::FILE* file = std::fopen(_name, "rb");
  if (!file) return false;
  std::fclose(file);
  return true;
}

}  // namespace vq::sound

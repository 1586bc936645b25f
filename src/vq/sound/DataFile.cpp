/*
 * Thin wrappers over the game pack: load a whole file as a block with its size, release that
 * block, and test whether a name exists.
 */
#include "vq/sound/DataFile.h"

#include "vq/misc/GamePack.h"

namespace vq::sound {

bool LoadDataFile(const char* _name, const u8*& _data, u32& _size) {
  _size = 0;
  _data = static_cast<const u8*>(misc::g_GamePack::Instance().GetFile(_name, &_size));
  // The size is forced back to 0 when the pack returns no data.
  if (!_data) _size = 0;
  return _data != nullptr;
}

void FreeDataFile(const u8* _data) { misc::g_GamePack::Instance().Release(_data); }

bool DataFileExists(const char* _name) { return misc::g_GamePack::Instance().Access(_name); }

}  // namespace vq::sound

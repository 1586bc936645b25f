// The sound subsystem's data files through the data pack (language folder first, then the
// pack, then loose files): one block of bytes per file, used in place and given back.
#pragma once
#include "vq/misc/Types.h"

namespace vq::sound {

// The whole named file as one block; false (and nothing held) when it cannot be read.
bool LoadDataFile(const char* _name, const u8*& _data, u32& _size);
// Gives back a block that LoadDataFile returned; null is ignored.
void FreeDataFile(const u8* _data);
bool DataFileExists(const char* _name);

}  // namespace vq::sound

// Access to the sound subsystem's data files: one block of bytes per file, used in place
// and given back when done. The only place that knows where the bytes come from.
#pragma once
#include "vq/misc/Types.h"

namespace vq::sound {

// The whole named file as one block; false (and nothing held) when it cannot be read.
bool LoadDataFile(const char* _name, const u8*& _data, u32& _size);
// Gives back a block that LoadDataFile returned; null is ignored.
void FreeDataFile(const u8* _data);
bool DataFileExists(const char* _name);

}  // namespace vq::sound

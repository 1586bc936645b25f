// Builds one level of the quest's binary image. Every length, count and offset of the image
// is checked against the bytes it really has: a damaged image is logged and builds nothing.
#pragma once
#include "vq/misc/Types.h"

namespace qe {

class CLevel;

// The first level block with that id (compared exactly), as a new level nobody owns yet;
// null when no block has the id or the image is damaged ("quest.bindump is damaged (...)" on
// "quest").
CLevel* BuildLevel(const vq::u8* _image, vq::u32 _size, const char* _id);

}  // namespace qe

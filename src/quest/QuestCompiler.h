// Compiles the quest file's element tree into the quest's binary image, the form the game
// builds its levels from.
#pragma once
#include <vector>

#include "vq/misc/Types.h"

namespace vq::core {
class CSettingsGroup;
}

namespace qe {

// The image of the document's root element: the magic, then one level block per child of the
// root. An element the image cannot hold (an id over 87 characters, a text too long for its
// 16-bit length, an element among the objects that is no image, clip or group, a group inside
// a group, a child of "areas" that is no area, a child of an area that is no corner) is
// logged on "quest" and left out with everything inside it; the counts of the image are
// those of the records written.
std::vector<vq::u8> CompileQuest(const vq::core::CSettingsGroup& _document);

}  // namespace qe

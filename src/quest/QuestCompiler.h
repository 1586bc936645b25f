// Compiles the quest file's element tree into the quest's binary image, the form the game
// builds its levels from.
#pragma once
#include <vector>

#include "vq/misc/Types.h"

namespace vq::core {
class CSettingsGroup;
}

namespace qe {

// The image of the document's root element: the magic, then one level block per level. An
// element the image cannot hold (an id over 87 characters, a text too long for its 16-bit
// length, an element that is no level, scene, object, group, area or corner where it stands)
// is logged on "quest" and left out with everything inside it.
std::vector<vq::u8> CompileQuest(const vq::core::CSettingsGroup& _document);

}  // namespace qe

// The sounds of widgets and windows (clicks, hovers, openings): declared sounds played by
// name with every value of their declaration.
#pragma once
#include "vq/misc/String.h"

namespace vq::gui {

// An empty name plays nothing (and does not even open the audio device); a name without a
// declaration plays nothing either.
void PlayWidgetSound(const String<char, 88>& _name);

}  // namespace vq::gui

// Sizes of box-drawn widgets whose middle is tiled: the texture is cut in thirds, the corners
// keep their size, and the middle must hold a whole number of tile steps (windows, buttons).
#pragma once
#include "vq/core/Settings.h"
#include "vq/misc/Vector.h"

namespace vq::gui {

// The size whose middle (the size less twice a third of the texture, truncated) is a whole
// multiple of the step on each side whose step is not 0, both sides in whole units; false
// (and _fitted untouched) when the middle fits already, or the size is not a finite size of
// sensible magnitude.
bool FitToTileStep(const misc::Vector<float>& _size, const misc::Vector<int>& _texture,
                   const misc::Vector<int>& _step, misc::Vector<float>& _fitted);

// Reads a step of a template ("tile_step_x"); absent keeps it; a negative step is reported
// and means no tiling.
void ReadTileStep(const core::CSettingsGroup& _template, const char* _key, int& _step);

}  // namespace vq::gui

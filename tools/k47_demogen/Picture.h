// Pictures painted from their description: PNG files (with alpha) and JPEG logos.
#pragma once
#include <string>
#include <vector>

#include "Description.h"

namespace k47demogen {

// Row by row from the top, 0xAARRGGBB.
std::vector<Argb> PaintPicture(const PictureItem& _picture);

// The PNG file of the pixels; empty on failure.
std::string EncodePng(const std::vector<Argb>& _pixels, const Size& _size);

}  // namespace k47demogen

// Writes what the engine reads for a font: the glyph texture (PNG), the font properties file
// (XML) and, optionally, its precompiled ".bindump" image.
#pragma once
#include <string>

#include "GlyphAtlas.h"

namespace k47fontgen {

bool WritePng(const GlyphAtlas& _atlas, const std::string& _path);
bool WriteProperties(const GlyphAtlas& _atlas, const Settings& _settings, const std::string& _path);
bool WriteBindump(const GlyphAtlas& _atlas, const Settings& _settings, const std::string& _path);

}  // namespace k47fontgen

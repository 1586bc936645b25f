// The committed test font (tests/data/fonts/sans12.*, DejaVu Sans at 12 pixels) in the font
// manager, for widgets that find their font by id in a template. Its glyph texture is one of
// the program's test textures (TestTextures.h), so the first call builds that table.
#pragma once

namespace vq::graphics {
class CFont;
}

namespace k47test {

// The font id the test font is declared under.
constexpr const char* Sans12FontId = "sans12";

// The font, declared in the font manager at the first call; null (with a test failure) when
// it cannot be loaded.
vq::graphics::CFont* Sans12Font();

}  // namespace k47test

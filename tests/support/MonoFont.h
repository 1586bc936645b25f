// The fixed-advance test font of MakeMonoFont (every glyph 10 pixels wide, lines 20 high) in
// the font manager under the id "mono", for widgets that find their font in a template and
// tests that work positions out by hand. Its glyphs are solid blocks in the text's colour.
#pragma once

namespace vq::graphics {
class CFont;
}

namespace k47test {

// The font id the fixed-advance font is declared under.
constexpr const char* MonoFontId = "mono";

// The font, declared in the font manager at the first call (building the program's test
// textures); null (with a test failure) when it cannot be loaded.
vq::graphics::CFont* MonoFont();

}  // namespace k47test

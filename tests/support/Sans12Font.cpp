/*
 * Declares the committed sans12 font in the font manager once per program, on the first call to
 * Sans12Font. The test textures are built first so that its glyph image exists. A one-font XML
 * declaration naming the font file and the glyph texture is then loaded and handed to the font
 * manager, and the font it yields is kept.
 */
#include "support/Sans12Font.h"

#include <gtest/gtest.h>

#include <string>

#include "support/TestSupport.h"
#include "support/TestTextures.h"
#include "vq/graphics/FontManager.h"
#include "vq/graphics/ResourceDeclarations.h"

namespace k47test {

namespace {

const char* const GlyphTextureId = "sans12_glyphs";

// Declared in every program: it costs nothing until a program builds its test textures.
const CTextureDeclaration g_Glyphs(FileTexture(GlyphTextureId, DataPath("fonts/sans12.png")));

vq::graphics::CFont* Load() {
  if (!BuildTestTextures()) return nullptr;
  // Static, so the declarations stay alive for the rest of the program, past the font manager's
  // load.
  static vq::core::CResourceDeclarations s_Declarations;
  const std::string xml = std::string("<?xml version=\"1.0\"?><fonts><font id='") + Sans12FontId + "' file='" +
                          DataPath("fonts/sans12.xml") + "' image='" + GlyphTextureId + "'/></fonts>";
  s_Declarations.LoadFromMemory(xml.data(), xml.size(), nullptr);
  vq::core::CFontManager& fonts = *vq::core::CFontManager::Instance();
  fonts.LoadResources(s_Declarations.GetFonts(), nullptr);
  vq::graphics::CFont* font = fonts.GetItem(Sans12FontId);
  if (!font) ADD_FAILURE() << "the test font did not load";
  return font;
}

}  // namespace

vq::graphics::CFont* Sans12Font() {
  // Load runs only at the first call; a null result is kept too, so later calls return null
  // without loading or failing again.
  static vq::graphics::CFont* const s_Font = Load();
  return s_Font;
}

}  // namespace k47test

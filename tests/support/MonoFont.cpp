#include "support/MonoFont.h"

#include <gtest/gtest.h>

#include <string>

#include "support/TestSupport.h"
#include "support/TestTextures.h"
#include "vq/graphics/FontManager.h"
#include "vq/graphics/FontTestFonts.h"
#include "vq/graphics/ResourceDeclarations.h"

namespace k47test {

namespace {

const char* const GlyphTextureId = "mono_glyphs";

// Any part of a solid texture is the same white, so the glyphs' places in it do not matter.
const CTextureDeclaration g_Glyphs(SolidTexture(GlyphTextureId, 4, 4, 0xFFFFFFFFu));

vq::graphics::CFont* Load() {
  if (!BuildTestTextures()) return nullptr;
  // The font manager reads a compiled font block from "<file>.bindump" when there is one.
  const std::unique_ptr<TestFont> mono = MakeMonoFont();
  const std::string file = TestTexturesFolder() + "/mono.xml";
  WriteFile(file + ".bindump", std::string(mono->block.begin(), mono->block.end()));
  static vq::core::CResourceDeclarations s_Declarations;
  const std::string xml = std::string("<?xml version=\"1.0\"?><fonts><font id='") + MonoFontId + "' file='" + file +
                          "' image='" + GlyphTextureId + "'/></fonts>";
  s_Declarations.LoadFromMemory(xml.data(), xml.size(), nullptr);
  vq::core::CFontManager& fonts = *vq::core::CFontManager::Instance();
  fonts.LoadResources(s_Declarations.GetFonts(), nullptr);
  vq::graphics::CFont* font = fonts.GetItem(MonoFontId);
  if (!font) ADD_FAILURE() << "the fixed-advance test font did not load";
  return font;
}

}  // namespace

vq::graphics::CFont* MonoFont() {
  static vq::graphics::CFont* const s_Font = Load();
  return s_Font;
}

}  // namespace k47test

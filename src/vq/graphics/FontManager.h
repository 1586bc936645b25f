// Turns font declarations into fonts: finds the glyph texture, reads the font properties
// file (its precompiled ".bindump" image when there is one, else the XML) and keeps one font
// data block per file, shared by every font made from it, for the whole run.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "vq/graphics/Font.h"
#include "vq/graphics/ResourceManager.h"

namespace vq::graphics {
class CTexture;
}

namespace vq::core {

struct FontInfo {
  bool owned = false;  // built from XML (SaveBindumps writes these), not a dump
  const vq::graphics::FontData* data = nullptr;
  std::vector<u8> bytes;  // the block when it is not used in place inside a mapping
};

// What fonts need of the texture manager: a glyph texture by id with its surface size and
// its number of parts.
class CFontTextureSource {
 public:
  struct TextureInfo {
    vq::graphics::CTexture* texture = nullptr;
    u32 width = 0;
    u32 height = 0;
    u32 parts = 1;
  };
  virtual ~CFontTextureSource() = default;
  virtual bool FindTexture(const vq::misc::InternedString& _id, TextureInfo& _info) = 0;
};

class CFontManager : public CResourceManager<vq::graphics::CFont, FontDeclaration> {
 public:
  static CFontManager* Instance();

  // Null when no font has that id.
  vq::graphics::CFont* GetItem(const char* _id);
  const vq::graphics::CFont* GetItem(const char* _id) const;
  // The id the font is kept under; null for a font that is not one of the manager's.
  const char* GetItemId(const vq::graphics::CFont& _font) const;

  bool LoadResource(const FontDeclaration& _declaration, vq::graphics::CFont& _font) override;
  bool ReloadResource(const FontDeclaration& _declaration, vq::graphics::CFont& _font) override;

  // Writes every block built from XML next to its properties file as "<file>.bindump".
  bool SaveBindumps();

  // Glyph textures come from the texture manager unless a source is set (tests, tools).
  void SetTextureSource(CFontTextureSource* _source) { m_TextureSource = _source; }

 private:
  const vq::graphics::FontData* LoadDump(const std::string& _file);
  const vq::graphics::FontData* BuildFromXml(const FontDeclaration& _declaration,
                                             const CFontTextureSource::TextureInfo& _texture);

  std::map<std::string, FontInfo> m_Files;
  CFontTextureSource* m_TextureSource = nullptr;
};

}  // namespace vq::core

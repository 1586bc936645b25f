// Loading fonts from their declarations.
#include "vq/graphics/FontManager.h"

#include <cstring>

#include "vq/diag/Assert.h"
#include "vq/diag/Log.h"
#include "vq/diag/Message.h"
#include "vq/graphics/FontProperties.h"
#include "vq/core/TextureManager.h"
#include "vq/graphics/Texture.h"
#include "vq/misc/GamePack.h"
#include "vq/misc/sys/SafeSave.h"

namespace vq::core {

using vq::graphics::FontData;

namespace {

// The source used by default. The size comes from the texture's surface when it has one; otherwise
// it stays 0, which FinishFontBuild treats as 1. The part count comes from the texture's data, or
// 1 when there is none.
class CTextureManagerFontTextures : public CFontTextureSource {
 public:
  bool FindTexture(const vq::misc::InternedString& _id, TextureInfo& _info) override {
    vq::graphics::CTexture* texture = CTextureManager::Instance()->GetItem(_id.c_str());
    if (!texture) return false;
    _info.texture = texture;
    if (const vq::graphics::CSurface* surface = texture->GetSurface()) {
      _info.width = surface->GetWidth();
      _info.height = surface->GetHeight();
    }
    _info.parts = texture->GetData() ? texture->GetData()->parts_amount : 1;
    return true;
  }
};

// Used whenever no source has been set.
CFontTextureSource& DefaultTextureSource() {
  static CTextureManagerFontTextures s_Source;
  return s_Source;
}

}  // namespace

CFontManager* CFontManager::Instance() {
  // Never deleted, so it can still be reached during static destruction.
  static CFontManager* s_Instance = new CFontManager();  // lives to the end of the process
  return s_Instance;
}

// Shares the const lookup instead of repeating it.
vq::graphics::CFont* CFontManager::GetItem(const char* _id) {
  return const_cast<vq::graphics::CFont*>(static_cast<const CFontManager*>(this)->GetItem(_id));
}

const vq::graphics::CFont* CFontManager::GetItem(const char* _id) const {
  if (!_id) return nullptr;
  // No declared id is that long: the name is not found (rather than cut to one that might be).
  if (std::strlen(_id) >= std::size_t(vq::String<char, 88>::Capacity)) return nullptr;
  auto it = m_Items.find(vq::misc::InternedString(vq::String<char, 88>(_id)));
  return it != m_Items.end() ? &it->second : nullptr;
}

// Compares addresses, so only the objects held in the map match, not copies of them.
const char* CFontManager::GetItemId(const vq::graphics::CFont& _font) const {
  for (const auto& item : m_Items)
    if (&item.second == &_font) return item.first.c_str();
  return nullptr;
}

// Runs the full load again over the same font object, replacing its id, colour, texture and data.
bool CFontManager::ReloadResource(const FontDeclaration& _declaration, vq::graphics::CFont& _font) {
  LoadResource(_declaration, _font);
  return true;
}

bool CFontManager::LoadResource(const FontDeclaration& _declaration, vq::graphics::CFont& _font) {
  // The id and colour are set before the texture lookup, so a font whose load fails still carries
  // them.
  _font.m_Id = _declaration.m_Id.c_str();
  _font.m_Color = _declaration.m_Color;
  CFontTextureSource::TextureInfo texture;
  CFontTextureSource& source = m_TextureSource ? *m_TextureSource : DefaultTextureSource();
  // The texture is required even when the file's block is already cached; without one, the font
  // gets no data.
  if (!source.FindTexture(_declaration.m_Image, texture) || !texture.texture) {
    VQ_LOG("font", vq::diag::LogError, "Cannot find '%s' font's texture '%s'",
           _declaration.m_Id.c_str(), _declaration.m_Image.c_str());
    return false;
  }
  _font.m_Texture = texture.texture;

  // The cache is keyed by the properties file, so fonts declaring the same file share one block.
  // The texture size used for the first build sets the texture coordinates for all of them.
  auto cached = m_Files.find(_declaration.m_File);
  if (cached != m_Files.end()) {
    VQ_ASSERT_TEXT(cached->second.data, "info.data");
    if (!cached->second.data) return false;
    _font.SetData(cached->second.data);
    return true;
  }
  // A dump is preferred; the XML is built when there is no dump or it was refused.
  const FontData* data = LoadDump(_declaration.m_File);
  if (!data) data = BuildFromXml(_declaration, texture);
  if (!data) return false;
  _font.SetData(data);
  return true;
}

const FontData* CFontManager::LoadDump(const std::string& _file) {
  vq::misc::CGamePack& pack = vq::misc::g_GamePack::Instance();
  const std::string dumpName = _file + ".bindump";
  // No dump is read when the properties file is localized; the XML path is taken instead.
  if (!pack.Access(dumpName.c_str()) || pack.IsLocalized(_file.c_str())) return nullptr;
  u32 size = 0;
  const void* bytes = pack.GetFile(dumpName.c_str(), &size);
  FontInfo info;
  const void* block = bytes;
  // Records in the pack need not sit on a 4-byte boundary; such a block is used from a copy.
  if (reinterpret_cast<std::uintptr_t>(bytes) % alignof(vq::graphics::FontGlyph) != 0) {
    // The copy now holds the bytes, so the mapping is released at once. Nulling bytes keeps the
    // failure path from releasing it again.
    info.bytes.assign(static_cast<const u8*>(bytes), static_cast<const u8*>(bytes) + size);
    pack.Release(bytes);
    bytes = nullptr;
    block = info.bytes.data();
  }
  // This reason stays when no bytes were obtained, because the check then never runs.
  std::string why = "cannot be read";
  if (!block || !vq::graphics::CheckFontData(block, size, &why)) {
    VQ_LOG("font", vq::diag::LogWarning, "Font image '%s' refused: %s", dumpName, why);
    vq::diag::message::ShowFormatA("Error", "'%s' has wrong format version or is corrupted.",
                                   dumpName);
    // Only a mapping used in place is released here; a copy is freed along with info.
    if (bytes) pack.Release(bytes);
    return nullptr;
  }
  // A dump used in place stays mapped for the rest of the run.
  info.data = static_cast<const FontData*>(block);
  // Moving the vector keeps its buffer, and map nodes do not move, so data stays valid for a
  // copied block too.
  return m_Files.emplace(_file, std::move(info)).first->second.data;
}

// The document is parsed first, then the texture and its part count are checked, and then the
// build is finished with the texture's size. The compiled block is cached as owned, so
// SaveBindumps will write it.
const FontData* CFontManager::BuildFromXml(const FontDeclaration& _declaration,
                                           const CFontTextureSource::TextureInfo& _texture) {
  vq::misc::CGamePack& pack = vq::misc::g_GamePack::Instance();
  const char* id = _declaration.m_Id.c_str();
  u32 size = 0;
  const void* xml = pack.GetFile(_declaration.m_File.c_str(), &size);
  if (!xml) {
    VQ_LOG("font", vq::diag::LogError, "Cannot find '%s' font's properties file '%s'", id,
           _declaration.m_File);
    return nullptr;
  }
  FontBuild build;
  vq::misc::XmlFault fault;
  const bool read = ReadFontProperties(xml, size, build, id, &fault);
  // Released right after parsing, because the build holds its own copies of everything it read.
  pack.Release(xml);
  if (!read) {
    VQ_LOG("font", vq::diag::LogError, "Font '%s' properties file %s", id,
           vq::misc::DescribeXmlFault(_declaration.m_File.c_str(), fault));
    return nullptr;
  }
  if (!_texture.texture) {
    VQ_LOG("font", vq::diag::LogError, "Font '%s' has no texture", id);
    return nullptr;
  }
  // Glyph rectangles address one surface; a texture of several parts cannot hold them.
  if (build.HasRects && _texture.parts > 1) {
    VQ_LOG("font", vq::diag::LogError, "Font '%s': texture '%s' has %u parts, glyphs need one",
           id, _declaration.m_Image.c_str(), _texture.parts);
    return nullptr;
  }
  FinishFontBuild(build, _texture.width, _texture.height);
  FontInfo& info = m_Files[_declaration.m_File];
  info.owned = true;
  info.bytes = CompileFontData(build);
  // Points into info.bytes, which lives in the map node for the rest of the run.
  info.data = reinterpret_cast<const FontData*>(info.bytes.data());
  return info.data;
}

// Blocks that came from dumps are skipped. A failed write is logged and the remaining files are
// still written; the result is true either way.
bool CFontManager::SaveBindumps() {
  for (const auto& [file, info] : m_Files) {
    if (!info.owned || !info.data) continue;
    const std::string path = file + ".bindump";
    // Writes Size bytes, the whole block length as the header gives it, so the file is exactly
    // what CheckFontData will accept later.
    if (!vq::misc::sys::SaveFileSafely(path, info.data, info.data->Size))
      VQ_LOG("font", vq::diag::LogError, "Cannot write '%s'", path);
  }
  return true;
}

}  // namespace vq::core

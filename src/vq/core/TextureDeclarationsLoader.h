// The texture declarations: surfaces, groups and textures as one contiguous read-only
// block, either the file properties/resources.bindump used in place or the same block
// compiled from properties/resources.xml. The texture manager builds its tables from it.
#pragma once
#include "vq/graphics/UVRect.h"
#include "vq/misc/String.h"
#include "vq/misc/Types.h"

namespace vq::core {

class CTextureDeclarationsLoader {
 public:
  static constexpr u32 Magic = 0x01584554;  // 'T', 'E', 'X', revision 1
  static constexpr u32 Revision = 1;
  static constexpr u16 SurfaceFlagNearest = 0x10;
  static constexpr u32 GroupFlagLoadOnDemand = 1;

  struct Header {
    u32 magic;
    u32 surfaces_amount;
    u32 groups_amount;
    u32 textures_amount;
  };

  struct SurfaceRecord {
    vq::String<char, 120> path;
    u16 width;
    u16 height;
    u16 internal_format;
    u16 flags;
  };

  struct GroupRecord {
    vq::String<char, 88> id;
    u32 flags;
    u32 parent_offset;
  };

  struct TextureRecord {
    vq::String<char, 88> id;
    u32 data_offset;
    u32 group_offset;
  };

  // The texture data block; `parts_amount` UVRects follow it directly.
  struct TextureDesc {
    static constexpr u32 MaximumFrames = 32;
    static constexpr u32 HeaderSize = 220;
    static constexpr u16 DelayEnd = 0xFFFF;
    static constexpr u8 MapEnd = 0xFF;
    static constexpr u32 FlagLoadOnDemand = 1;
    static constexpr u32 FlagStatic = 2;

    vq::String<char, 88> id;
    u32 anim_type;
    u32 flags;
    u16 width;
    u16 height;
    s16 frame_delays[MaximumFrames];
    s8 frame_map[MaximumFrames];
    u32 group_offset;
    u32 surface_offset;
    u8 cols;
    u8 rows;
    u8 frame_delays_count;
    u8 frame_map_count;
    s16 anim_time;
    u16 parts_amount;

    graphics::UVRect* Parts() { return reinterpret_cast<graphics::UVRect*>(this + 1); }
    const graphics::UVRect* Parts() const { return reinterpret_cast<const graphics::UVRect*>(this + 1); }
    static u32 BlockSize(u32 _parts) { return HeaderSize + 16 * _parts; }
  };

  static constexpr u32 FirstSurfaceOffset = sizeof(Header);

  static CTextureDeclarationsLoader* Instance();

  CTextureDeclarationsLoader() = default;
  ~CTextureDeclarationsLoader() { Release(); }
  CTextureDeclarationsLoader(const CTextureDeclarationsLoader&) = delete;
  CTextureDeclarationsLoader& operator=(const CTextureDeclarationsLoader&) = delete;

  // properties/resources.bindump from the game pack, else properties/resources.xml compiled.
  bool LoadBindump();
  // Compiles an XML declarations file of the game pack; false when it is missing.
  bool LoadXml(const char* _path);
  // Writes a compiled block unchanged to properties/resources.bindump (kept for tools).
  bool SaveBindump() const;
  bool SaveBindumpAs(const char* _path) const;

  // Takes a bindump image: checked whole (counts, offsets, strings and their hashes, frame
  // tables) before it is used; a wrong magic or a damaged block logs one line on "texman"
  // and leaves the loader empty. The bytes are copied, so the caller keeps its own.
  bool LoadBindumpFromMemory(const void* _data, u32 _size);
  // Takes a block made by the XML compiler (std::malloc); the loader frees it.
  void AdoptCompiled(u8* _block, u32 _size);
  void Release();

  const u8* GetData() const;
  u32 GetSize() const { return m_Size; }
  bool IsOwned() const { return m_Owned != 0; }
  bool IsCompiled() const { return m_Compiled != 0; }

  const Header& GetHeader() const { return *reinterpret_cast<const Header*>(GetData()); }
  const SurfaceRecord* GetSurfaces() const;
  const GroupRecord* GetGroups() const;
  const TextureRecord* GetTextureRecords() const;
  const TextureDesc* GetDesc(const TextureRecord& _record) const;

  // The texture record with that id (binary search over the records sorted by id), or null.
  const TextureRecord* Find(const vq::String<char, 88>& _id) const;

  // Why a block cannot be used, or null when it can. Public for the tools and tests.
  static const char* CheckBlock(const u8* _data, u32 _size);

 private:
  const u8* m_Data = nullptr;
  u32 m_Size = 0;
  u8 m_Owned = 0;
  // Compiled from XML (only such a block is written back as a bindump).
  u8 m_Compiled = 0;
};

static_assert(sizeof(CTextureDeclarationsLoader::Header) == 16, "declarations header");
static_assert(sizeof(CTextureDeclarationsLoader::SurfaceRecord) == 136, "surface record");
static_assert(sizeof(CTextureDeclarationsLoader::GroupRecord) == 104, "group record");
static_assert(sizeof(CTextureDeclarationsLoader::TextureRecord) == 104, "texture record");
static_assert(sizeof(CTextureDeclarationsLoader::TextureDesc) == 220, "texture data block");

}  // namespace vq::core

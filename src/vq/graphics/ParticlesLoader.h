// Every particle effect declared by id, as one block of 384-byte records sorted by id:
// properties/particles.bindump used in place, else the same block compiled from
// properties/particle.xml or from the files of properties/particles/.
#pragma once
#include <vector>

#include "vq/graphics/ParticleDesc.h"
#include "vq/misc/String.h"
#include "vq/misc/Types.h"

namespace vq::graphics {

class CParticlesLoader {
 public:
  static constexpr u32 Magic = 0x01524150;  // 'P', 'A', 'R', revision 1
  static constexpr u32 Revision = 1;
  static constexpr u32 HeaderSize = 8;
  static constexpr const char* BindumpFile = "properties/particles.bindump";
  static constexpr const char* XmlFile = "properties/particle.xml";
  static constexpr const char* XmlFolder = "properties/particles";

  static CParticlesLoader* Instance();

  CParticlesLoader() = default;
  ~CParticlesLoader() { Release(); }
  CParticlesLoader(const CParticlesLoader&) = delete;
  CParticlesLoader& operator=(const CParticlesLoader&) = delete;

  // The bindump from the game pack when there is one (a damaged one is reported in a message
  // box and leaves no declarations), else the XML compiled; always true.
  bool Load();
  // The XML files compiled even when a bindump exists (the dump tool starts from them): read
  // from the file system, never from the pack. With no XML file the block holds no records
  // and the result is false.
  bool LoadXml();
  // A bindump image checked whole and copied; false (with the message box) when damaged.
  bool LoadBindumpFromMemory(const void* _data, u32 _size);
  void Release();

  // The record with that id, or null.
  const ParticleDesc* Find(const vq::String<char, 88>& _id) const;
  u32 GetCount() const;
  const ParticleDesc* GetRecords() const;
  const u8* GetData() const { return m_Data; }
  u32 GetSize() const { return m_Size; }
  // 1 when the loader frees the block, 0 for a mapping of the game pack.
  bool IsOwned() const { return m_Owned != 0; }

  // Writes a compiled block to properties/particles.bindump (or the given file); false for
  // a block that was not compiled here.
  bool SaveBindump() const;
  bool SaveBindumpAs(const char* _path) const;

  // Why a bindump image cannot be used, or null when it can: the magic, a size that is not
  // the header and whole records (up to 383 spare bytes), or a record whose names are not
  // well-formed stored strings carrying their hash.
  static const char* CheckBlock(const u8* _data, u32 _size);

 private:
  bool TakeBindump(const void* _data, u32 _size, bool _fromPack);
  void Refuse(const char* _why, const void* _data, u32 _size) const;
  void Own(std::vector<u32> _block, bool _compiled);

  const u8* m_Data = nullptr;
  u32 m_Size = 0;
  u8 m_Owned = 0;
  u8 m_Compiled = 0;
  std::vector<u32> m_Storage;
};

}  // namespace vq::graphics

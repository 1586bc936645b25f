/*
 * Holds the one texture declarations block and hands out typed views of its three record tables
 * and of each texture's data. A block comes in three ways: a bindump read from the game pack and
 * copied, an XML file compiled in memory, or a caller's block adopted as it is. Each of these goes
 * through Release first, so a failed load leaves the loader empty. CheckBlock checks every count
 * and offset of a bindump before any view is taken, so the getters can follow those offsets
 * without checks of their own. Find then finds a texture record by id.
 */
#include "vq/core/TextureDeclarationsLoader.h"
#include "vq/misc/SortedSearch.h"

#include <cstdlib>
#include <cstring>

#include "vq/diag/Assert.h"
#include "vq/core/TextureDeclarationsCompiler.h"
#include "vq/diag/Log.h"
#include "vq/misc/GamePack.h"
#include "vq/misc/sys/SafeSave.h"

namespace vq::core {

namespace {

using Loader = CTextureDeclarationsLoader;

// True when _offset is the first byte of one of _count records laid out from _first. Example:
// groups at 288, 104 bytes each, 3 of them: 288, 392 and 496 pass, 300 fails the remainder and 600
// reaches the end.
bool IsRecordStart(u32 _offset, u64 _first, u32 _count, u32 _recordSize) {
  return _offset >= _first && _offset < _first + u64(_count) * _recordSize && (_offset - _first) % _recordSize == 0;
}

}  // namespace

CTextureDeclarationsLoader* CTextureDeclarationsLoader::Instance() {
  // Created on first call; the static holds only a pointer, so no destructor runs at exit.
  static CTextureDeclarationsLoader* instance = new CTextureDeclarationsLoader();
  return instance;
}

// Tests the block in the order it is read: header, table extents, strings, then each record's
// offsets, before anything past them is touched.
const char* CTextureDeclarationsLoader::CheckBlock(const u8* _data, u32 _size) {
  if (!_data || _size < sizeof(Header)) return "shorter than its header";
  Header header;
  std::memcpy(&header, _data, sizeof(header));
  if (header.magic != Magic) return "wrong magic";
  // The table ends are summed in 64 bits, so huge counts cannot wrap round and pass the size
  // check.
  const u64 groupsStart = FirstSurfaceOffset + u64(header.surfaces_amount) * sizeof(SurfaceRecord);
  const u64 texturesStart = groupsStart + u64(header.groups_amount) * sizeof(GroupRecord);
  const u64 tablesEnd = texturesStart + u64(header.textures_amount) * sizeof(TextureRecord);
  if (tablesEnd > _size) return "record counts run past the end of the file";
  const SurfaceRecord* surfaces = reinterpret_cast<const SurfaceRecord*>(_data + FirstSurfaceOffset);
  for (u32 i = 0; i < header.surfaces_amount; ++i)
    if (!IsStoredStringValid(surfaces[i].path)) return "bad surface path";
  const GroupRecord* groups = reinterpret_cast<const GroupRecord*>(_data + groupsStart);
  for (u32 i = 0; i < header.groups_amount; ++i) {
    if (!IsStoredStringValid(groups[i].id)) return "bad group id";
    // An offset of zero stands for no parent; any other must be the start of a group record.
    if (groups[i].parent_offset != 0 &&
        !IsRecordStart(groups[i].parent_offset, groupsStart, header.groups_amount, sizeof(GroupRecord)))
      return "group parent outside the group records";
  }
  const TextureRecord* textures = reinterpret_cast<const TextureRecord*>(_data + texturesStart);
  for (u32 i = 0; i < header.textures_amount; ++i) {
    const TextureRecord& record = textures[i];
    if (!IsStoredStringValid(record.id)) return "bad texture id";
    if (record.group_offset != 0 &&
        !IsRecordStart(record.group_offset, groupsStart, header.groups_amount, sizeof(GroupRecord)))
      return "texture group outside the group records";
    // Texture data must lie past all three tables and be 4-aligned, and its fixed 220-byte part
    // must fit before parts_amount is read.
    if (record.data_offset < tablesEnd || record.data_offset % 4 != 0 ||
        u64(record.data_offset) + TextureDesc::HeaderSize > _size)
      return "texture data outside the file";
    const TextureDesc& desc = *reinterpret_cast<const TextureDesc*>(_data + record.data_offset);
    // BlockSize adds 16 bytes per part, so 3 parts need 268 bytes from data_offset.
    if (u64(record.data_offset) + TextureDesc::BlockSize(desc.parts_amount) > _size)
      return "texture parts run past the end of the file";
    if (!IsStoredStringValid(desc.id)) return "bad texture data id";
    if (desc.frame_delays_count > TextureDesc::MaximumFrames || desc.frame_map_count > TextureDesc::MaximumFrames)
      return "more frames than a texture holds";
    // Only the first frame_map_count entries are tested; each must index the 32-entry delay table.
    for (u32 m = 0; m < desc.frame_map_count; ++m)
      if (desc.frame_map[m] < 0 || u32(desc.frame_map[m]) >= TextureDesc::MaximumFrames)
        return "frame map names a frame outside the table";
  }
  return nullptr;
}

bool CTextureDeclarationsLoader::LoadBindump() {
  Release();
  misc::CGamePack& pack = misc::g_GamePack::Instance();
  u32 size = 0;
  const void* data = pack.GetFile("properties/resources.bindump", &size);
  // The XML fallback is taken only when the pack has no bindump; a damaged bindump fails without
  // it.
  if (!data) return LoadXml("properties/resources.xml");
  const bool loaded = LoadBindumpFromMemory(data, size);
  // LoadBindumpFromMemory has already copied the bytes, so the pack's buffer can go back at once.
  pack.Release(data);
  return loaded;
}

bool CTextureDeclarationsLoader::LoadXml(const char* _path) {
  Release();
  misc::CGamePack& pack = misc::g_GamePack::Instance();
  u32 size = 0;
  const void* xml = _path ? pack.GetFile(_path, &size) : nullptr;
  if (!xml) return false;
  u8* block = nullptr;
  u32 blockSize = 0;
  misc::XmlFault fault;
  const bool compiled = CTextureDeclarationsCompiler().Compile(xml, size, block, blockSize, &fault);
  pack.Release(xml);
  if (!compiled) {
    VQ_LOG("texman", diag::LogError, "Cannot read texture declarations: \"%s\"", _path);
    // The fault line is logged only when the compiler filled in a reason.
    if (fault.reason) VQ_LOG("texman", diag::LogError, "%s", misc::DescribeXmlFault(_path, fault));
    return false;
  }
  AdoptCompiled(block, blockSize);
  return true;
}

bool CTextureDeclarationsLoader::SaveBindump() const { return SaveBindumpAs("properties/resources.bindump"); }

bool CTextureDeclarationsLoader::SaveBindumpAs(const char* _path) const {
  // Only a block compiled from XML is written, so a loaded bindump is never saved back over
  // itself.
  if (!m_Compiled || !m_Data || !_path) return false;
  return misc::sys::SaveFileSafely(_path, m_Data, m_Size);
}

bool CTextureDeclarationsLoader::LoadBindumpFromMemory(const void* _data, u32 _size) {
  Release();
  const u8* bytes = static_cast<const u8*>(_data);
  u32 magic = 0;
  // memcpy reads the magic at any alignment; input shorter than 4 bytes leaves it 0 and fails as a
  // wrong magic.
  if (bytes && _size >= 4) std::memcpy(&magic, bytes, 4);
  if (magic != Magic) {
    VQ_LOG("texman", diag::LogError,
           "Textures bindump is corrupted or has another version. Current revision: %u, bindump's revision%u",
           Revision, magic >> 24);
    return false;
  }
  if (const char* why = CheckBlock(bytes, _size)) {
    VQ_LOG("texman", diag::LogError, "Textures bindump is corrupted: %s", why);
    return false;
  }
  // A copy: the block stays 4-aligned wherever the file lies inside the pack.
  u8* copy = static_cast<u8*>(std::malloc(_size));
  if (!copy) return false;
  std::memcpy(copy, bytes, _size);
  AdoptCompiled(copy, _size);
  // AdoptCompiled marks the block as compiled; this load came from a bindump, so the mark is taken
  // back.
  m_Compiled = 0;
  return true;
}

void CTextureDeclarationsLoader::AdoptCompiled(u8* _block, u32 _size) {
  // Frees any block the loader owns before it takes the new one.
  Release();
  m_Data = _block;
  m_Size = _size;
  m_Owned = 1;
  m_Compiled = 1;
}

void CTextureDeclarationsLoader::Release() {
  // The cast only drops const for std::free; a block the loader does not own is left alone.
  if (m_Owned) std::free(const_cast<u8*>(m_Data));
  m_Data = nullptr;
  m_Size = 0;
  m_Owned = 0;
  m_Compiled = 0;
}

const u8* CTextureDeclarationsLoader::GetData() const {
  VQ_ASSERT_TEXT(m_Data != 0, "m_Data != 0");
  return m_Data;
}

const CTextureDeclarationsLoader::SurfaceRecord* CTextureDeclarationsLoader::GetSurfaces() const {
  // The getters chain surfaces, groups and textures one after another, the layout CheckBlock has
  // checked.
  return reinterpret_cast<const SurfaceRecord*>(GetData() + FirstSurfaceOffset);
}

const CTextureDeclarationsLoader::GroupRecord* CTextureDeclarationsLoader::GetGroups() const {
  return reinterpret_cast<const GroupRecord*>(GetSurfaces() + GetHeader().surfaces_amount);
}

const CTextureDeclarationsLoader::TextureRecord* CTextureDeclarationsLoader::GetTextureRecords() const {
  return reinterpret_cast<const TextureRecord*>(GetGroups() + GetHeader().groups_amount);
}

const CTextureDeclarationsLoader::TextureDesc* CTextureDeclarationsLoader::GetDesc(const TextureRecord& _record) const {
  // data_offset is not tested here; it holds for a block that passed CheckBlock.
  return reinterpret_cast<const TextureDesc*>(GetData() + _record.data_offset);
}

const CTextureDeclarationsLoader::TextureRecord* CTextureDeclarationsLoader::Find(const vq::String<char, 88>& _id) const {
  if (!m_Data) return nullptr;
  // The search depends on the records being sorted by id.
  return misc::FindSorted(GetTextureRecords(), GetHeader().textures_amount,
                         [&](const TextureRecord& _r) { return misc::CompareKeys(_r.id, _id); });
}

}  // namespace vq::core

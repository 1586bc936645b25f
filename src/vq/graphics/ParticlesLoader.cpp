/*
 * Holds the particle declarations as one block: either mapped from the game pack and used in
 * place, or owned in m_Storage after a copy or an XML compile. Load prefers the pack's bindump,
 * which is checked by CheckBlock and taken by TakeBindump. Without one, Load calls LoadXml, which
 * feeds every XML file to a CParticlesCompiler and keeps its output through Own. Every load starts
 * with Release, which gives a pack mapping back. Find searches the sorted records by id, and
 * SaveBindumpAs writes only blocks compiled here.
 */
#include "vq/graphics/ParticlesLoader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "vq/diag/Assert.h"
#include "vq/diag/Log.h"
#include "vq/diag/Message.h"
#include "vq/graphics/ParticlesCompiler.h"
#include "vq/misc/GamePack.h"
#include "vq/misc/SortedSearch.h"
#include "vq/misc/Utf.h"
#include "vq/misc/sys/FileSystem.h"
#include "vq/misc/sys/MemMap.h"
#include "vq/misc/sys/SafeSave.h"

namespace vq::graphics {

namespace {

// False when there is no such file; a file that is empty or cannot be read declares nothing
// and is logged.
bool ReadMappedXml(const std::string& _path, CParticlesCompiler& _compiler) {
  // A missing file gives false; a file that exists gives true even when it cannot be read.
  if (!misc::sys::IsFileExists(_path)) return false;
  u32 size = 0;
  const void* xml = misc::sys::MapFile(_path.c_str(), &size);
  if (!xml) {
    VQ_LOG("particle", diag::LogError, "'%s' is empty or cannot be read", _path);
    return true;
  }
  misc::XmlFault fault;
  // The compiler has already dropped the failed document's records; the other files still count.
  if (!_compiler.Read(xml, size, &fault)) VQ_LOG("particle", diag::LogError, "%s", misc::DescribeXmlFault(_path, fault));
  misc::sys::UnmapFile(xml);
  return true;
}

}  // namespace

CParticlesLoader* CParticlesLoader::Instance() {
  // Created on first call and never deleted here.
  static CParticlesLoader* instance = new CParticlesLoader();
  return instance;
}

const char* CParticlesLoader::CheckBlock(const u8* _data, u32 _size) {
  if (!_data || _size < HeaderSize) return "shorter than its header";
  u32 magic = 0, count = 0;
  // The header is read with memcpy rather than a cast, so the image may start at any alignment.
  std::memcpy(&magic, _data, 4);
  std::memcpy(&count, _data + 4, 4);
  if (magic != Magic) return "wrong magic";
  // _size cannot underflow here because the header length was checked above. With 876 bytes, (876
  // - 8) / 384 = 2, so a count of 2 is accepted.
  if (count != (_size - HeaderSize) / sizeof(ParticleDesc)) return "record count does not match the file size";
  for (u32 i = 0; i < count; ++i) {
    // Each record is checked in a local copy, because the image may be unaligned.
    ParticleDesc record;
    std::memcpy(static_cast<void*>(&record), _data + HeaderSize + std::size_t(i) * sizeof(ParticleDesc),
                sizeof(record));
    if (!IsStoredStringValid(record.id) || !IsStoredStringValid(record.tex_id)) return "a record holds a damaged name";
  }
  return nullptr;
}

bool CParticlesLoader::Load() {
  Release();
  misc::CGamePack& pack = misc::g_GamePack::Instance();
  u32 size = 0;
  if (const void* data = pack.GetFile(BindumpFile, &size)) {
    // A refused bindump goes back to the pack here, and the XML is not tried.
    if (!TakeBindump(data, size, true)) pack.Release(data);
    return true;
  }
  LoadXml();
  return true;
}

bool CParticlesLoader::LoadXml() {
  Release();
  CParticlesCompiler compiler;
  bool read = false;
  // A resolved single file takes precedence; the folder is read only when no single file is found.
  const std::string single = misc::sys::ResolveLoosePath(XmlFile);
  if (!single.empty()) {
    read = ReadMappedXml(single, compiler);
  } else if (const std::string folder = misc::sys::ResolveLoosePath(XmlFolder); !folder.empty()) {
    // Listing order is the file system's; names are taken in sorted order so that a run is
    // the same on every machine.
    std::vector<std::u16string> files;
    misc::sys::GetFolderContent(files, misc::Utf8ToUtf16(folder + "/*.xml").c_str());
    std::sort(files.begin(), files.end());
    // The call comes before `||`, so every file is read even after `read` is already true;
    // swapping the operands would skip the remaining files.
    for (const std::u16string& file : files) read = ReadMappedXml(misc::Utf16ToUtf8(file), compiler) || read;
  }
  // A block is kept even with no records (a header with count 0), so GetCount and Find see an
  // empty block rather than none.
  Own(compiler.Build(), true);
  VQ_LOG("particle", diag::LogInfo, "%u particle declarations compiled", GetCount());
  return read;
}

bool CParticlesLoader::LoadBindumpFromMemory(const void* _data, u32 _size) {
  Release();
  return TakeBindump(_data, _size, false);
}

bool CParticlesLoader::TakeBindump(const void* _data, u32 _size, bool _fromPack) {
  const u8* bytes = static_cast<const u8*>(_data);
  if (const char* why = CheckBlock(bytes, _size)) {
    Refuse(why, _data, _size);
    return false;
  }
  // Records are read as floats in place; a copy serves when the file does not start on a
  // 4-byte boundary inside the pack, or when the caller keeps its bytes.
  const bool aligned = reinterpret_cast<std::uintptr_t>(bytes) % alignof(ParticleDesc) == 0;
  // The pack bytes are used in place; m_Owned stays 0 so that Release returns them to the pack.
  if (_fromPack && aligned) {
    m_Data = bytes;
    m_Size = _size;
    m_Owned = 0;
    m_Compiled = 0;
    return true;
  }
  // The size is rounded up to whole words, so 777 bytes become 195 words with a zeroed tail.
  std::vector<u32> copy((_size + 3) / 4, 0);
  std::memcpy(copy.data(), bytes, _size);
  Own(std::move(copy), false);
  // Own set the size to the word count times 4; this restores the exact byte size.
  m_Size = _size;
  // The bytes are now copied, so the pack mapping is no longer needed.
  if (_fromPack) misc::g_GamePack::Instance().Release(_data);
  return true;
}

void CParticlesLoader::Refuse(const char* _why, const void* _data, u32 _size) const {
  u32 magic = 0;
  if (_data && _size >= 4) std::memcpy(&magic, _data, 4);
  VQ_LOG("particle", diag::LogError, "'%s' refused: %s", BindumpFile, _why);
  // The message shows the top byte of whatever magic was read, or 0 for an image shorter than 4
  // bytes.
  diag::message::ShowFormatA("Error",
                             "'properties/particles.bindump' has wrong format version or is corrupted.\n"
                             "Supported format: %i, format in bindump: %i",
                             int(Revision), int(magic >> 24));
}

void CParticlesLoader::Own(std::vector<u32> _block, bool _compiled) {
  Release();
  m_Storage = std::move(_block);
  // m_Data points into m_Storage and stays valid until the next Release or Own.
  m_Data = reinterpret_cast<const u8*>(m_Storage.data());
  m_Size = u32(m_Storage.size() * sizeof(u32));
  m_Owned = 1;
  m_Compiled = _compiled ? 1 : 0;
}

void CParticlesLoader::Release() {
  // Only a pack mapping is handed back; owned storage is freed by clear and shrink_to_fit.
  if (m_Data && !m_Owned) misc::g_GamePack::Instance().Release(m_Data);
  m_Storage.clear();
  m_Storage.shrink_to_fit();
  m_Data = nullptr;
  m_Size = 0;
  m_Owned = 0;
  m_Compiled = 0;
}

u32 CParticlesLoader::GetCount() const {
  if (!m_Data) return 0;
  u32 count = 0;
  std::memcpy(&count, m_Data + 4, 4);
  return count;
}

const ParticleDesc* CParticlesLoader::GetRecords() const {
  return m_Data ? reinterpret_cast<const ParticleDesc*>(m_Data + HeaderSize) : nullptr;
}

const ParticleDesc* CParticlesLoader::Find(const vq::String<char, 88>& _id) const {
  VQ_ASSERT_TEXT(m_Data != 0, "m_Data != 0");
  if (!m_Data) return nullptr;
  // The search relies on the records being in the id order that Build gives them.
  return misc::FindSorted(GetRecords(), GetCount(),
                         [&](const ParticleDesc& _record) { return misc::CompareKeys(_record.id, _id); });
}

bool CParticlesLoader::SaveBindump() const { return SaveBindumpAs(BindumpFile); }

bool CParticlesLoader::SaveBindumpAs(const char* _path) const {
  VQ_ASSERT_TEXT(m_Data != 0, "m_Data != 0");
  // A block taken from a bindump is never saved again; only compiled blocks are.
  if (!m_Data || !m_Compiled || !_path) return false;
  // Only the header and whole records are written.
  const u32 size = HeaderSize + GetCount() * u32(sizeof(ParticleDesc));
  if (misc::sys::SaveFileSafely(_path, m_Data, size)) return true;
  VQ_LOG("particle", diag::LogError, "Cannot write '%s'", _path);
  return false;
}

}  // namespace vq::graphics

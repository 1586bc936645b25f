/*
 * Provides the clip block and checks it before any of its records are read in place. Load takes
 * the pack's dump through TakeBindump, and LoadXml feeds clip files through ParseFile into a
 * CClipsCompiler. TakeBindump runs CheckImage, which checks the index and then each declaration
 * with CheckObjects and AreNamesValid. A checked dump is then either kept as the pack mapping or
 * copied into m_Storage. Every loading path calls Release first, so any earlier pack mapping is
 * given back before m_Data, m_Size, m_FromPack, m_Compiled and m_Storage are replaced.
 */
#include "vq/misc/animation/ClipsLoader.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>

#include "vq/diag/Assert.h"
#include "vq/diag/Log.h"
#include "vq/diag/Message.h"
#include "vq/misc/GamePack.h"
#include "vq/misc/SortedSearch.h"
#include "vq/misc/Utf.h"
#include "vq/misc/animation/ClipsCompiler.h"
#include "vq/misc/sys/FileSystem.h"
#include "vq/misc/sys/MemMap.h"
#include "vq/misc/sys/SafeSave.h"

namespace vq::misc::anim {

namespace {

using Loader = CClipsLoader;

// Four bytes is the alignment that the u32 and float fields of the records need when they are read
// in place.
bool IsAligned(const void* _p) { return reinterpret_cast<std::uintptr_t>(_p) % 4 == 0; }

// Records of an image not yet known to be aligned are read through copies.
template <class T>
T ReadRecord(const u8* _at) {
  // Copying with memcpy lets a record be read at any address, but the caller must first prove that
  // sizeof(T) bytes lie inside the image.
  T record;
  std::memcpy(static_cast<void*>(&record), _at, sizeof(T));
  return record;
}

// Only the header's ids and the payload's ids are checked. Path payloads and other kinds hold no
// names, so they pass. The caller has already matched the record's size, so the payload lies
// inside the clip.
bool AreNamesValid(const ClipObjectBase& _object, const u8* _payload) {
  if (!IsStoredStringValid(_object.id) || !IsStoredStringValid(_object.path)) return false;
  switch (_object.type) {
    case Loader::ImageType: return IsStoredStringValid(ReadRecord<Loader::ImagePayload>(_payload).image);
    case Loader::ClipType: return IsStoredStringValid(ReadRecord<Loader::ClipPayload>(_payload).clip);
    case Loader::ParticleType: return IsStoredStringValid(ReadRecord<Loader::ParticlePayload>(_payload).particle);
    case Loader::TextType: {
      const auto text = ReadRecord<Loader::TextPayload>(_payload);
      return IsStoredStringValid(text.font) && IsStoredStringValid(text.background) && IsStoredStringValid(text.text);
    }
    default: return true;
  }
}

// The object records of one declaration of _size bytes at _clip.
const char* CheckObjects(const u8* _clip, u32 _size) {
  // The walk starts just past the 116-byte ClipBase. The list must end in a u32 of 0 that finishes
  // exactly at _size, so an empty clip of 120 bytes passes with pos 116. Sums are widened to u64
  // so that a huge size cannot wrap past the bounds test.
  u32 pos = sizeof(ClipBase);
  while (true) {
    if (u64(pos) + sizeof(u32) > _size) return "a clip has no terminator";
    const u32 size = ReadRecord<u32>(_clip + pos);
    if (size == 0) return pos + sizeof(u32) == _size ? nullptr : "a clip's terminator is not at its end";
    if (size % 4 != 0 || size < sizeof(ClipObjectBase) || u64(pos) + size + sizeof(u32) > _size)
      return "an object record leaves its clip";
    const auto object = ReadRecord<ClipObjectBase>(_clip + pos);
    if (object.type == Loader::UnknownType || object.type > Loader::TextType) return "an object record of no kind";
    const u8* payload = _clip + pos + sizeof(ClipObjectBase);
    // A path's count sits 1 byte into its payload, which is safe to read because size is at least
    // sizeof(ClipObjectBase) and a terminator follows.
    const u32 points = object.type == Loader::PathType ? ReadRecord<Loader::PathPayload>(payload).count : 0;
    // For example, a path with 3 points, 2 key points and 1 sound point needs 276 + 76 + 144 + 100
    // = 596 bytes.
    const u64 expected = sizeof(ClipObjectBase) + ClipObjectBase::PayloadSize(object.type, points) +
                         u64(sizeof(KeyPoint)) * object.keypointsnum + u64(sizeof(SoundPoint)) * object.soundpointsnum;
    if (expected != size) return "an object record's size does not match its counts";
    if (!AreNamesValid(object, payload)) return "an object record holds a damaged name";
    // The sound points follow the payload and key points, and they lie in bounds because expected
    // equalled size.
    const u8* sounds = payload + ClipObjectBase::PayloadSize(object.type, points) + sizeof(KeyPoint) * object.keypointsnum;
    for (u32 i = 0; i < object.soundpointsnum; ++i)
      if (!IsStoredStringValid(ReadRecord<SoundPoint>(sounds + i * sizeof(SoundPoint)).id))
        return "a sound point holds a damaged name";
    pos += size;
  }
}

// A clip file's name without its folder, compared as the file system of the data compares it.
bool IsGroupsFile(const std::string& _path) {
  // Only the file's name is lowered, so the match ignores case just because GroupsFile is written
  // in lower case; "clips/Groups.XML" matches.
  const std::size_t slash = _path.find_last_of("/\\");
  const std::string name = slash == std::string::npos ? _path : _path.substr(slash + 1);
  const std::string groups = Loader::GroupsFile;
  return name.size() == groups.size() &&
         std::equal(name.begin(), name.end(), groups.begin(),
                    [](char _a, char _b) { return std::tolower(static_cast<unsigned char>(_a)) == _b; });
}

// False when the file cannot be mapped.
bool ParseFile(const std::string& _path, CClipsCompiler& _compiler) {
  u32 size = 0;
  const void* xml = sys::MapFile(_path.c_str(), &size);
  if (!xml) {
    // Only a file that cannot be mapped returns false. A file that is mapped but refused by the
    // compiler is logged and still counts as read.
    VQ_LOG("anim", diag::LogError, "Can't load clip: '%s'", _path);
    return false;
  }
  XmlFault fault;
  if (_compiler.Read(xml, size, &fault))
    VQ_LOG("anim", diag::LogTrace, "Loaded clip: '%s'", _path);
  else
    VQ_LOG("anim", diag::LogError, "Can't load clip: %s", DescribeXmlFault(_path, fault));
  // The mapping is given back right after Read, so nothing the compiler keeps may point into it.
  sys::UnmapFile(xml);
  return true;
}

}  // namespace

// A path grows by 24 bytes per point, so 3 points give 4 + 72 = 76.
u32 ClipObjectBase::PayloadSize(u32 _type, u32 _pathPoints) {
  switch (_type) {
    case ImageType: return sizeof(ImagePayload);
    case ClipType: return sizeof(ClipPayload);
    case ParticleType: return sizeof(ParticlePayload);
    case TextType: return sizeof(TextPayload);
    case PathType: return u32(sizeof(PathPayload) + sizeof(PathPoint) * _pathPoints);
    default: return 0;
  }
}

u32 ClipObjectBase::PayloadSize() const {
  return PayloadSize(type, type == PathType ? PayloadAs<PathPayload>().count : 0);
}

const KeyPoint* ClipObjectBase::KeyPoints() const {
  // The returned pointer is dereferenced in place, so the object must start on a 4-byte boundary.
  VQ_ASSERT_TEXT(IsAligned(this), "((size_t) this) % 4 == 0");
  return reinterpret_cast<const KeyPoint*>(static_cast<const u8*>(Payload()) + PayloadSize());
}

const SoundPoint* ClipObjectBase::SoundPoints() const {
  return reinterpret_cast<const SoundPoint*>(KeyPoints() + keypointsnum);
}

const ClipObjectBase* ClipObjectBase::Next() const {
  VQ_ASSERT_TEXT(size % 4 == 0, "_curr->size % 4 == 0");
  return reinterpret_cast<const ClipObjectBase*>(reinterpret_cast<const u8*>(this) + size);
}

const ClipObjectBase* ClipBase::FirstObject() const {
  VQ_ASSERT_TEXT(IsAligned(this), "((size_t) this) % 4 == 0");
  // The first object starts right after the 116-byte clip header.
  return reinterpret_cast<const ClipObjectBase*>(this + 1);
}

CClipsLoader* CClipsLoader::Instance() {
  // The instance is created on the first call and never deleted, so its destructor does not run at
  // exit.
  static CClipsLoader* instance = new CClipsLoader();
  return instance;
}

const char* CClipsLoader::CheckImage(const u8* _data, u32 _size) {
  // The header is the magic followed by the clip count, 8 bytes in all.
  if (!_data || _size < HeaderSize) return "shorter than its header";
  if (ReadRecord<u32>(_data) != Magic) return "wrong magic or revision";
  const u32 count = ReadRecord<u32>(_data + 4);
  // For example, a count of 2 puts the end of the index at 8 + 2 * 100 = 208, so every clip offset
  // must be at least 208.
  const u64 indexEnd = HeaderSize + u64(sizeof(IndexRecord)) * count;
  if (indexEnd > _size) return "the index reaches past the end";
  for (u32 i = 0; i < count; ++i) {
    const auto record = ReadRecord<IndexRecord>(_data + HeaderSize + std::size_t(i) * sizeof(IndexRecord));
    if (!IsStoredStringValid(record.id)) return "an index record holds a damaged name";
    if (record.offset % 4 != 0 || record.offset < indexEnd || u64(record.offset) + sizeof(ClipBase) > _size)
      return "a clip offset is outside the declarations";
    const auto clip = ReadRecord<ClipBase>(_data + record.offset);
    // The smallest clip is its header plus the terminator, 120 bytes.
    if (clip.size % 4 != 0 || u64(record.offset) + clip.size > _size || clip.size < sizeof(ClipBase) + sizeof(u32))
      return "a clip's size leaves the file";
    if (!IsStoredStringValid(clip.id)) return "a clip holds a damaged name";
    if (const char* why = CheckObjects(_data + record.offset, clip.size)) return why;
  }
  return nullptr;
}

bool CClipsLoader::Load() {
  Release();
  CGamePack& pack = g_GamePack::Instance();
  u32 size = 0;
  if (const void* data = pack.GetFile(BindumpFile, &size)) {
    // When a pack dump is refused, it is handed back and XML is not tried, so no clip is left.
    if (!TakeBindump(data, size, true)) pack.Release(data);
  } else {
    LoadXml();
  }
  VQ_LOG("anim", diag::LogInfo, "Clips loaded");
  return true;
}

bool CClipsLoader::LoadXml() {
  Release();
  CClipsCompiler compiler;
  bool read = false;
  // The clip folder is read only when the single file could not be read.
  if (const std::string single = sys::ResolveLoosePath(XmlFile); !single.empty()) read = ParseFile(single, compiler);
  if (!read) {
    std::vector<std::u16string> files;
    if (const std::string folder = sys::ResolveLoosePath(XmlFolder); !folder.empty())
      sys::GetFolderContent(files, Utf8ToUtf16(folder + "/*.xml").c_str());
    VQ_LOG("anim", diag::LogTrace, "Found %i clips", int(files.size()));
    // In name order, the same on every machine: of two files declaring one id the later wins.
    std::sort(files.begin(), files.end());
    for (const std::u16string& file : files) {
      const std::string path = Utf16ToUtf8(file);
      // The call comes before || read, so every file is parsed even after an earlier success.
      if (!IsGroupsFile(path)) read = ParseFile(path, compiler) || read;
    }
  }
  // The compiled block is taken even when no file was read.
  Own(compiler.Build(), true);
  return read;
}

bool CClipsLoader::LoadBindumpFromMemory(const void* _data, u32 _size) {
  Release();
  // Memory given by the caller is never kept; it is always copied.
  return TakeBindump(_data, _size, false);
}

bool CClipsLoader::TakeBindump(const void* _data, u32 _size, bool _fromPack) {
  const u8* bytes = static_cast<const u8*>(_data);
  if (const char* why = CheckImage(bytes, _size)) {
    Refuse(why, _data, _size);
    return false;
  }
  // Clips read their records in place; a file that does not start on a 4-byte boundary
  // inside the pack (or that the caller keeps) is copied into aligned memory first.
  if (_fromPack && IsAligned(bytes)) {
    m_Data = bytes;
    m_Size = _size;
    m_FromPack = 1;
    return true;
  }
  // The copy is rounded up to whole words and zero-filled, so 10 bytes become 3 words.
  std::vector<u32> copy((std::size_t(_size) + 3) / 4, 0);
  std::memcpy(copy.data(), bytes, _size);
  Own(std::move(copy), false);
  // Own records the word size, 12 bytes for that example, so the true size is set again
  // afterwards.
  m_Size = _size;
  // The copy now stands alone, so the pack's mapping is handed back and m_FromPack stays 0.
  if (_fromPack) g_GamePack::Instance().Release(_data);
  return true;
}

void CClipsLoader::Refuse(const char* _why, const void* _data, u32 _size) const {
  // The magic's top byte is the revision; it is 0 when fewer than 4 bytes exist.
  const u32 magic = _data && _size >= 4 ? ReadRecord<u32>(static_cast<const u8*>(_data)) : 0;
  VQ_LOG("anim", diag::LogError, "'%s' refused: %s", BindumpFile, _why);
  diag::message::ShowFormatA("Error",
                             "'properties/clips.bindump' has wrong format version or is corrupted.\n"
                             "Supported format: %i, format in bindump: %i",
                             int(Revision), int(magic >> 24));
}

void CClipsLoader::Own(std::vector<u32> _block, bool _compiled) {
  // Release hands back any pack mapping before m_Storage is replaced.
  Release();
  m_Storage = std::move(_block);
  m_Data = reinterpret_cast<const u8*>(m_Storage.data());
  // The size is a multiple of 4.
  m_Size = u32(m_Storage.size() * sizeof(u32));
  // This flag lets SaveBinaryAs write only blocks compiled from XML.
  m_Compiled = _compiled ? 1 : 0;
}

void CClipsLoader::Release() {
  if (m_Data && m_FromPack) g_GamePack::Instance().Release(m_Data);
  m_Storage.clear();
  // clear alone keeps the capacity; shrink_to_fit also frees the memory.
  m_Storage.shrink_to_fit();
  m_Data = nullptr;
  m_Size = 0;
  m_FromPack = 0;
  m_Compiled = 0;
}

// The count is read from byte 4 of the header.
u32 CClipsLoader::GetCount() const { return m_Data ? ReadRecord<u32>(m_Data + 4) : 0; }

const CClipsLoader::IndexRecord* CClipsLoader::Index() const {
  return reinterpret_cast<const IndexRecord*>(m_Data + HeaderSize);
}

const ClipBase* CClipsLoader::GetClip(const Id& _id) const {
  VQ_ASSERT_TEXT(m_Data != 0, "m_Data");
  if (!m_Data) return nullptr;
  // The comparator orders index records by id, and a miss yields null.
  const IndexRecord* record = FindSorted(Index(), GetCount(),
                                         [&](const IndexRecord& _record) { return CompareKeys(_record.id, _id); });
  if (!record) return nullptr;
  const auto* clip = reinterpret_cast<const ClipBase*>(m_Data + record->offset);
  VQ_ASSERT_TEXT(IsAligned(clip), "(size_t)c % 4 == 0");
  return clip;
}

bool CClipsLoader::SaveBinaryAs(const char* _path) const {
  VQ_ASSERT_TEXT(m_Data != 0, "m_Data != 0");
  // A dump taken from the pack or from memory is never written back.
  if (!m_Data || !m_Compiled || !_path) return false;
  if (sys::SaveFileSafely(_path, m_Data, m_Size)) return true;
  VQ_LOG("anim", diag::LogError, "Cannot write '%s'", _path);
  return false;
}

}  // namespace vq::misc::anim

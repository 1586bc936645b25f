/*
 * Resolves a data file's name to its bytes. It first binary-searches the sorted records of the
 * mapped pack, trying the language subrange found at construction before the whole pack, and
 * otherwise memory-maps a loose file, with the language copy first. The constructor must map and
 * validate the pack before it searches for the language range, because FindPrefixRange reads
 * records through m_Pack. GetFile hands out either pointers into the pack mapping, used in place,
 * or separate mappings, and Release and GetFileSize tell the two apart by address. The pack stays
 * mapped until the object is destroyed.
 */
#include "vq/misc/GamePack.h"
#include "vq/misc/SortedSearch.h"

#include <cstring>

#include "vq/diag/Assert.h"
#include "vq/diag/Log.h"
#include "vq/misc/Format.h"
#include "vq/misc/sys/FileSystem.h"
#include "vq/misc/sys/Language.h"
#include "vq/misc/sys/MemMap.h"

namespace vq::misc {
namespace {

constexpr const char* kLanguageFolder = "!langs";
// A composed language name longer than this is not looked for in the pack's language range.
constexpr std::size_t kMaxLanguageNameLength = 110;

// A null name becomes empty, which every caller treats as "no file"; "ui\\menu.png" becomes
// "ui/menu.png".
std::string Normalize(const char* _name) {
  std::string name = _name ? _name : "";
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  return name;
}

// A record shorter than the prefix never matches, so memcmp never reads past its name.
bool BeginsWith(const pack::Record& _record, const std::string& _prefix) {
  return _record.size >= _prefix.size() && std::memcmp(_record.name, _prefix.data(), _prefix.size()) == 0;
}

}  // namespace

CGamePack::CGamePack(const char* _packPath) {
  u32 size = 0;
  const void* image = sys::MapFile(_packPath, &size);
  // An empty pack maps to nothing, yet it is as damaged as any other.
  const char* reason = image ? pack::Validate(image, size)
                             : (_packPath && sys::IsFileExists(std::string(_packPath)) ? "empty or unreadable" : nullptr);
  if (reason) {
    VQ_ASSERT_TEXT(false, "0");
    VQ_LOG("gamepack", diag::LogError, "game.pack is invalid");
    VQ_LOG("gamepack", diag::LogTrace, "game.pack: %s", reason);
    // A refused pack is unmapped at once, so m_Pack stays null and every lookup falls through to
    // loose files.
    if (image) sys::UnmapFile(image);
  } else if (image) {
    m_Pack = image;
    m_PackSize = size;
  }

  char code[sys::kLanguageBufferSize] = {};
  if (sys::GetCurrentUserPreferredLanguage(code) && code[0]) {
    VQ_LOG("gamepack", diag::LogInfo, "User preferred language: %s", code);
    std::memcpy(m_Language, code, sizeof(m_Language));
    m_UseLanguage = true;
    if (m_Pack) {
      // If nothing lies under "!langs/en-US/", the code is cut at the dash and "!langs/en/" is
      // tried; m_Language keeps the shortened code, so LanguageName and the loose-file lookups use
      // it too.
      Range range = FindPrefixRange(Format("%s/%s/", kLanguageFolder, m_Language));
      if (range.begin == range.end) {
        if (char* dash = std::strchr(m_Language, '-')) {
          *dash = '\0';
          range = FindPrefixRange(Format("%s/%s/", kLanguageFolder, m_Language));
        }
      }
      m_HasLanguageRange = range.begin != range.end;
      m_LanguageRange = range;
    }
  } else {
    VQ_LOG("gamepack", diag::LogInfo, "GetCurrentUserPreferredLanguage() returned false");
  }
}

CGamePack::~CGamePack() {
  if (m_Pack) sys::UnmapFile(m_Pack);
}

const pack::Record* CGamePack::Records() const {
  return reinterpret_cast<const pack::Record*>(static_cast<const char*>(m_Pack) + pack::kHeaderSize);
}

u32 CGamePack::Count() const { return m_Pack ? static_cast<const pack::Header*>(m_Pack)->count : 0; }

const pack::Record* CGamePack::Find(const std::string& _name, Range _range) const {
  // A name longer than kMaxNameLength cannot be stored in a record, so no search is made; an empty
  // range also finds nothing.
  if (!m_Pack || _range.begin >= _range.end || _name.size() > pack::kMaxNameLength) return nullptr;
  const u16 hash = pack::CalcHash(_name.c_str(), _name.size());
  return FindSorted(Records() + _range.begin, static_cast<s64>(_range.end) - _range.begin,
                    [&](const pack::Record& _r) {
                      // The stored hash settles most mismatches without comparing names.
                      if (_r.hash == hash && _r.size == _name.size() &&
                          std::memcmp(_r.name, _name.data(), _r.size) == 0)
                        return 0;
                      // The comparator answers 0 only for an exact byte match, 1 when the record
                      // sorts after the name and -1 otherwise.
                      const int order = pack::CompareNames(_r.name, _r.size, _name.data(), _name.size());
                      // A zero order without the exact byte match counts as below, so only the
                      // exact name is ever found.
                      return order > 0 ? 1 : -1;
                    });
}

// Names are sorted, so the names that begin with a prefix stand together: the range starts
// at the first name not below the prefix.
CGamePack::Range CGamePack::FindPrefixRange(const std::string& _prefix) const {
  Range range;
  const u32 count = Count();
  const pack::Record* records = Records();
  u32 lo = 0;
  u32 hi = count;
  // This is a lower bound: with names "a/x", "b/y", "b/z", "c" and prefix "b/", lo ends at 1.
  while (lo < hi) {
    const u32 mid = lo + (hi - lo) / 2;
    if (pack::CompareNames(records[mid].name, records[mid].size, _prefix.data(), _prefix.size()) < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  range.begin = lo;
  range.end = lo;
  while (range.end < count && BeginsWith(records[range.end], _prefix)) ++range.end;
  return range;
}

std::string CGamePack::LanguageName(const std::string& _name) const {
  return Format("%s/%s/%s", kLanguageFolder, m_Language, _name);
}

const void* CGamePack::RecordData(const pack::Record& _record, u32* _size) const {
  // Record offsets must be 4-aligned; the data is returned in place, never copied.
  VQ_ASSERT_TEXT(_record.offset % 4 == 0, "((size_t)rec->offset) % 4 == 0");
  if (_size) *_size = _record.dataSize;
  return static_cast<const char*>(m_Pack) + _record.offset;
}

bool CGamePack::InPack(const void* _data) const {
  const char* p = static_cast<const char*>(_data);
  const char* begin = static_cast<const char*>(m_Pack);
  // Loose mappings lie outside the pack's byte span, which is how Release and GetFileSize tell
  // them apart.
  return m_Pack && p >= begin && p < begin + m_PackSize;
}

const void* CGamePack::GetFile(const char* _name, u32* _size) const {
  const std::string name = Normalize(_name);
  if (name.empty()) return nullptr;
  if (m_Pack) {
    if (m_UseLanguage && m_HasLanguageRange) {
      const std::string localized = LanguageName(name);
      // A localized name that is too long skips the language lookup and goes on to the plain name.
      if (localized.size() <= kMaxLanguageNameLength) {
        if (const pack::Record* r = Find(localized, m_LanguageRange)) return RecordData(*r, _size);
      }
    }
    if (const pack::Record* r = Find(name, {0, Count()})) return RecordData(*r, _size);
  }
  // Loose files are tried even when a pack exists, whenever the pack holds neither copy; the
  // language copy needs only a language, not a language range.
  if (m_UseLanguage) {
    if (const void* data = sys::MapFile(LanguageName(name).c_str(), _size)) return data;
  }
  return sys::MapFile(name.c_str(), _size);
}

bool CGamePack::Access(const char* _name) const {
  const std::string name = Normalize(_name);
  if (name.empty()) return false;
  if (m_Pack) {
    if (m_UseLanguage && m_HasLanguageRange) {
      const std::string localized = LanguageName(name);
      if (localized.size() <= kMaxLanguageNameLength && Find(localized, m_LanguageRange)) return true;
    }
    if (Find(name, {0, Count()})) return true;
  }
  // An empty resolved path means that no loose file was found.
  if (m_UseLanguage && !sys::ResolveLoosePath(LanguageName(name)).empty()) return true;
  return !sys::ResolveLoosePath(name).empty();
}

void CGamePack::Release(const void* _data) const {
  // Pack data is never unmapped; a null pointer is ignored.
  if (!_data || InPack(_data)) return;
  sys::UnmapFile(_data);
}

bool CGamePack::IsLocalized(const char* _name) const {
  if (!m_UseLanguage) return false;
  const std::string name = Normalize(_name);
  const std::string localized = LanguageName(name);
  if (m_Pack) {
    if (m_HasLanguageRange && localized.size() <= kMaxLanguageNameLength && Find(localized, m_LanguageRange)) {
      return true;
    }
    // A plain copy in the pack outranks a loose language copy, as it does in GetFile, so the
    // answer is false here.
    if (Find(name, {0, Count()})) return false;
  }
  return !sys::ResolveLoosePath(localized).empty();
}

int CGamePack::EnumFiles(const char* _prefix, EnumCallback _callback, void* _user) const {
  VQ_ASSERT(_prefix);
  if (!_prefix || !_callback) return 0;
  const std::string prefix = Normalize(_prefix);
  // Without a pack, an empty prefix lists nothing from disk.
  if (!m_Pack) return prefix.empty() ? 0 : sys::EnumFolderFiles(prefix.c_str(), _callback, _user);
  const Range range = prefix.empty() ? Range{0, Count()} : FindPrefixRange(prefix);
  for (u32 i = range.begin; i < range.end; ++i) _callback(_user, Records()[i].name);
  return static_cast<int>(range.end - range.begin);
}

u32 CGamePack::GetFileSize(const void* _data) const {
  if (!_data) return 0;
  if (InPack(_data)) {
    const char* p = static_cast<const char*>(_data);
    // The entry's size is stored in the 4 bytes just before its data; a pointer in the mapping's
    // first 4 bytes has no such field.
    if (p - static_cast<const char*>(m_Pack) < 4) return 0;
    u32 size = 0;
    // memcpy reads the field without casting the mapped bytes.
    std::memcpy(&size, p - 4, sizeof(size));
    return size;
  }
  return sys::GetMappedSize(_data);
}

u32 CGamePack::GetFileOffset(const char* _name, u32* _size) const {
  const pack::Record* r = Find(Normalize(_name), {0, Count()});
  // This all-ones value is the not-found answer, since 0 can be a real offset.
  if (!r) return 0xFFFFFFFFu;
  if (_size) *_size = r->dataSize;
  return r->offset;
}

CGamePack& g_GamePack::Instance() {
  static CGamePack* pack = new CGamePack("game.pack");  // never destroyed: data pointers outlive statics
  return *pack;
}

}  // namespace vq::misc

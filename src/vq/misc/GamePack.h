// Every read-only data file of the game by its relative name, from four places in order:
// the copy under "!langs/<language>/" in game.pack, the plain copy in the pack, the
// language copy on disk, the plain file on disk. Pack entries are used in place; loose files
// are memory-mapped. Names may use `/` or `\`; loose files are also found regardless of case.
#pragma once
#include <string>

#include "vq/misc/PackFormat.h"
#include "vq/misc/Types.h"

namespace vq::misc {

class CGamePack {
 public:
  // Maps the pack at _packPath (a missing one is fine; a damaged one is refused with
  // "game.pack is invalid") and takes the user's language.
  explicit CGamePack(const char* _packPath = "game.pack");
  ~CGamePack();
  CGamePack(const CGamePack&) = delete;
  CGamePack& operator=(const CGamePack&) = delete;

  bool Access(const char* _name) const;
  // Null when the file is in none of the four places; release the result with Release.
  const void* GetFile(const char* _name, u32* _size) const;
  void Release(const void* _data) const;
  bool IsLocalized(const char* _name) const;
  using EnumCallback = void (*)(void* _user, const char* _name);
  // Files whose names begin with _prefix (all with an empty prefix and a pack); the count.
  // A name that only contains the prefix further on is not listed: in the sorted records
  // only the names that begin with it form one run a search can find, and every caller
  // asks for a folder.
  int EnumFiles(const char* _prefix, EnumCallback _callback, void* _user) const;
  u32 GetFileSize(const void* _data) const;
  // 0xFFFFFFFF when there is no pack or no such entry.
  u32 GetFileOffset(const char* _name, u32* _size) const;
  bool IsLoaded() const { return m_Pack != nullptr; }
  const char* GetLanguage() const { return m_UseLanguage ? m_Language : ""; }

 private:
  struct Range {
    u32 begin = 0;
    u32 end = 0;
  };

  const pack::Record* Records() const;
  u32 Count() const;
  const pack::Record* Find(const std::string& _name, Range _range) const;
  Range FindPrefixRange(const std::string& _prefix) const;
  std::string LanguageName(const std::string& _name) const;
  const void* RecordData(const pack::Record& _record, u32* _size) const;
  bool InPack(const void* _data) const;

  char m_Language[64] = {};
  bool m_UseLanguage = false;
  bool m_HasLanguageRange = false;
  Range m_LanguageRange;
  const void* m_Pack = nullptr;
  u32 m_PackSize = 0;
};

// The process-wide pack, made on first use from "game.pack" in the working folder.
class g_GamePack {
 public:
  static CGamePack& Instance();
};

}  // namespace vq::misc

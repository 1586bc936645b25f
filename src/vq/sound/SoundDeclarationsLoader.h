// The declared sounds as one flat block of 352-byte records ("SNDS", count, records in
// document order), read from properties/sounds.bindump or compiled from properties/sounds.xml.
#pragma once
#include <cstddef>
#include <cstring>

#include "vq/misc/String.h"
#include "vq/misc/Types.h"

namespace vq::sound {

// A stored string image holds exactly `size` characters before its terminator, in a field
// of the capacity it must have.
template <class S>
bool IsValidSoundDescString(const S& _string) {
  return _string.IsValidImage(S::CharSize, S::Capacity) &&
         std::memchr(_string.c_str(), 0, _string.GetSize()) == nullptr;
}

struct SoundDesc {
  String<char, 120> file;
  String<char, 88> id;
  String<char, 88> group;
  float balance;
  float volume;
  s32 priority;
  s32 repeat;
  s32 max_concurrent;
  u32 flags;  // bit 0: load on demand
  float play_delay;
  float speed;
};
static_assert(sizeof(SoundDesc) == 352, "the dump's record layout");

constexpr u32 kSoundDescFlagLoadOnDemand = 1;

class CSoundDeclarations {
 public:
  static constexpr const char* DumpFile = "properties/sounds.bindump";
  static constexpr const char* XmlFile = "properties/sounds.xml";
  static constexpr const char* XmlRootNames[] = {"sounds", nullptr};
  static constexpr u32 HeaderSize = 8;

  CSoundDeclarations() = default;
  ~CSoundDeclarations();
  CSoundDeclarations(const CSoundDeclarations&) = delete;
  CSoundDeclarations& operator=(const CSoundDeclarations&) = delete;

  // The dump when there is a sound one, else the XML compiled in memory.
  bool Load();
  // Compiles the XML even when a dump exists (the dump tool starts from the source).
  bool LoadXml();
  const u8* GetData() const;
  u32 GetSize() const { return m_Size; }
  u32 GetCount() const;
  const SoundDesc& GetRecord(u32 _index) const;
  void Release();
  // Writes a compiled block to the loose dump file in the working folder, or to _path.
  bool Save() const;
  bool SaveAs(const char* _path) const;

 private:
  bool LoadDump();
  void Hold(u8* _data, u32 _size, bool _owned);

  u8* m_Data = nullptr;
  u32 m_Size = 0;
  bool m_Owned = false;
};

}  // namespace vq::sound

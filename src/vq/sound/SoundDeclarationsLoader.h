// The declared sounds as one flat block of 352-byte records ("SNDS", count, records in
// document order), read from properties/sounds.bindump or compiled from properties/sounds.xml.
#pragma once
#include <cstddef>
#include <cstring>

#include "vq/misc/Types.h"

namespace vq::sound {

// The stored image of a fixed-capacity narrow string: u16 size, u16 capacity, u16 hash,
// u16 unused, then the characters, zero-terminated within the capacity.
template <int N>
struct SoundDescString {
  u16 size;
  u16 max_size;
  u16 hash;
  u16 unused;
  char chars[N];

  void Assign(const char* _text, std::size_t _length);
  // The capacity this field must have, a size below it, and exactly `size` characters
  // before the terminator.
  bool IsValid() const {
    return max_size == N && size < N && chars[size] == 0 && std::memchr(chars, 0, size) == nullptr;
  }
};

#pragma pack(push, 4)
struct SoundDesc {
  SoundDescString<120> file;
  SoundDescString<88> id;
  SoundDescString<88> group;
  float balance;
  float volume;
  s32 priority;
  s32 repeat;
  s32 max_concurrent;
  u32 flags;  // bit 0: load on demand
  float play_delay;
  float speed;
};
#pragma pack(pop)
static_assert(sizeof(SoundDesc) == 352, "the dump's record layout");

constexpr u32 kSoundDescFlagLoadOnDemand = 1;

// The engine's 16-bit string hash (a rotate-and-add over little-endian words; never 0).
u16 CalcSoundStringHash(const char* _chars, std::size_t _count);

class CSoundDeclarations {
 public:
  static constexpr const char* DumpFile = "properties/sounds.bindump";
  static constexpr const char* XmlFile = "properties/sounds.xml";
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
  // Writes a compiled block to the loose dump file in the working folder.
  bool Save() const;

 private:
  bool LoadDump();
  void Hold(u8* _data, u32 _size, bool _owned);

  u8* m_Data = nullptr;
  u32 m_Size = 0;
  bool m_Owned = false;
};

}  // namespace vq::sound

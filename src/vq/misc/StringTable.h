// The table of numbered texts the player reads, so that a translation replaces one file.
// Other texts refer to entries as "$12"; "$$" stands for a dollar sign.
#pragma once
#include <string>
#include <vector>

#include "vq/misc/Types.h"
#include "vq/misc/WeakLink.h"

namespace vq::misc {

class CGamePack;

class CStringTable {
 public:
  CStringTable() = default;
  ~CStringTable();
  CStringTable(const CStringTable&) = delete;
  CStringTable& operator=(const CStringTable&) = delete;

  // From "properties/strings.bindump" or "properties/strings.xml.bin_utf16le" through the
  // data pack when one is valid, else compiled from "properties/strings.xml".
  void Load();
  void Load(CGamePack& _pack);
  // The text, or "String "$<id>" has not found!" in a buffer the next miss overwrites.
  const char16_t* GetString(s32 _id) const;
  std::u16string FormatByStringsID(const std::u16string& _text) const;
  std::u16string FormatByStringsID(const char* _text) const;
  bool IsLoaded() const { return m_Image != nullptr; }

  // Besides the engine's own table, scripts make tables of their own, which Lua frees when it
  // collects them: script values watch the table they name.
  const CLifeToken& GetLifeToken() const { return m_Life; }

 private:
  void Unload();
  bool Compile(CGamePack& _pack);

  CGamePack* m_Pack = nullptr;  // where a loaded image is given back
  const void* m_Image = nullptr;
  std::size_t m_Size = 0;
  std::vector<u32> m_Owned;  // the compiled image; empty when the image belongs to the pack
  CLifeToken m_Life;
};

class g_StringTable {
 public:
  static CStringTable& Instance();
};

// A text with references kept together with its expansion (labels, tooltips).
class CLocalString {
 public:
  CLocalString() = default;
  explicit CLocalString(const std::u16string& _source) { *this = _source; }
  CLocalString& operator=(const std::u16string& _source);
  const char16_t* c_str() const { return m_Resolved.c_str(); }
  const std::u16string& GetResolved() const { return m_Resolved; }
  const std::u16string& GetSource() const { return m_Source; }
  bool operator==(const CLocalString& _other) const { return m_Resolved == _other.m_Resolved; }
  bool operator==(const char16_t* _text) const;

 private:
  std::u16string m_Source;
  std::u16string m_Resolved;
};

}  // namespace vq::misc

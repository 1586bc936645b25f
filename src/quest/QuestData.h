// The quest data of the running game: the binary image of the whole quest, taken ready-made
// from quest.bindump or compiled from quest.xml at start, from which the levels are built one
// at a time when the scripts ask for them.
#pragma once
#include <vector>

#include "vq/misc/Types.h"

namespace qe {

class CLevel;

class CQuestData {
 public:
  static constexpr const char* DumpFile = "properties/quest.bindump";

  CQuestData() = default;
  CQuestData(const CQuestData&) = delete;
  CQuestData& operator=(const CQuestData&) = delete;
  ~CQuestData();

  // The dump when there is one (a wrong magic: the "Error" box and no image, the XML is not
  // tried), else the quest file (CQuest::QuestFile) compiled; without either the image is the magic alone.
  void Load();
  // The quest file compiled, whatever dump there is (for the tool that writes the dump);
  // false when the file could not be read (the image is then the magic alone).
  bool Compile();
  // A new level nobody owns; null without an image, for an id no level has, or from a
  // damaged image.
  CLevel* CreateLevel(const char* _id) const;
  // Writes an image compiled in this run to the dump file; false for a dump's image or when
  // the file cannot be written.
  bool Save() const;

  const vq::u8* GetImage() const { return m_Image; }
  vq::u32 GetSize() const { return m_Size; }
  bool IsCompiledHere() const { return m_CompiledHere; }

 private:
  void Release();

  const vq::u8* m_Image = nullptr;
  vq::u32 m_Size = 0;
  bool m_CompiledHere = false;
  std::vector<vq::u8> m_Compiled;
};

// Created on first use, never destroyed.
class g_QuestData {
 public:
  static CQuestData& Instance();
};

}  // namespace qe

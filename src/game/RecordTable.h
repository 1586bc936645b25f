// The table of the ten best results: player name, score and the guid of the game played,
// best first, kept in "records.xml" of the saves folder.
#pragma once
#include <list>
#include <string>

#include "vq/misc/GenericIterator.h"
#include "vq/misc/TrackedList.h"

namespace k47 {

class CProfile;

struct RecordInfo {
  std::u16string Name;
  int Score = 0;
  std::string GameGuid;  // empty in a placeholder
};

class CRecordTable {
 public:
  using RecordsT = vq::misc::CTrackedList<RecordInfo>;
  using RecordsIteratorT = vq::misc::CGenericIterator<RecordsT>;

  static constexpr std::size_t kTableSize = 10;

  // Takes the placeholders' name from the game's constants; the table starts empty.
  CRecordTable();

  bool SetSavesFolder(const std::u16string& _folder);
  void Load();
  void Save();
  // Ten placeholders and no last record.
  void Clear();
  // Enters the profile's score for its game: the 1-based position of the record placed or
  // updated, or -1 when the score does not enter. The table is not saved.
  int AddRecord(const CProfile& _profile, int _score);
  int GetLastRecordPos() const { return m_LastRecordPos; }
  RecordsIteratorT GetRecords() { return RecordsIteratorT(&m_Records); }
  // -1 for an empty table.
  int GetLowestScore() const;

 private:
  int m_LastRecordPos = -1;
  RecordsT m_Records;
  std::u16string m_SavesFolder;
  std::u16string m_DefaultName;
};

// The one instance, created on first use and never destroyed.
class g_RecordTable {
 public:
  static CRecordTable& Instance();
};

}  // namespace k47

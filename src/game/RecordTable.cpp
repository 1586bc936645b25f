/*
 * Holds the best results in a list kept best first, reads it from and writes it to records.xml,
 * and enters new scores through AddRecord. AddRecord, Clear and Load each set the last record
 * position. Load and Save build their path from the folder stored by SetSavesFolder, so that call
 * comes first.
 */
#include "game/RecordTable.h"

#include <algorithm>
#include <iterator>

#include "game/PlayerFiles.h"
#include "game/Profile.h"
#include "vq/core/Settings.h"
#include "vq/misc/Path.h"
#include "vq/misc/Unicode.h"
#include "vq/misc/XmlWriter.h"

namespace k47 {
namespace {

constexpr const char16_t* kFileName = u"records.xml";
// The placeholders' name when "records_window" names none.
constexpr const char16_t* kDefaultPlayerName = u"Player";

// Gives the 1-based place of _at, counted from the front of the list: the third record gives 3.
int Position(const CRecordTable::RecordsT& _records, CRecordTable::RecordsT::const_iterator _at) {
  return static_cast<int>(std::distance(_records.begin(), _at)) + 1;
}

}  // namespace

// Without the records_window group the placeholder name stays empty. Only a present group with an
// empty def_player_name falls back to kDefaultPlayerName.
CRecordTable::CRecordTable() {
  if (const vq::core::CSettingsGroup* window = GetGameConstants().GetChildRef("records_window")) {
    m_DefaultName = vq::misc::AnsiToUnicode(window->GetValue("def_player_name"));
    if (m_DefaultName.empty()) m_DefaultName = kDefaultPlayerName;
  }
}

bool CRecordTable::SetSavesFolder(const std::u16string& _folder) {
  m_SavesFolder = _folder;
  return PrepareSavesFolder(_folder);
}

void CRecordTable::Clear() {
  const RecordInfo placeholder{m_DefaultName, 0, std::string()};
  m_Records.assign(kTableSize, placeholder);
  m_LastRecordPos = -1;
}

// The search takes the first record of this game whose score is at most the new one, overwrites it
// and re-sorts the list. For example, 500, 400 (this game), 300 with a new score of 450 becomes
// 500, 450, 300 and returns 2.
int CRecordTable::AddRecord(const CProfile& _profile, int _score) {
  const std::string& game = _profile.GetGameGUID();
  const auto same = std::find_if(m_Records.begin(), m_Records.end(), [&](const RecordInfo& r) {
    return r.GameGuid == game && r.Score <= _score;
  });
  if (same != m_Records.end()) {
    same->Score = _score;
    same->Name = _profile.GetName();
    m_Records.sort([](const RecordInfo& a, const RecordInfo& b) { return a.Score > b.Score; });  // stable
    const auto first = std::find_if(m_Records.begin(), m_Records.end(),
                                    [&](const RecordInfo& r) { return r.GameGuid == game; });
    m_LastRecordPos = Position(m_Records, first);
    return m_LastRecordPos;
  }
  // After every record of an equal or better score.
  const auto before = std::upper_bound(m_Records.begin(), m_Records.end(), _score,
                                       [](int score, const RecordInfo& r) { return score > r.Score; });
  // upper_bound finds the first record that scores below _score, so 500, 400, 300 with a score of
  // 400 inserts at place 3. When no record scores lower, the score does not enter.
  if (before == m_Records.end()) return -1;
  const auto placed = m_Records.insert(before, RecordInfo{_profile.GetName(), _score, game});
  m_LastRecordPos = Position(m_Records, placed);
  // Trimming after the insert drops the record that was last before it.
  if (m_Records.size() > kTableSize) m_Records.resize(kTableSize);
  return m_LastRecordPos;
}

int CRecordTable::GetLowestScore() const {
  if (m_Records.empty()) return -1;
  // min_element scans every record, because a loaded table need not be in order.
  return std::min_element(m_Records.begin(), m_Records.end(),
                          [](const RecordInfo& a, const RecordInfo& b) { return a.Score < b.Score; })
      ->Score;
}

void CRecordTable::Load() {
  vq::core::CSettingsGroup file;
  LoadPlayerFile(vq::misc::AppendPath(m_SavesFolder, kFileName), file);
  m_Records.clear();
  const vq::core::CSettingsGroup* root = file.GetChildRef("Records");
  if (root) ReadPresentInt(*root, "last_record_num", m_LastRecordPos);
  // Clear also resets the position read just above. A root whose children are all non-record
  // elements gives an empty table, not placeholders.
  if (!root || root->GetChildren().empty()) {
    Clear();
    return;
  }
  // Taken as they stand: an edited file may hold more than ten, in any order.
  for (const vq::core::SettingsGroupPtrT& element : root->GetChildren()) {
    if (!IsElement(*element, "record")) continue;
    m_Records.push_back(RecordInfo{vq::misc::Utf8ToUnicode(element->GetValue("name")), element->GetInt("score"),
                                   element->GetValue("game_guid")});
  }
}

void CRecordTable::Save() {
  vq::misc::CXmlWriter writer(true);
  {
    // The inner block ends root and its record elements before SavePlayerFile reads the writer.
    vq::misc::CXmlElement root(writer, "Records");
    root.AttrInt("last_record_num", m_LastRecordPos);
    for (const RecordInfo& record : m_Records) {
      vq::misc::CXmlElement element(root, "record");
      element.AttrW("name", record.Name.c_str());
      element.AttrInt("score", record.Score);
      AttrEscaped(element, "game_guid", record.GameGuid);
    }
  }
  SavePlayerFile(writer, vq::misc::AppendPath(m_SavesFolder, kFileName));
}

CRecordTable& g_RecordTable::Instance() {
  // The local static is initialised once, on the first call. Since the table is never deleted, it
  // stays usable while other objects are destroyed at exit.
  static CRecordTable* table = new CRecordTable();  // never destroyed
  return *table;
}

}  // namespace k47

/*
 * Loads and saves the quest's levels. Load reads every "level" element of the quest file into a
 * new level, and Save writes them back under a "Quest" root. Levels are inserted by the ListInsert
 * rule and are found by id.
 */
#include "quest/Quest.h"

#include <algorithm>

#include "quest/ListInsert.h"
#include "vq/core/Settings.h"
#include "vq/misc/Unicode.h"
#include "vq/misc/XmlWriter.h"

namespace qe {

void CQuest::Load() {
  // The list is cleared first, so a failed read leaves an empty quest instead of stale levels.
  m_Levels.clear();
  vq::core::CSettingsGroup document;
  // An unreadable file has been logged by the reader; the quest stays empty.
  if (!vq::core::CSettings::LoadXml(document, QuestFile, QuestRootNames)) return;
  for (const vq::core::CSettingsGroup* element = document.GetChildRef("level", true); element;
       element = element->GetNextSiblingRef()) {
    LevelPtrT level(new CLevel());
    level->Load(element, false);
    m_Levels.push_back(level);
  }
}

void CQuest::Save(const std::string& _path) {
  vq::misc::CXmlWriter writer(true);
  {
    vq::misc::CXmlElement root(writer, "Quest");
    for (const LevelPtrT& level : m_Levels) level->Save(root, false);
  }
  // The path is converted from ANSI to the wide form the writer takes.
  writer.SaveToFile(vq::misc::AnsiToUnicode(_path).c_str());
}

CLevel* CQuest::GetLevelById(const std::string& _id) const {
  for (const LevelPtrT& level : m_Levels)
    if (level->GetId() == _id) return level.get();
  return nullptr;
}

void CQuest::InsertLevel(const LevelPtrT& _level, CLevel* _after) {
  if (!_level) return;
  InsertAfter(m_Levels, _level, _after);
}

void CQuest::RemoveLevel(CLevel* _level) {
  m_Levels.remove_if([_level](const LevelPtrT& _l) { return _l.get() == _level; });
}

void CQuest::ReplaceEntry(const LevelsT&, LevelsT::const_iterator _at, const LevelPtrT& _incoming) {
  // Unlike a level's scenes, levels hold no parent link, so nothing further is set.
  m_Levels.Exchange(_at, _incoming);
}

void CQuest::UpdateLinks() {
  for (const LevelPtrT& level : m_Levels) level->UpdateLinks();
}

}  // namespace qe

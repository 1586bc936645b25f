// The quest: the editable form of the game's whole scene tree, its levels in file order,
// read from and written to the quest file.
#pragma once
#include <list>
#include <string>

#include "quest/Level.h"
#include "quest/TreeNode.h"
#include "vq/misc/GenericIterator.h"
#include "vq/misc/ListOwner.h"
#include "vq/misc/TrackedList.h"

namespace qe {

class CQuest : public CTreeNode, public vq::misc::CListOwner<vq::misc::CTrackedList<LevelPtrT>> {
 public:
  using LevelsT = vq::misc::CTrackedList<LevelPtrT>;
  static constexpr const char* QuestFile = "properties/quest.xml";
  static constexpr const char* QuestRootNames[] = {"Quest", nullptr};

  CQuest() = default;
  // Shares the levels.
  CQuest(const CQuest& _other) : CTreeNode(_other), m_Levels(_other.m_Levels) {}
  CQuest& operator=(const CQuest&) = delete;

  // The levels of the quest file, replacing those held: the first "level" element found
  // depth first, and every later sibling of it whatever its name.
  void Load();
  // The quest file at _path, under a root "Quest".
  void Save(const std::string& _path);

  CLevel* GetLevelById(const std::string& _id) const;
  // Right after _after; at the front when _after is null or not a level of the quest.
  virtual void InsertLevel(const LevelPtrT& _level, CLevel* _after);
  // Every occurrence.
  virtual void RemoveLevel(CLevel* _level);
  // A script's write through an entry of the levels: the level takes the place, as InsertLevel
  // leaves it.
  void ReplaceEntry(const LevelsT& _list, LevelsT::const_iterator _at, const LevelPtrT& _incoming) override;
  unsigned int EnumLevels() const { return static_cast<unsigned int>(m_Levels.size()); }
  vq::misc::CGenericIterator<LevelsT> GetLevels() { return vq::misc::CGenericIterator<LevelsT>(&m_Levels, this); }
  vq::misc::CConstGenericIterator<LevelsT> GetLevels() const {
    return vq::misc::CConstGenericIterator<LevelsT>(&m_Levels);
  }
  void UpdateLinks();

 private:
  LevelsT m_Levels;
};

}  // namespace qe

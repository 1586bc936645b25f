// Achievements a player can earn: their definitions from "properties/achievements.xml",
// and per profile the progress towards each, the order of completion and the score earned,
// kept in "<guid>.ach" of the saves folder. Scripts reach it through "k47.g_Achievements".
#pragma once
#include <map>
#include <string>

namespace k47 {

class CAchievements;

struct AchievementSettings {
  int MaxProgress = 1;
  int ShowProgressStep = 0;
  int Score = 0;
  std::u16string Image;
  std::u16string Title;        // string references already replaced
  std::u16string Description;  // the same
};

struct AchievementProgress {
  int Progress = 0;    // 0 .. MaxProgress
  int Completion = 0;  // 0 while not complete, else the 1-based order of completion
};

class CProfileAchievements {
 public:
  using ProgressT = std::map<std::string, AchievementProgress>;

  // One entry at 0 for every achievement the component defines.
  explicit CProfileAchievements(const CAchievements& _achievements);

  // The achievement's completion number afterwards (0 while incomplete, and for an id
  // without a definition, which is logged). Progress stays within 0 .. its maximum.
  int AddProgress(const std::string& _id, int _amount);
  void Load(const std::u16string& _path);
  void Save(const std::u16string& _path) const;

  const ProgressT& GetProgress() const { return m_AchievementsProgress; }
  int GetScore() const { return m_Score; }

 private:
  const CAchievements& m_Achievements;
  ProgressT m_AchievementsProgress;
  int m_Score = 0;
};

class CAchievements {
 public:
  static constexpr const char* kSettingsFile = "properties/achievements.xml";

  void LoadSettings();
  // An id without a definition is logged and gets the initial values of a definition.
  const AchievementSettings& GetSettings(const std::string& _id) const;
  const std::map<std::string, AchievementSettings>& GetAllSettings() const { return m_AchievementsSettings; }
  // Found, or made and read from "<guid>.ach" of the profile manager's saves folder.
  CProfileAchievements& GetProfileAchievements(const std::string& _guid);
  // Every profile's file, in ascending guid order.
  void Save();

 private:
  std::map<std::u16string, CProfileAchievements> m_ProfilesAchievements;
  std::map<std::string, AchievementSettings> m_AchievementsSettings;
};

// The one instance, created on first use and never destroyed, like the game's other ones.
class g_Achievements {
 public:
  static CAchievements& Instance();
};

}  // namespace k47

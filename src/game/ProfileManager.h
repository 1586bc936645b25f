// The players of one installation: the profiles in creation order, the current one and the
// saves folder, kept in "saves.xml". Choosing a player switches the game options to theirs.
#pragma once
#include <list>
#include <memory>
#include <string>

#include "game/Profile.h"
#include "vq/misc/Types.h"

namespace vq::core {
class CSettingsGroup;
}

namespace k47 {

class CGameOptions;

class CProfileManager {
 public:
  // The options that follow the current profile (the game's one instance outside tests).
  explicit CProfileManager(CGameOptions& _options);
  ~CProfileManager();
  CProfileManager(const CProfileManager&) = delete;
  CProfileManager& operator=(const CProfileManager&) = delete;

  bool SetSavesFolder(const std::u16string& _folder);
  // Adds the profiles of "saves.xml" and selects the one that was current.
  void Load();
  void Save() const;

  // Names need be neither unique nor non-empty. The profile stays where it is until deleted,
  // so the pointer stays valid that long; a holder of a count keeps it beyond.
  CProfile* CreateProfile(const std::u16string& _name, bool _makeCurrent);
  void DeleteProfile(const std::u16string& _name);
  void Rename(const std::u16string& _oldName, const std::u16string& _newName);
  vq::u32 EnumProfiles() const { return static_cast<vq::u32>(m_Profiles.size()); }
  const CProfile* GetProfile(vq::u32 _index) const;
  const CProfile* GetProfile(const std::u16string& _name) const;
  CProfile* GetCurrentProfile() { return m_CurrentProfile; }
  void SetCurrentProfile(const std::u16string& _name);
  void SetCurrentProfile(vq::u32 _index);
  const std::u16string& GetSavesFolder() const { return m_SavesFolder; }
  // Through the engine's fixed case tables, never the running locale.
  bool CompareWithoutCase(const std::u16string& _a, const std::u16string& _b);

 private:
  std::list<ProfilePtrT>::iterator Find(const std::u16string& _name);
  void MakeCurrent(CProfile& _profile);

  CGameOptions& m_Options;
  std::unique_ptr<vq::core::CSettingsGroup> m_Settings;  // the last "saves.xml" read
  std::list<ProfilePtrT> m_Profiles;
  CProfile* m_CurrentProfile = nullptr;
  std::u16string m_SavesFolder;
};

// The one instance, created on first use and never destroyed.
class g_ProfileManager {
 public:
  static CProfileManager& Instance();
};

}  // namespace k47

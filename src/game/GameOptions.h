// The player's options: the screen mode, common to all players, and per profile the sound,
// music and voice volumes, the brightness and the difficulty, kept in "options.xml" of the
// saves folder and applied to the application's screen mode and the audio groups.
#pragma once
#include <map>
#include <memory>
#include <string>

#include "vq/misc/Types.h"

namespace vq::core {
class CSettingsGroup;
}

namespace k47 {

enum DificultyLevel { DificultyLevelNoirmal = 0, DificultyLevelHard = 1 };

struct ScreenModeInfo {
  vq::u32 Width = 1024;
  vq::u32 Height = 768;
  bool Bpp32 = false;
  bool FullScreen = false;
};

// A new entry starts from the "default_options" of the game's constants.
struct ProfileOptions {
  ProfileOptions();

  int DificultyLevel = 0;
  std::string Guid;
  float SoundVolume = 0.0f;
  float MusicVolume = 0.0f;
  float VoiceVolume = 0.0f;
  float Brightness = 0.0f;
};

class CGameOptions {
 public:
  CGameOptions();
  ~CGameOptions();
  CGameOptions(const CGameOptions&) = delete;
  CGameOptions& operator=(const CGameOptions&) = delete;

  bool SetSavesFolder(const std::u16string& _folder);
  void Load();
  void Save();
  void SetCurrentProfile(const std::string& _guid);
  void UpdateLocalSettings();
  void RestoreOptions();
  void RestoreResolution();
  bool ApplyOptionsChanges();
  void ApplyMusicChanges();

  ScreenModeInfo GetScreenMode() const { return m_ScreenMode; }
  bool SetScreenMode(const ScreenModeInfo& _mode);
  bool GetFullScreenMode() const { return m_ScreenMode.FullScreen; }
  void SetFullScreenMode(bool _fullScreen) { m_ScreenMode.FullScreen = _fullScreen; }
  int GetDificultyLevel() const { return m_Options.DificultyLevel; }
  void SetDificultyLevel(int _level) { m_Options.DificultyLevel = _level; }
  float GetSoundVolume() const { return m_Options.SoundVolume; }
  void SetSoundVolume(float _volume) { m_Options.SoundVolume = _volume; }
  float GetMusicVolume() const { return m_Options.MusicVolume; }
  void SetMusicVolume(float _volume) { m_Options.MusicVolume = _volume; }
  float GetVoiceVolume() const { return m_Options.VoiceVolume; }
  void SetVoiceVolume(float _volume) { m_Options.VoiceVolume = _volume; }
  float GetBrightness() const { return m_Options.Brightness; }
  void SetBrightness(float _brightness) { m_Options.Brightness = _brightness; }

  // The entries known to the file and to the profiles chosen since, by guid.
  const std::map<std::string, ProfileOptions>& GetProfilesOptions() const { return m_ProfilesOptions; }

 private:
  std::u16string FilePath() const;

  std::map<std::string, ProfileOptions> m_ProfilesOptions;
  std::unique_ptr<vq::core::CSettingsGroup> m_Settings;
  ProfileOptions m_Options;
  ScreenModeInfo m_ScreenMode;
  ProfileOptions m_SavedOptions;
  ScreenModeInfo m_SavedScreenMode;
  std::u16string m_SavesFolder;
};

// The one instance, created on first use and never destroyed.
class g_GameOptions {
 public:
  static CGameOptions& Instance();
};

}  // namespace k47

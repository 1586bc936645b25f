/*
 * Keeps the player options in "options.xml" in the saves folder. The file holds one full-screen
 * flag shared by all profiles, plus per-profile volumes, brightness and difficulty keyed by guid,
 * each starting from the game constants' "default_options". SetSavesFolder must be called before
 * Load or Save, since both take the file's path from it. SetCurrentProfile copies a profile's
 * entry into the current options; scripts change those, and UpdateLocalSettings writes them back
 * into the map. Save writes only the map and then makes the current state the one the restore
 * methods return to.
 */
#include "game/GameOptions.h"

#include "game/PlayerFiles.h"
#include "vq/core/Application.h"
#include "vq/core/AudioManager.h"
#include "vq/core/Settings.h"
#include "vq/diag/Log.h"
#include "vq/graphics/Renderer.h"
#include "vq/misc/Path.h"
#include "vq/misc/XmlWriter.h"

namespace k47 {
namespace {

constexpr const char16_t* kFileName = u"options.xml";
constexpr const char* kFullScreen = "full_screen";
constexpr const char* kSoundVolume = "sound_volume";
constexpr const char* kMusicVolume = "music_volume";
constexpr const char* kVoiceVolume = "voice_volume";
constexpr const char* kBrightness = "brightness";
constexpr const char* kDificultyLevel = "dificulty_level";

// The element "option" whose "id" names the option; the empty group when there is none.
const vq::core::CSettingsGroup& Option(const vq::core::CSettingsGroup& _parent, const char* _id) {
  return _parent.GetChildByAttribute("option", "id", _id);
}

const vq::core::CSettingsGroup& DefaultOptions() { return GetGameConstants().GetChild("default_options"); }

// Only values present in the file overwrite the entry, so an option missing from the file keeps
// its default.
void ReadProfileOptions(const vq::core::CSettingsGroup& _element, ProfileOptions& _options) {
  ReadPresentFloat(Option(_element, kBrightness), "value", _options.Brightness);
  ReadPresentFloat(Option(_element, kSoundVolume), "value", _options.SoundVolume);
  ReadPresentFloat(Option(_element, kMusicVolume), "value", _options.MusicVolume);
  ReadPresentFloat(Option(_element, kVoiceVolume), "value", _options.VoiceVolume);
  ReadPresentInt(Option(_element, kDificultyLevel), "value", _options.DificultyLevel);
}

void WriteOption(vq::misc::CXmlElement& _parent, const char* _id, float _value) {
  vq::misc::CXmlElement option(_parent, "option");
  option.Attr("id", _id);
  option.AttrFloat("value", _value);
}

}  // namespace

ProfileOptions::ProfileOptions() {
  const vq::core::CSettingsGroup& defaults = DefaultOptions();
  DificultyLevel = Option(defaults, kDificultyLevel).GetInt("value");
  SoundVolume = Option(defaults, kSoundVolume).GetFloat("value");
  MusicVolume = Option(defaults, kMusicVolume).GetFloat("value");
  VoiceVolume = Option(defaults, kVoiceVolume).GetFloat("value");
  Brightness = Option(defaults, kBrightness).GetFloat("value");
}

CGameOptions::CGameOptions() : m_Settings(new vq::core::CSettingsGroup()) {
  m_ScreenMode.FullScreen = Option(DefaultOptions(), kFullScreen).GetBool("value");
  // The saved screen mode starts as the default one, so a restore before any Load or Save returns
  // to it.
  m_SavedScreenMode = m_ScreenMode;
}

CGameOptions::~CGameOptions() = default;

std::u16string CGameOptions::FilePath() const { return vq::misc::AppendPath(m_SavesFolder, kFileName); }

bool CGameOptions::SetSavesFolder(const std::u16string& _folder) {
  m_SavesFolder = _folder;
  return PrepareSavesFolder(_folder);
}

void CGameOptions::Load() {
  // A fresh group and an emptied map, so nothing from an earlier Load remains.
  m_Settings.reset(new vq::core::CSettingsGroup());
  LoadPlayerFile(FilePath(), *m_Settings);
  const vq::core::CSettingsGroup& options = m_Settings->GetChild("Options");
  m_ProfilesOptions.clear();
  for (const vq::core::SettingsGroupPtrT& element : options.GetChild("Profiles_Options").GetChildren()) {
    if (!IsElement(*element, "profile_options")) continue;
    const std::string guid = element->GetValue("guid");
    // Two elements with the same guid fill a single entry, and the later one's values overwrite
    // the earlier one's.
    auto entry = m_ProfilesOptions.find(guid);
    if (entry == m_ProfilesOptions.end()) {
      entry = m_ProfilesOptions.emplace(guid, ProfileOptions()).first;
      entry->second.Guid = guid;
    }
    ReadProfileOptions(*element, entry->second);
  }
  if (const vq::core::CSettingsGroup* common = options.GetChildRef("Common_Options")) {
    const vq::core::CSettingsGroup& fullScreen = Option(*common, kFullScreen);
    // The full-screen flag changes only when the file gives a value; otherwise the default or the
    // earlier value stays.
    if (fullScreen.IsValue("value")) m_ScreenMode.FullScreen = fullScreen.GetBool("value");
  }
  m_SavedScreenMode = m_ScreenMode;
}

void CGameOptions::Save() {
  vq::misc::CXmlWriter writer(true);
  {
    vq::misc::CXmlElement root(writer, "Options");
    {
      vq::misc::CXmlElement common(root, "Common_Options");
      vq::misc::CXmlElement option(common, "option");
      option.Attr("id", kFullScreen);
      option.AttrBool("value", m_ScreenMode.FullScreen);
    }
    vq::misc::CXmlElement profiles(root, "Profiles_Options");
    // Only the map is written: changes to the current options reach the file only after
    // UpdateLocalSettings has copied them back.
    for (const auto& [guid, options] : m_ProfilesOptions) {
      vq::misc::CXmlElement element(profiles, "profile_options");
      AttrEscaped(element, "guid", guid);
      WriteOption(element, kSoundVolume, options.SoundVolume);
      WriteOption(element, kMusicVolume, options.MusicVolume);
      WriteOption(element, kVoiceVolume, options.VoiceVolume);
      WriteOption(element, kBrightness, options.Brightness);
      vq::misc::CXmlElement level(element, "option");
      level.Attr("id", kDificultyLevel);
      level.AttrInt("value", options.DificultyLevel);
    }
  }
  SavePlayerFile(writer, FilePath());
  // What was just written becomes the state that RestoreOptions and RestoreResolution go back to.
  m_SavedOptions = m_Options;
  m_SavedScreenMode = m_ScreenMode;
}

void CGameOptions::SetCurrentProfile(const std::string& _guid) {
  auto entry = m_ProfilesOptions.find(_guid);
  // A guid with no entry gets one holding the default options, so every chosen profile has an
  // entry to write back to.
  if (entry == m_ProfilesOptions.end()) {
    entry = m_ProfilesOptions.emplace(_guid, ProfileOptions()).first;
    entry->second.Guid = _guid;
  }
  m_Options = entry->second;
  m_SavedOptions = m_Options;
  // Choosing a profile applies the screen mode and the profile's volumes at once.
  ApplyOptionsChanges();
  ApplyMusicChanges();
}

void CGameOptions::UpdateLocalSettings() {
  // When no profile is chosen yet (empty guid), or the guid is missing from the map, the map stays
  // unchanged.
  if (m_Options.Guid.empty()) return;
  const auto entry = m_ProfilesOptions.find(m_Options.Guid);
  if (entry != m_ProfilesOptions.end()) entry->second = m_Options;
}

void CGameOptions::RestoreOptions() {
  m_Options = m_SavedOptions;
  m_ScreenMode = m_SavedScreenMode;
  ApplyOptionsChanges();
}

void CGameOptions::RestoreResolution() {
  // Only the screen mode goes back; the profile's options keep their unsaved changes.
  m_ScreenMode = m_SavedScreenMode;
  ApplyOptionsChanges();
}

bool CGameOptions::SetScreenMode(const ScreenModeInfo& _mode) {
  // Only stored; the screen itself changes at ApplyOptionsChanges.
  m_ScreenMode = _mode;
  return true;
}

bool CGameOptions::ApplyOptionsChanges() {
  vq::core::CApplication* app = vq::core::g_Application;
  if (!app || !app->GetSystemIntegration()) {
    VQ_LOG("app", vq::diag::LogError, "The screen mode cannot change before the application has started");
    return false;
  }
  // Full screen always takes the desktop's size: 0 x 0 asks the application for it.
  const bool changed = m_ScreenMode.FullScreen
                           ? app->ChangeScreenMode(true, m_ScreenMode.Bpp32, 0, 0)
                           : app->ChangeScreenMode(false, m_ScreenMode.Bpp32, m_ScreenMode.Width, m_ScreenMode.Height);
  // The flag is read back from the renderer, so it gives the mode the screen is really in, even
  // when the change did not take.
  m_ScreenMode.FullScreen = app->GetRenderer()->IsFullscreen();
  return changed;
}

void CGameOptions::ApplyMusicChanges() {
  vq::core::CAudioManager* audio = vq::core::CAudioManager::Instance();
  // Each of the three audio groups takes its volume from the current profile's options.
  audio->SetGroupVolume("music", m_Options.MusicVolume);
  audio->SetGroupVolume("sound", m_Options.SoundVolume);
  audio->SetGroupVolume("voice", m_Options.VoiceVolume);
}

CGameOptions& g_GameOptions::Instance() {
  // Made on the first call; a function-local static is initialised only once, even with concurrent
  // callers.
  static CGameOptions* options = new CGameOptions();  // never destroyed, like the game's other singletons
  return *options;
}

}  // namespace k47

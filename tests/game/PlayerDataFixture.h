// A real application on a private working folder and user data folder, with the game's
// constants in its settings tree: what the player-data classes read and write.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/AppTestSupport.h"
#include "support/FailingRename.h"
#include "support/TestSupport.h"
#include "vq/core/Application.h"
#include "vq/core/AudioManager.h"
#include "vq/core/Settings.h"
#include "vq/misc/Utf.h"

namespace k47test {

// "default_options" and "records_window" as properties/constants.xml gives them.
inline const char* const kTestConstants =
    "<?xml version='1.0' encoding='utf-8'?>\n"
    "<Constants>\n"
    "  <default_options>\n"
    "    <option id='full_screen' value='false'/>\n"
    "    <option id='sound_volume' value='70'/>\n"
    "    <option id='music_volume' value='60.5'/>\n"
    "    <option id='voice_volume' value='50'/>\n"
    "    <option id='brightness' value='0.25'/>\n"
    "    <option id='dificulty_level' value='1'/>\n"
    "  </default_options>\n"
    "  <records_window def_player_name='Nobody'/>\n"
    "</Constants>\n";

inline const char* const kPlayerDataGameXml =
    "<?xml version='1.0' encoding='utf-8'?><settings company='Maker' product='Game'/>";

class PlayerDataTest : public ::testing::Test {
 protected:
  PlayerDataTest() : m_Folder(kPlayerDataGameXml), m_Saves(m_App.GetAppDataFolder() + u"/saves") {
    SetConstants(kTestConstants);
  }
  // Choosing a profile applies its volumes, which opens the audio device: it closes here.
  ~PlayerDataTest() override { vq::core::CAudioManager::DestroyInstance(); }

  // Replaces the "Constants" group of the settings tree by the root of _xml.
  void SetConstants(const std::string& _xml) {
    vq::core::CSettingsGroup& settings = m_App.GetSettings();
    while (vq::core::CSettingsGroup* old = settings.GetChildRef("Constants")) settings.RemoveChild(old);
    vq::core::CSettings::ParseXml(settings, _xml.data(), _xml.size());
  }

  const std::u16string& Saves() const { return m_Saves; }
  std::string SavesPath() const { return vq::misc::Utf16ToUtf8(m_Saves); }
  std::string SavedFile(const std::string& _name) const { return ReadFile(SavesPath() + "/" + _name); }
  void WriteSaved(const std::string& _name, const std::string& _content) const {
    WriteFile(SavesPath() + "/" + _name, _content);
  }
  // The damaged forms of a player file that every loader must survive.
  struct DamagedFile {
    const char* name;
    std::string content;
    bool present;
  };
  static std::vector<DamagedFile> DamagedForms(const std::string& _whole, const std::string& _cutBefore) {
    return {{"cut short", _whole.substr(0, _whole.find(_cutBefore)), true},
            {"cut inside the root's end tag", _whole.substr(0, _whole.size() - 4), true},
            {"empty", "", true},
            {"not XML", "\x89PNG\r\n", true},
            {"missing", "", false}};
  }
  void PutSaved(const std::string& _name, const DamagedFile& _form) const {
    std::remove((SavesPath() + "/" + _name).c_str());
    std::remove((SavesPath() + "/" + _name + ".damaged").c_str());
    if (_form.present) WriteSaved(_name, _form.content);
  }
  // A damaged file: the loader's line with the place of the damage and the line saying where
  // the file was moved, no other line on its channel, and the file kept aside whole. A
  // missing file: no line at all (a first start has no player files).
  void ExpectDamagedFileMovedAside(const LogCapture& _log, const std::string& _name, const DamagedFile& _form) const {
    const std::string text = _log.Text();
    const std::string path = SavesPath() + "/" + _name;
    if (!_form.present) {
      EXPECT_EQ(text.find("[core]"), std::string::npos) << _form.name << "\n" << text;
      EXPECT_FALSE(std::filesystem::exists(path + ".damaged")) << _form.name;
      return;
    }
    const std::size_t at = text.find("[core][3]: '" + path + "' is damaged at line ");
    EXPECT_NE(at, std::string::npos) << _form.name << "\n" << text;
    const std::size_t moved = text.find("[core][3]: " + path + " was moved aside as " + path + ".damaged\n");
    EXPECT_NE(moved, std::string::npos) << _form.name << "\n" << text;
    EXPECT_EQ(text.find("[core]", std::max(at, moved) + 1), std::string::npos) << _form.name << ": two lines\n" << text;
    EXPECT_FALSE(std::filesystem::exists(path)) << _form.name;
    EXPECT_EQ(ReadFile(path + ".damaged"), _form.content) << _form.name;
  }

  // The permission bits of a file or folder; 0 when it does not exist.
  static unsigned Mode(const std::string& _path) {
    struct stat info {};
    if (::stat(_path.c_str(), &info) != 0) return 0;
    return info.st_mode & 0777;
  }

  CWorkingFolder m_Folder;
  vq::core::CApplication m_App;
  std::u16string m_Saves;
};

}  // namespace k47test

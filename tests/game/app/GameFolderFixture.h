// Whole-game tests: a working folder with what the game reads at start (game.xml, the four
// settings files, the main script), its user data folder and log, and what a child process
// that ran the game reports back on stderr.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/AppTestSupport.h"
#include "support/ChildProcess.h"
#include "support/TestSupport.h"
#include "vq/misc/Utf.h"
#include "vq/misc/imagelib/ImageLib.h"

namespace k47test {

// Generous: the machine may be busy with other tests.
constexpr double kGameSeconds = 60;

// Every script function the game calls notes itself in the log on the channel "script".
inline const char* const kNotingMainScript = R"(
quest = quest or {}
function Note(text) vq.diag.LogA("script", vq.diag.LogInfo, text) end
function Init() Note("Init") end
function Run() Note("Run") vq.core.g_Application.Stop() end
function quest.OnClose() Note("OnClose") return true end
)";

class CGameFolder : public CWorkingFolder {
 public:
  // game.xml names the company and the product; _settings adds attributes to its "settings".
  explicit CGameFolder(const std::string& _settings = "")
      : CWorkingFolder("<?xml version='1.0'?><settings company='Maker' product='Game' " + _settings + "/>") {
    Put("properties/constants.xml",
        "<?xml version='1.0'?><Constants><default_options>"
        "<option id='full_screen' value='false'/><option id='sound_volume' value='80'/>"
        "<option id='music_volume' value='70'/><option id='voice_volume' value='60'/>"
        "</default_options><records_window def_player_name='Player'/></Constants>");
    Put("properties/effects.xml", "<?xml version='1.0'?><Effects/>");
    Put("properties/guitemplates.xml", "<?xml version='1.0'?><GUITemplates/>");
    Put("properties/gui.xml", "<?xml version='1.0'?><GUI><window id='loading'/></GUI>");
    Put("scripts/main.lua", kNotingMainScript);
  }

  // Writes a file of the working folder, making its folders.
  void Put(const std::string& _path, const std::string& _text) const { WriteFile(File(_path), _text); }
  void Remove(const std::string& _path) const { std::filesystem::remove(File(_path)); }
  std::string File(const std::string& _path) const { return Path() + "/" + _path; }

  std::string UserFolder() const { return DataFolder("Maker", "Game"); }
  std::string LogPath() const { return UserFolder() + "/log.vqlog"; }
  std::string Log() const { return ReadFile(LogPath()); }
  std::string SavesFolder() const { return UserFolder() + "/saves"; }
};

// The test font as the game declares its fonts, under the id "counter_font": its glyph
// texture in resources.xml, the font in fonts.xml.
inline void DeclareCounterFont(const CGameFolder& _folder) {
  std::filesystem::create_directories(_folder.File("fonts"));
  std::filesystem::copy_file(DataPath("fonts/sans12.png"), _folder.File("fonts/sans12.png"));
  std::filesystem::copy_file(DataPath("fonts/sans12.xml"), _folder.File("fonts/sans12.xml"));
  _folder.Put("properties/resources.xml",
              "<?xml version='1.0'?><resources><surfaces><surface path='fonts/sans12.png'/></surfaces>"
              "<group id='fonts'><image id='counter_glyphs' path='fonts/sans12.png'/></group></resources>");
  _folder.Put("properties/fonts.xml",
              "<?xml version='1.0'?><fonts><font id='counter_font' image='counter_glyphs' file='fonts/sans12.xml'/>"
              "</fonts>");
}

// A JPEG image of one colour in the working folder, its folders made.
inline void WriteJpeg(const CGameFolder& _folder, const std::string& _path, vq::u32 _width, vq::u32 _height) {
  std::filesystem::create_directories(std::filesystem::path(_folder.File(_path)).parent_path());
  const std::vector<vq::u32> pixels(std::size_t(_width) * _height, 0xFF8040C0u);
  ASSERT_TRUE(vq::misc::imagelib::SaveJPEG(vq::misc::Utf8ToUtf16(_folder.File(_path)).c_str(), pixels.data(), _width,
                                           _height, 90));
}

// Five intro logos: twenty seconds of them before the game loads.
inline void PutLongIntro(const CGameFolder& _folder) {
  for (const char* logo : {"branch/logo1.jpg", "branch/logo2.jpg", "branch/logo3.jpg", "branch/logo4.jpg",
                           "branch/logo5.jpg"})
    WriteJpeg(_folder, logo, 64, 48);
}

// Each part found in the text after the one before it.
inline ::testing::AssertionResult InOrder(const std::string& _text, const std::vector<std::string>& _parts) {
  std::size_t at = 0;
  for (const std::string& part : _parts) {
    const std::size_t found = _text.find(part, at);
    if (found == std::string::npos)
      return ::testing::AssertionFailure() << "\"" << part << "\" missing after what came before it in\n" << _text;
    at = found + part.size();
  }
  return ::testing::AssertionSuccess();
}

inline std::size_t CountOf(const std::string& _text, const std::string& _part) {
  std::size_t count = 0;
  for (std::size_t at = _text.find(_part); at != std::string::npos; at = _text.find(_part, at + _part.size())) ++count;
  return count;
}

// What a child process saw, for the test that started it: "k47-seen <name>=<value>" on stderr.
inline void ReportSeen(const std::string& _name, const std::string& _value) {
  std::fprintf(stderr, "k47-seen %s=%s\n", _name.c_str(), _value.c_str());
}

// The value the child reported under that name last, or "(not reported)".
inline std::string Seen(const std::string& _errors, const std::string& _name) {
  const std::string key = "k47-seen " + _name + "=";
  const std::size_t at = _errors.rfind(key);
  if (at == std::string::npos) return "(not reported)";
  const std::size_t begin = at + key.size();
  return _errors.substr(begin, _errors.find('\n', begin) - begin);
}

}  // namespace k47test

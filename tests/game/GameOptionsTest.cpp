/*
 * Checks the game options on a player-data fixture that supplies the game constants and a saves
 * folder. It covers defaults from the constants, per-profile entries of options.xml keyed by guid,
 * the saved layout and its file mode, committing and undoing changes, damaged files, creating the
 * saves folder, audio group volumes, and screen modes asked of a recording application. A loaded
 * options object needs its saves folder set before Load. SetCurrentProfile picks a profile's
 * values and adds an entry with the defaults for a guid the file lacks, while setters change only
 * the current values until a named step pushes them on.
 */
#include <gtest/gtest.h>

#include "game/GameOptions.h"
#include "game/PlayerDataFixture.h"
#include "vq/core/AudioManager.h"
#include "vq/core/SystemIntegration.h"
#include "vq/graphics/Renderer.h"

using k47::CGameOptions;
using k47::ProfileOptions;
using k47::ScreenModeInfo;

namespace {

class GameOptionsTest : public k47test::PlayerDataTest {
 protected:
  // An options object on the fixture's saves folder, with options.xml loaded.
  void LoadOptions(CGameOptions& _options) {
    // Load reads options.xml from the folder set here, so the folder must come first, and a
    // refused folder stops the test.
    ASSERT_TRUE(_options.SetSavesFolder(Saves()));
    _options.Load();
  }
};

// Two entries for "b2": the later one wins value by value. A per-profile "full_screen" is
// not read, unknown ids are ignored and text that is not a number reads as 0.
const char* const kOptionsWithDuplicates =
    "<?xml version='1.0' encoding='UTF-8'?>\n"
    "<Options>\n"
    " <Profiles_Options>\n"
    "  <profile_options guid='b2'><option id='sound_volume' value='10'/><option id='full_screen' value='false'/>"
    "<option id='dificulty_level' value='0'/></profile_options>\n"
    "  <profile_options guid='a1'><option id='brightness' value='0.75'/><option id='music_volume' value='loud'/>"
    "<option id='volume_of_everything' value='3'/></profile_options>\n"
    "  <profile_options guid='b2'><option id='voice_volume' value='20'/><option id='sound_volume' value='11'/>"
    "</profile_options>\n"
    "  <other guid='zz'/>\n"
    " </Profiles_Options>\n"
    " <Common_Options><option id='full_screen' value='true'/></Common_Options>\n"
    "</Options>\n";

// The guid field doubles as the label printed with a failing check, so values such as "b2 again"
// are labels rather than guids.
struct Expected {
  const char* guid;
  float sound, music, voice, brightness;
  int level;
};

// Reads the current profile's three volumes, brightness and difficulty level through the getters.
void ExpectCurrent(const CGameOptions& _options, const Expected& _e) {
  EXPECT_FLOAT_EQ(_options.GetSoundVolume(), _e.sound) << _e.guid;
  EXPECT_FLOAT_EQ(_options.GetMusicVolume(), _e.music) << _e.guid;
  EXPECT_FLOAT_EQ(_options.GetVoiceVolume(), _e.voice) << _e.guid;
  EXPECT_FLOAT_EQ(_options.GetBrightness(), _e.brightness) << _e.guid;
  EXPECT_EQ(_options.GetDificultyLevel(), _e.level) << _e.guid;
}

}  // namespace

TEST_F(GameOptionsTest, DefaultsComeFromTheGameConstants) {
  struct Case {
    const char* constants;
    bool fullScreen;
    Expected values;
    const char* logged;
  };
  // The test constants give 70, 60.5, 50, 0.25 and level 1, and a file without a Constants root
  // gives all zeros. "abc" reads as 0 and is logged, a missing value reads 0, and "2.5" gives
  // level 0. Only the exact text "true" sets full screen, so "TRUE" leaves it off.
  const Case cases[] = {
      {k47test::kTestConstants, false, {"all given", 70, 60.5f, 50, 0.25f, 1}, nullptr},
      {"<?xml version='1.0'?><Other/>", false, {"no constants", 0, 0, 0, 0, 0}, nullptr},
      {"<?xml version='1.0'?><Constants><default_options><option id='full_screen' value='true'/>"
       "<option id='sound_volume' value='abc'/><option id='music_volume'/><option id='dificulty_level' value='2.5'/>"
       "</default_options></Constants>",
       true,
       {"broken values", 0, 0, 0, 0, 0},
       "[core][2]: Settings value value=\"abc\" is not a number"},
      {"<?xml version='1.0'?><Constants><default_options><option id='full_screen' value='TRUE'/>"
       "</default_options></Constants>",
       false,
       {"only the exact text true", 0, 0, 0, 0, 0},
       nullptr},
  };
  for (const Case& c : cases) {
    // The constants are set before the options and the fresh ProfileOptions are built, because
    // both take their defaults from the constants in force.
    SetConstants(c.constants);
    k47test::LogCapture log;
    CGameOptions options;
    EXPECT_EQ(options.GetFullScreenMode(), c.fullScreen) << c.values.guid;
    // The screen mode is 1024 by 768 without 32-bit colour in every case, whatever the constants
    // hold.
    EXPECT_EQ(options.GetScreenMode().Width, 1024u);
    EXPECT_EQ(options.GetScreenMode().Height, 768u);
    EXPECT_FALSE(options.GetScreenMode().Bpp32);
    const ProfileOptions fresh;
    EXPECT_FLOAT_EQ(fresh.SoundVolume, c.values.sound) << c.values.guid;
    EXPECT_FLOAT_EQ(fresh.MusicVolume, c.values.music) << c.values.guid;
    EXPECT_FLOAT_EQ(fresh.VoiceVolume, c.values.voice) << c.values.guid;
    EXPECT_FLOAT_EQ(fresh.Brightness, c.values.brightness) << c.values.guid;
    EXPECT_EQ(fresh.DificultyLevel, c.values.level) << c.values.guid;
    // A fresh entry has no guid.
    EXPECT_TRUE(fresh.Guid.empty());
    if (c.logged) {
      EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
    }
  }
}

TEST_F(GameOptionsTest, LoadsEntriesByGuidAndALaterEntryOverridesValueByValue) {
  WriteSaved("options.xml", kOptionsWithDuplicates);
  k47test::LogCapture log;
  CGameOptions options;
  LoadOptions(options);
  EXPECT_TRUE(options.GetFullScreenMode()) << "read from Common_Options only";
  // Two entries: the repeated b2 merges into one, and the <other> element is not read as a
  // profile.
  EXPECT_EQ(options.GetProfilesOptions().size(), 2u);
  // b2 takes sound 11 from its later entry but keeps level 0 from its first, because entries merge
  // value by value. a1's "loud" music reads 0, and a guid the file lacks gets the constants'
  // defaults.
  const Expected cases[] = {
      {"b2", 11, 60.5f, 20, 0.25f, 0},
      {"a1", 70, 0, 50, 0.75f, 1},
      {"unknown", 70, 60.5f, 50, 0.25f, 1},
  };
  for (const Expected& e : cases) {
    options.SetCurrentProfile(e.guid);
    ExpectCurrent(options, e);
  }
  EXPECT_TRUE(log.Contains("[core][2]: Settings value value=\"loud\" is not a number"));
  EXPECT_EQ(options.GetProfilesOptions().count("unknown"), 1u) << "choosing a profile the file lacks adds its entry";
}

TEST_F(GameOptionsTest, SaveWritesTheLayoutWithGuidsInByteOrderInAnOwnerOnlyFile) {
  WriteSaved("options.xml", kOptionsWithDuplicates);
  CGameOptions options;
  LoadOptions(options);
  // Choosing "0c" adds an entry with the defaults, and the save writes it. Choosing "b2"
  // afterwards makes b2 current without touching that entry.
  options.SetCurrentProfile("0c");
  options.SetCurrentProfile("b2");
  options.Save();
  // Profiles come out in the byte order of their guids: 0c, a1, b2. Whole values are written
  // without decimals and others with three (60.500, 0.250). The unknown id and b2's own
  // full_screen are dropped.
  EXPECT_EQ(SavedFile("options.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<Options >\n"
            "<Common_Options >\n"
            "<option id=\"full_screen\" value=\"true\" />\n"
            "</Common_Options>\n"
            "<Profiles_Options >\n"
            "<profile_options guid=\"0c\" >\n"
            "<option id=\"sound_volume\" value=\"70\" />\n"
            "<option id=\"music_volume\" value=\"60.500\" />\n"
            "<option id=\"voice_volume\" value=\"50\" />\n"
            "<option id=\"brightness\" value=\"0.250\" />\n"
            "<option id=\"dificulty_level\" value=\"1\" />\n"
            "</profile_options>\n"
            "<profile_options guid=\"a1\" >\n"
            "<option id=\"sound_volume\" value=\"70\" />\n"
            "<option id=\"music_volume\" value=\"0\" />\n"
            "<option id=\"voice_volume\" value=\"50\" />\n"
            "<option id=\"brightness\" value=\"0.750\" />\n"
            "<option id=\"dificulty_level\" value=\"1\" />\n"
            "</profile_options>\n"
            "<profile_options guid=\"b2\" >\n"
            "<option id=\"sound_volume\" value=\"11\" />\n"
            "<option id=\"music_volume\" value=\"60.500\" />\n"
            "<option id=\"voice_volume\" value=\"20\" />\n"
            "<option id=\"brightness\" value=\"0.250\" />\n"
            "<option id=\"dificulty_level\" value=\"0\" />\n"
            "</profile_options>\n"
            "</Profiles_Options>\n"
            "</Options>\n");
  // The saved file is readable and writable by its owner only.
  EXPECT_EQ(Mode(SavesPath() + "/options.xml"), 0600u);

  // Reading the saved file back gives the same b2 values and full screen.
  CGameOptions reread;
  LoadOptions(reread);
  reread.SetCurrentProfile("b2");
  ExpectCurrent(reread, {"b2 again", 11, 60.5f, 20, 0.25f, 0});
  EXPECT_TRUE(reread.GetFullScreenMode());
}

TEST_F(GameOptionsTest, ChangesReachTheFileOnlyAfterUpdateLocalSettingsAndCanBeUndone) {
  CGameOptions options;
  LoadOptions(options);
  options.SetCurrentProfile("a1");
  options.SetSoundVolume(5);
  options.Save();
  // SetSoundVolume changes only the current values, so Save still writes the default 70.
  EXPECT_NE(SavedFile("options.xml").find("<option id=\"sound_volume\" value=\"70\" />"), std::string::npos);

  // UpdateLocalSettings commits the current values, and the next Save writes them.
  options.UpdateLocalSettings();
  options.Save();
  EXPECT_NE(SavedFile("options.xml").find("<option id=\"sound_volume\" value=\"5\" />"), std::string::npos);

  options.SetSoundVolume(33);
  options.SetBrightness(0.9f);
  // RestoreOptions drops both uncommitted changes, which brings back the committed 5 and the
  // default 0.25.
  options.RestoreOptions();
  EXPECT_FLOAT_EQ(options.GetSoundVolume(), 5) << "back to the options as last saved";
  EXPECT_FLOAT_EQ(options.GetBrightness(), 0.25f);
}

TEST_F(GameOptionsTest, DamagedFilesGiveTheDefaultsAndAreMovedAside) {
  // Each damaged form of the sample must load as if no file existed: no entries, full screen off
  // and the defaults for b2. The file is moved aside with the log that the helper checks.
  for (const DamagedFile& form : DamagedForms(kOptionsWithDuplicates, "<profile_options guid='a1'")) {
    PutSaved("options.xml", form);
    k47test::LogCapture log;
    CGameOptions options;
    LoadOptions(options);
    EXPECT_TRUE(options.GetProfilesOptions().empty()) << form.name;
    EXPECT_FALSE(options.GetFullScreenMode()) << form.name;
    options.SetCurrentProfile("b2");
    ExpectCurrent(options, {form.name, 70, 60.5f, 50, 0.25f, 1});
    ExpectDamagedFileMovedAside(log, "options.xml", form);
  }
}

TEST_F(GameOptionsTest, SavesFolderIsCreatedPrivateAndAFailureIsLogged) {
  CGameOptions options;
  const std::string nested = SavesPath() + "/deep/er";
  // Missing parent folders are created too, and the new folder is private to its owner (0700).
  EXPECT_TRUE(options.SetSavesFolder(vq::misc::Utf8ToUtf16(nested)));
  EXPECT_EQ(Mode(nested), 0700u);

  k47test::WriteFile(SavesPath() + "/plain", "a file");
  k47test::LogCapture log;
  // A folder under a plain file cannot be made, so SetSavesFolder returns false and logs the path.
  EXPECT_FALSE(options.SetSavesFolder(vq::misc::Utf8ToUtf16(SavesPath() + "/plain/saves")));
  EXPECT_TRUE(log.Contains("[app][3]: Cannot create the saves folder (\"" + SavesPath() + "/plain/saves\")"));
}

TEST_F(GameOptionsTest, VolumesGoToTheAudioGroups) {
  CGameOptions options;
  LoadOptions(options);
  vq::core::CAudioManager* audio = vq::core::CAudioManager::Instance();
  // Choosing a profile applies its volumes, here the defaults, to the audio groups at once.
  options.SetCurrentProfile("new");
  EXPECT_FLOAT_EQ(audio->GetGroupVolume("sound"), 70);
  EXPECT_FLOAT_EQ(audio->GetGroupVolume("music"), 60.5f);
  EXPECT_FLOAT_EQ(audio->GetGroupVolume("voice"), 50);
  options.SetMusicVolume(12);
  options.SetSoundVolume(34);
  options.SetVoiceVolume(56);
  EXPECT_FLOAT_EQ(audio->GetGroupVolume("music"), 60.5f) << "not applied until asked";
  // ApplyMusicChanges pushes all three volumes, not only music.
  options.ApplyMusicChanges();
  EXPECT_FLOAT_EQ(audio->GetGroupVolume("music"), 12);
  EXPECT_FLOAT_EQ(audio->GetGroupVolume("sound"), 34);
  EXPECT_FLOAT_EQ(audio->GetGroupVolume("voice"), 56);
}

namespace {

// Records what the application was asked for, and can refuse it.
class CModeRecordingApp : public vq::core::CApplication {
 public:
  // Each request is recorded before the answer, so a refused change is still seen. The second flag
  // is not recorded.
  bool CanChangeScreenMode(bool _fullscreen, bool, unsigned _width, unsigned _height) override {
    asked.push_back({_fullscreen, _width, _height});
    return allow;
  }
  struct Request {
    bool fullscreen;
    unsigned width, height;
  };
  std::vector<Request> asked;
  bool allow = true;
};

}  // namespace

TEST(GameOptionsScreen, AppliesTheModeOnTheApplicationFrame) {
  k47test::CWorkingFolder folder(k47test::kPlayerDataGameXml);
  CModeRecordingApp app;
  vq::core::CStandaloneApplicationWindows* adapter = k47test::StartWindowed(app);
  ASSERT_NE(adapter, nullptr);
  unsigned desktopWidth = 0, desktopHeight = 0;
  // The desktop size is the size that a full-screen request must carry.
  adapter->GetScreenSize(desktopWidth, desktopHeight);
  ASSERT_GT(desktopWidth, 0u);
  CGameOptions options;

  ScreenModeInfo windowed;
  windowed.Width = 800;
  windowed.Height = 600;
  // SetScreenMode only stores the mode. The single request comes from ApplyOptionsChanges, and the
  // renderer ends at 800 by 600.
  EXPECT_TRUE(options.SetScreenMode(windowed));
  app.asked.clear();
  EXPECT_TRUE(options.ApplyOptionsChanges());
  ASSERT_EQ(app.asked.size(), 1u);
  EXPECT_FALSE(app.asked[0].fullscreen);
  EXPECT_EQ(app.GetRenderer()->GetWidth(), 800u);
  EXPECT_EQ(app.GetRenderer()->GetHeight(), 600u);
  EXPECT_FALSE(options.GetFullScreenMode());

  // Full screen takes the desktop's size, whatever width and height the options hold.
  options.SetFullScreenMode(true);
  app.asked.clear();
  EXPECT_TRUE(options.ApplyOptionsChanges());
  ASSERT_EQ(app.asked.size(), 1u);
  EXPECT_TRUE(app.asked[0].fullscreen);
  EXPECT_EQ(app.asked[0].width, desktopWidth);
  EXPECT_EQ(app.asked[0].height, desktopHeight);
  EXPECT_TRUE(app.GetRenderer()->IsFullscreen());
  EXPECT_TRUE(options.GetFullScreenMode());

  // A refused change leaves the renderer as it was, and the options say what it is.
  app.allow = false;
  options.SetFullScreenMode(false);
  // The request is refused, so full screen stays on and GetFullScreenMode reports that rather than
  // the false just set.
  EXPECT_FALSE(options.ApplyOptionsChanges());
  EXPECT_TRUE(options.GetFullScreenMode()) << "reports the mode achieved";

  // Found by the script fuzzer: a window far larger than the screen overflowed int on its way to
  // the work area's size (a report of the undefined behaviour sanitizer).
  app.allow = true;
  // 4294967295 is the largest unsigned value, yet the request that reaches the application must
  // still fit the desktop.
  windowed.Width = 4294967295u;
  windowed.Height = 4294967295u;
  options.SetFullScreenMode(false);
  EXPECT_TRUE(options.SetScreenMode(windowed));
  app.asked.clear();
  options.ApplyOptionsChanges();
  ASSERT_EQ(app.asked.size(), 1u);
  EXPECT_LE(app.asked[0].width, desktopWidth);
  EXPECT_LE(app.asked[0].height, desktopHeight);

  // RestoreResolution returns to the mode loaded at construction: windowed and 1024 wide.
  options.RestoreResolution();
  EXPECT_FALSE(app.GetRenderer()->IsFullscreen()) << "back to the mode as last loaded";
  EXPECT_EQ(app.GetRenderer()->GetWidth(), 1024u);
  // The application shuts down before its adapter is deleted, and the audio singleton is destroyed
  // last so the next test builds its own.
  app.DoShutdown();
  delete adapter;
  vq::core::CAudioManager::DestroyInstance();
}

// Found by the script fuzzer: a virtual display takes any full-screen mode a script asks for
// and then reports it as the work area; one near int's lowest value overflowed the window's
// fit to it (a report of the undefined behaviour sanitizer).
TEST(GameOptionsScreen, AWindowFitsAWorkAreaOfAnySizeTheDisplayReports) {
  k47test::CWorkingFolder folder(k47test::kPlayerDataGameXml);
  CModeRecordingApp app;
  vq::core::CStandaloneApplicationWindows* adapter = k47test::StartWindowed(app);
  ASSERT_NE(adapter, nullptr);
  // Full screen at a width of 2147483648, which is 2^31 and one past int's largest value. A
  // display that takes it reports a negative work-area width.
  app.ChangeScreenMode(true, true, 2147483648u, 10017);
  vq::misc::Rect<int> work;
  adapter->GetWorkArea(work);
  // A non-negative width means the driver refused the mode, leaving nothing to fit, so the test is
  // skipped.
  if (work.Width >= 0) GTEST_SKIP() << "this video driver refused the mode; the work area is " << work.Width;

  app.asked.clear();
  // The window asked for next must lie between 1 and 2^20 in each axis, whatever the work area
  // reports.
  EXPECT_TRUE(app.ChangeScreenMode(false, true, 800, 600));
  ASSERT_EQ(app.asked.size(), 1u);
  EXPECT_GE(app.asked[0].width, 1u);
  EXPECT_LE(app.asked[0].width, 1u << 20);
  EXPECT_GE(app.asked[0].height, 1u);
  EXPECT_LE(app.asked[0].height, 1u << 20);
  app.DoShutdown();
  delete adapter;
  vq::core::CAudioManager::DestroyInstance();
}

/*
 * Tests the achievement store: definitions read from the settings XML with string-table references
 * filled in, progress and completion numbering per profile, saving to "<guid>.ach" files in the
 * saves folder, and script access to the process-wide instance. The fixture points the profile
 * manager at the test's saves folder, writes and loads a string table, then writes the default
 * definitions. Each test then builds a CAchievements and calls LoadSettings, because a profile
 * only gets entries for definitions already loaded. Listing flattens a profile into one string so
 * a whole state is checked in one comparison, and recorders capture assertions and log lines.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "game/Achievements.h"
#include "game/GameLuaBind.h"
#include "game/ProfileManager.h"
#include "game/PlayerDataFixture.h"
#include "vq/lua/BindVQ.h"
#include "vq/lua/LuaTestFixture.h"
#include "vq/misc/StringTable.h"

using k47::AchievementSettings;
using k47::CAchievements;
using k47::CProfileAchievements;

namespace {

// Scores 1, 2 and 4 for a, b and c make every sum show which of them completed; "five" needs five
// steps and takes its title and part of its description from string ids 1 and 2; "zero" has a
// maximum of 0.
const char* const kDefinitions =
    "<?xml version='1.0' encoding='UTF-8'?>\n"
    "<Achievements>\n"
    " <ach id='five' score='10' image='img/five.png' title='$1' description='Reach $2 points' max_progress='5'"
    " show_progress_step='1'/>\n"
    " <ach id='a' score='1' image='' title='A' description='' max_progress='1'/>\n"
    " <ach id='b' score='2' image='' title='B' description='' max_progress='1'/>\n"
    " <ach id='c' score='4' image='' title='C' description='' max_progress='1'/>\n"
    " <ach id='zero' score='7' image='' title='Z' description='' max_progress='0'/>\n"
    "</Achievements>\n";

class AchievementsTest : public k47test::PlayerDataTest {
 protected:
  AchievementsTest() {
    k47::g_ProfileManager::Instance().SetSavesFolder(Saves());
    // The string table is written and loaded before the definitions, since "$1" and "$2" are
    // replaced when LoadSettings runs: "$1" becomes "Five alive" and "Reach $2 points" becomes
    // "Reach five points".
    k47test::WriteFile("properties/strings.xml",
                       "<?xml version='1.0' encoding='UTF-8'?>\n<strings><s id='1'>Five alive</s><s id='2'>five</s></strings>");
    vq::misc::g_StringTable::Instance().Load();
    Define(kDefinitions);
  }
  static void Define(const std::string& _xml) { k47test::WriteFile(CAchievements::kSettingsFile, _xml); }

  // "id=progress/completion" for every entry, then the score.
  static std::string Listing(const CProfileAchievements& _profile) {
    std::string text;
    // Entries come out in id order (a, b, c, five, zero), as every expected listing shows, so the
    // text is stable between runs.
    for (const auto& [id, p] : _profile.GetProgress()) {
      text += id + "=" + std::to_string(p.Progress) + "/" + std::to_string(p.Completion) + " ";
    }
    return text + "score " + std::to_string(_profile.GetScore());
  }

  // The state of a profile with no file: every defined id at progress 0 with no completion number,
  // and score 0.
  static constexpr const char* kFresh = "a=0/0 b=0/0 c=0/0 five=0/0 zero=0/0 score 0";
};

}  // namespace

TEST_F(AchievementsTest, DefinitionsLoadWithTheirStringReferencesReplaced) {
  CAchievements achievements;
  achievements.LoadSettings();
  ASSERT_EQ(achievements.GetAllSettings().size(), 5u);
  const AchievementSettings& five = achievements.GetSettings("five");
  EXPECT_EQ(five.MaxProgress, 5);
  EXPECT_EQ(five.ShowProgressStep, 1);
  EXPECT_EQ(five.Score, 10);
  EXPECT_EQ(five.Image, u"img/five.png");
  EXPECT_EQ(five.Title, u"Five alive");
  EXPECT_EQ(five.Description, u"Reach five points");
  // A missing show_progress_step reads as 0, and max_progress='0' is kept as 0 rather than
  // replaced.
  EXPECT_EQ(achievements.GetSettings("a").ShowProgressStep, 0);
  EXPECT_EQ(achievements.GetSettings("zero").MaxProgress, 0);
}

TEST_F(AchievementsTest, BrokenDefinitionsAreReportedAndLeftOut) {
  struct Case {
    const char* name;
    std::string xml;
    std::vector<std::string> assertions;
    const char* ids;
  };
  // Each case gives the assertion expressions expected while loading and the concatenated ids that
  // survive; "" means no definition was kept.
  const std::vector<Case> cases = {
      {"a duplicate id keeps the first",
       "<?xml version='1.0'?><Achievements><ach id='a' score='1' image='' title='first' description=''/>"
       "<ach id='a' score='2' image='' title='second' description=''/></Achievements>",
       {"is_inserted.second"},
       "a"},
      {"missing attributes and another element",
       "<?xml version='1.0'?><Achievements><ach id='a' score='1' title='' description=''/><other/>"
       "<ach id='b' score='1' image='' title='' description=''/></Achievements>",
       {"ach.IsValue(\"image\")", "ach.GetId() == \"ach\""},
       "b"},
      {"another root", "<?xml version='1.0'?><Achievement/>", {"root.GetId() == \"Achievements\""}, ""},
      {"not XML", "ach a b c", {"success"}, ""},
  };
  for (const Case& c : cases) {
    Define(c.xml);
    // A new recorder for each case, so the count below covers only that case's load.
    k47test::AssertionRecorder asserts;
    CAchievements achievements;
    achievements.LoadSettings();
    std::string ids;
    for (const auto& definition : achievements.GetAllSettings()) ids += definition.first;
    EXPECT_EQ(ids, c.ids) << c.name;
    // Comparing the count as well as each text ensures no other assertion fired.
    EXPECT_EQ(asserts.Count(), c.assertions.size()) << c.name;
    for (const std::string& a : c.assertions) EXPECT_TRUE(asserts.Saw(a)) << c.name << ": " << a;
    // find() == 0 selects the case whose name starts with "duplicate"; the first definition of "a"
    // must win.
    if (std::string(c.name).find("duplicate") == 0) {
      EXPECT_EQ(achievements.GetSettings("a").Title, u"first");
    }
  }

  // A negative max_progress is clamped to 0 and logged at level 2.
  Define("<?xml version='1.0'?><Achievements><ach id='n' score='1' image='' title='' description='' max_progress='-2'/>"
         "</Achievements>");
  k47test::LogCapture log;
  CAchievements achievements;
  achievements.LoadSettings();
  EXPECT_EQ(achievements.GetSettings("n").MaxProgress, 0) << "a negative maximum counts as reached from the start";
  EXPECT_TRUE(log.Contains("[achievements][2]: Achievement \"n\" has a negative max_progress; 0 is used"));
  // With a maximum of 0, adding 5 gives no completion number, so 0 is returned, just as for
  // "zero".
  EXPECT_EQ(achievements.GetProfileAchievements("1a").AddProgress("n", 5), 0);
}

TEST_F(AchievementsTest, ProgressCompletesAtTheMaximumAndCompletionsAreNumberedInOrder) {
  CAchievements achievements;
  achievements.LoadSettings();
  CProfileAchievements& player = achievements.GetProfileAchievements("1a");
  EXPECT_EQ(Listing(player), kFresh);
  struct Step {
    const char* id;
    int amount;
    int completion;
    const char* listing;
  };
  // Worked trace: five+3 gives 3/0; +4 caps at 5, takes completion 1 and adds 10; +9 changes
  // nothing but still returns 1. c takes number 2 (score 14), a number 3 (15). "zero" never
  // completes, -5 leaves b at 0, and INT_MAX caps b at 1 without overflowing, giving number 4 and
  // score 17.
  const Step steps[] = {
      {"five", 3, 0, "a=0/0 b=0/0 c=0/0 five=3/0 zero=0/0 score 0"},
      {"five", 4, 1, "a=0/0 b=0/0 c=0/0 five=5/1 zero=0/0 score 10"},
      {"five", 9, 1, "a=0/0 b=0/0 c=0/0 five=5/1 zero=0/0 score 10"},
      {"c", 1, 2, "a=0/0 b=0/0 c=1/2 five=5/1 zero=0/0 score 14"},
      {"a", 1, 3, "a=1/3 b=0/0 c=1/2 five=5/1 zero=0/0 score 15"},
      {"zero", 3, 0, "a=1/3 b=0/0 c=1/2 five=5/1 zero=0/0 score 15"},
      {"b", -5, 0, "a=1/3 b=0/0 c=1/2 five=5/1 zero=0/0 score 15"},
      {"b", 2147483647, 4, "a=1/3 b=1/4 c=1/2 five=5/1 zero=0/0 score 17"},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(player.AddProgress(s.id, s.amount), s.completion) << s.id << " " << s.amount;
    EXPECT_EQ(Listing(player), s.listing) << s.id << " " << s.amount;
  }
  // Repeated lookups of one guid return the same object, and another guid starts from the fresh
  // state.
  EXPECT_EQ(&achievements.GetProfileAchievements("1a"), &player) << "one object per profile";
  EXPECT_EQ(Listing(achievements.GetProfileAchievements("2b")), kFresh);
}

TEST_F(AchievementsTest, UnknownIdsAreLoggedAndGiveZero) {
  CAchievements achievements;
  achievements.LoadSettings();
  CProfileAchievements& player = achievements.GetProfileAchievements("1a");
  k47test::LogCapture log;
  k47test::AssertionRecorder asserts;
  // An unknown id returns 0 and fires both lookup assertions, in the profile's progress map and in
  // the settings map.
  EXPECT_EQ(player.AddProgress("nope", 1), 0);
  // GetSettings still returns a settings object for an unknown id, here with MaxProgress 1.
  EXPECT_EQ(achievements.GetSettings("nope").MaxProgress, 1);
  EXPECT_EQ(Listing(player), kFresh);
  EXPECT_TRUE(asserts.Saw("progress != m_AchievementsProgress.end()"));
  EXPECT_TRUE(asserts.Saw("found != m_AchievementsSettings.end()"));
  EXPECT_TRUE(log.Contains("[achievements][3]: No achievement \"nope\" is defined"));

  // Without LoadSettings a profile has no entries at all, only the score.
  CAchievements empty;
  EXPECT_EQ(Listing(empty.GetProfileAchievements("1a")), "score 0") << "no definitions loaded";
}

TEST_F(AchievementsTest, ProgressIsSavedPerProfileAndReadBackWithinItsBounds) {
  CAchievements achievements;
  achievements.LoadSettings();
  achievements.GetProfileAchievements("1a").AddProgress("five", 2);
  achievements.GetProfileAchievements("2b").AddProgress("c", 1);
  // Save writes the file of each profile asked for; 1a's score stays 0 because "five" is at 2 of
  // 5.
  achievements.Save();
  EXPECT_EQ(SavedFile("1a.ach"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<Achievements score=\"0\" >\n"
            "<ach id=\"a\" progress=\"0\" completion=\"0\" />\n"
            "<ach id=\"b\" progress=\"0\" completion=\"0\" />\n"
            "<ach id=\"c\" progress=\"0\" completion=\"0\" />\n"
            "<ach id=\"five\" progress=\"2\" completion=\"0\" />\n"
            "<ach id=\"zero\" progress=\"0\" completion=\"0\" />\n"
            "</Achievements>\n");
  // Saved files get mode 0600, read and write for the owner only.
  EXPECT_EQ(Mode(SavesPath() + "/2b.ach"), 0600u);

  // A hand-written file with progress above and below its range and an id that is no longer
  // defined.
  WriteSaved("3c.ach",
             "<?xml version='1.0' encoding='UTF-8'?>\n<Achievements score='12'>\n"
             " <ach id='five' progress='9' completion='1'/>\n"
             " <ach id='b' progress='-3' completion='0'/>\n"
             " <ach id='gone' progress='1' completion='2'/>\n"
             "</Achievements>\n");
  CAchievements reread;
  reread.LoadSettings();
  // A new store reads a profile's file the first time that profile is asked for; 2b's "c" keeps
  // its completion number 1.
  EXPECT_EQ(Listing(reread.GetProfileAchievements("2b")), "a=0/0 b=0/0 c=1/1 five=0/0 zero=0/0 score 4");
  k47test::LogCapture log;
  // 9 is clamped to 5 and -3 to 0, "gone" is dropped, and the score is taken from the file (12),
  // not summed from entries (10).
  EXPECT_EQ(Listing(reread.GetProfileAchievements("3c")), "a=0/0 b=0/0 c=0/0 five=5/1 zero=0/0 score 12");
  EXPECT_TRUE(log.Contains("[achievements][2]: Progress 9 of \"five\" is outside 0 .. 5; 5 is kept"));
  EXPECT_TRUE(log.Contains("[achievements][2]: Progress -3 of \"b\" is outside 0 .. 1; 0 is kept"));
}

TEST_F(AchievementsTest, DamagedProgressFilesAreReportedAndStartAtZero) {
  struct Case {
    const char* name;
    std::string content;
    const char* assertion;
  };
  // A well-formed file used whole only to cut it short below.
  const std::string whole =
      "<?xml version='1.0' encoding='UTF-8'?>\n<Achievements score='4'>\n"
      " <ach id='c' progress='1' completion='1'/>\n <ach id='a' progress='1' completion='2'/>\n</Achievements>\n";
  const Case cases[] = {
      {"cut short", whole.substr(0, whole.find(" <ach id='a'")), "success"},
      {"not XML", "score 4", "success"},
      {"another root", "<?xml version='1.0'?><Progress score='4'/>", "root.GetId() == \"Achievements\""},
      {"no score", "<?xml version='1.0'?><Achievements/>", "root.IsValue(\"score\")"},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case gets its own guid, so no earlier case's file is read.
    const std::string guid = "d" + std::to_string(n++);
    WriteSaved(guid + ".ach", c.content);
    k47test::AssertionRecorder asserts;
    CAchievements achievements;
    achievements.LoadSettings();
    EXPECT_EQ(Listing(achievements.GetProfileAchievements(guid)), kFresh) << c.name;
    EXPECT_TRUE(asserts.Saw(c.assertion)) << c.name;
  }
  // The "c" entry lacks completion and is dropped while "a" is kept; the score 4 still comes from
  // the file even though only "a" (score 1) remains.
  WriteSaved("e0.ach", "<?xml version='1.0'?><Achievements score='4'><ach id='c' progress='1'/>"
                       "<ach id='a' progress='1' completion='1'/></Achievements>");
  k47test::AssertionRecorder asserts;
  CAchievements achievements;
  achievements.LoadSettings();
  EXPECT_EQ(Listing(achievements.GetProfileAchievements("e0")), "a=1/1 b=0/0 c=0/0 five=0/0 zero=0/0 score 4")
      << "an incomplete entry is left out";
  EXPECT_TRUE(asserts.Saw("ach.IsValue(\"completion\")"));
}

TEST_F(AchievementsTest, AGuidOfAnotherFormNeverNamesAFile) {
  // A file two levels above the saves folder, which a guid containing "../" would name if it were
  // used as a path.
  const std::string outside = SavesPath() + "/../../x.ach";
  k47test::WriteFile(outside, "<?xml version='1.0'?><Achievements score='99'><ach id='a' progress='1' completion='1'/>"
                              "</Achievements>");
  CAchievements achievements;
  achievements.LoadSettings();
  k47test::LogCapture log;
  // The guid is refused as a profile guid, so the file is not read (the profile is fresh) and
  // nothing is written back (score='99' remains).
  CProfileAchievements& odd = achievements.GetProfileAchievements("../../x");
  EXPECT_EQ(Listing(odd), kFresh) << "the file outside the saves folder is not read";
  odd.AddProgress("c", 1);
  achievements.Save();
  EXPECT_NE(k47test::ReadFile(outside).find("score='99'"), std::string::npos) << "nor written";
  EXPECT_TRUE(log.Contains("[achievements][2]: \"../../x\" is not a profile guid; its achievements are not kept on disk"));
}

// The process's store as scripts see it: the one test in this program that loads it.
TEST_F(AchievementsTest, ScriptsAddProgressToAProfileAndSaveItPrivately) {
  k47test::CRecordingLua lua("main");
  vq::lua::BindVQ(lua);
  k47::BindGame(lua);
  // Only the global "mine" keeps the profile; the store itself is a local that goes out of scope
  // after this chunk.
  ASSERT_TRUE(lua.Run("local store = k47.g_Achievements.Instance(); store.LoadSettings(); "
                      "mine = store.GetProfileAchievements('7e')"));
  // The profile's entry outlives every script value of the store.
  lua_gc(lua.GetState(), LUA_GCCOLLECT, 0);
  // Results in order: five+3 gives 0; b completes first (1); five+9 completes second (2); a third
  // (3); score 10+2+1 = 13.
  ASSERT_TRUE(lua.Run("result = table.concat({mine.AddProgress('five', 3), mine.AddProgress('b', 1), "
                      "mine.AddProgress('five', 9), mine.AddProgress('a', 1), mine.GetScore()}, ' ') "
                      "k47.g_Achievements.Instance().Save()"));
  lua_getglobal(lua.GetState(), "result");
  // The result is popped so the Lua stack is left as it was found.
  EXPECT_STREQ(lua_tostring(lua.GetState(), -1), "0 1 2 3 13") << "completions numbered in order, scores added";
  lua_pop(lua.GetState(), 1);
  EXPECT_TRUE(lua.m_Errors.empty()) << lua.m_Errors.front();

  // The instance that C++ reaches is the one the script filled, with the same numbers.
  EXPECT_EQ(Listing(k47::g_Achievements::Instance().GetProfileAchievements("7e")),
            "a=1/3 b=1/1 c=0/0 five=5/2 zero=0/0 score 13");
  EXPECT_EQ(SavedFile("7e.ach"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<Achievements score=\"13\" >\n"
            "<ach id=\"a\" progress=\"1\" completion=\"3\" />\n"
            "<ach id=\"b\" progress=\"1\" completion=\"1\" />\n"
            "<ach id=\"c\" progress=\"0\" completion=\"0\" />\n"
            "<ach id=\"five\" progress=\"5\" completion=\"2\" />\n"
            "<ach id=\"zero\" progress=\"0\" completion=\"0\" />\n"
            "</Achievements>\n");
  EXPECT_EQ(Mode(SavesPath() + "/7e.ach"), 0600u);
  std::vector<std::string> files;
  // Only the profile file remains in the folder after the save.
  for (const auto& entry : std::filesystem::directory_iterator(SavesPath())) files.push_back(entry.path().filename());
  EXPECT_EQ(files, std::vector<std::string>{"7e.ach"}) << "the safe save leaves no temporary file";
}

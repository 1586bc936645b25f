/*
 * Tests how the player-data savers and the profile loader cope with failing file operations. A
 * rename that fails must keep the old file and log the failure, and a removed saves folder must
 * not lose profiles held in memory. A process killed in the middle of a save must leave a whole
 * file. Loading must remove only the loaded file's marked temporaries, and a damaged file must be
 * kept aside while later saves still go through. Each test builds its own options, profile manager
 * and other savers on the fixture's saves folder.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

#include "game/Achievements.h"
#include "game/GameOptions.h"
#include "game/Profile.h"
#include "game/ProfileManager.h"
#include "game/RecordTable.h"
#include "game/PlayerDataFixture.h"

using namespace k47;

namespace {

class PlayerFilesTest : public k47test::PlayerDataTest {
 protected:
  // The shared manager gets the same saves folder that each test later gives its own savers,
  // before any test body runs.
  PlayerFilesTest() { g_ProfileManager::Instance().SetSavesFolder(Saves()); }

  // Files in the saves folder other than the players' own: left-over temporary files.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(SavesPath())) names.push_back(entry.path().filename());
    // Sorted so that the before-and-after comparison in the first test does not depend on the
    // order the directory is listed in.
    std::sort(names.begin(), names.end());
    return names;
  }
};

// Every saver in turn: a first save, a change, and a save whose rename fails.
struct Saver {
  // Name inside the saves folder, read back through SavedFile.
  const char* file;
  std::function<void()> save;
  // Alters the data so that the next successful save writes different content; the final check
  // relies on this to tell that a save went through.
  std::function<void()> change;
};

}  // namespace

TEST_F(PlayerFilesTest, AFailedRenameKeepsTheOldFileAndIsLogged) {
  // One achievement 'a' with a max progress of 3, so adding one step of progress later changes
  // what 1a.ach holds.
  k47test::WriteFile(CAchievements::kSettingsFile,
                     "<?xml version='1.0'?><Achievements><ach id='a' score='1' image='' title='' description=''"
                     " max_progress='3'/></Achievements>");
  CGameOptions options;
  options.SetSavesFolder(Saves());
  options.SetCurrentProfile("1a");
  CProfileManager profiles(options);
  profiles.SetSavesFolder(Saves());
  CProfile* player = profiles.CreateProfile(u"player", false);
  CRecordTable records;
  records.SetSavesFolder(Saves());
  records.Clear();
  CAchievements achievements;
  achievements.LoadSettings();

  const Saver savers[] = {
      {"options.xml", [&] { options.Save(); },
       [&] {
         options.SetSoundVolume(1);
         options.UpdateLocalSettings();
       }},
      {"saves.xml", [&] { profiles.Save(); }, [&] { player->SetName(u"renamed"); }},
      {"records.xml", [&] { records.Save(); }, [&] { records.AddRecord(*player, 10); }},
      {"1a.ach", [&] { achievements.Save(); }, [&] { achievements.GetProfileAchievements("1a").AddProgress("a", 1); }},
  };
  for (const Saver& s : savers) {
    // Asking for 1a's achievements before the first save gives the saver an entry to write; the
    // non-empty check below needs it.
    if (std::string(s.file) == "1a.ach") achievements.GetProfileAchievements("1a");
    s.save();
    const std::string before = SavedFile(s.file);
    ASSERT_FALSE(before.empty()) << s.file;
    // Snapshot of the folder before the failing save, so that any temporary file the save leaves
    // behind shows up as an extra entry.
    const std::vector<std::string> entries = Entries();
    s.change();
    {
      // Renames fail, and the log and assertions are captured, only inside this block; the next
      // save outside it uses renaming as usual again.
      k47test::FailingRename failing;
      k47test::LogCapture log;
      k47test::AssertionRecorder asserts;
      s.save();
      EXPECT_TRUE(log.Contains("[xmlwriter][3]: Cannot open file to save (\"" + SavesPath() + "/" + s.file + "\")"))
          << s.file;
    }
    EXPECT_EQ(SavedFile(s.file), before) << s.file;
    EXPECT_EQ(Entries(), entries) << s.file << ": no temporary file is left behind";
    s.save();
    EXPECT_NE(SavedFile(s.file), before) << s.file << ": the next save goes through";
  }
}

TEST_F(PlayerFilesTest, AMissingSavesFolderIsLoggedAndNothingIsLost) {
  CGameOptions options;
  CProfileManager profiles(options);
  profiles.SetSavesFolder(Saves());
  profiles.CreateProfile(u"kept", false);
  // Removing the folder after the profile exists makes the save fail at opening its file.
  std::filesystem::remove_all(SavesPath());
  k47test::LogCapture log;
  k47test::AssertionRecorder asserts;
  profiles.Save();
  EXPECT_TRUE(log.Contains("[xmlwriter][3]: Cannot open file to save (\"" + SavesPath() + "/saves.xml\")"));
  EXPECT_EQ(profiles.EnumProfiles(), 1u);
  // Setting the folder again returns true and the next save finds it, so the profile kept in
  // memory reaches the disk.
  EXPECT_TRUE(profiles.SetSavesFolder(Saves()));
  profiles.Save();
  EXPECT_NE(SavedFile("saves.xml").find("name=\"kept\""), std::string::npos);
}

// A child process saves two alternating sets of values as fast as it can and reports each
// finished save; it is killed after a given number, at a point that moves through the next
// save from round to round. The file must then be whole and hold the last finished set or
// the one after it.
TEST_F(PlayerFilesTest, KillingAProcessWhileItSavesLeavesTheOldOrTheNewFile) {
  CGameOptions options;
  CProfileManager profiles(options);
  profiles.SetSavesFolder(Saves());
  CProfile* player = profiles.CreateProfile(u"player", false);
  // Even and odd n give two distinct sets, and the points always equal n % 2. A file mixing the
  // two sets would break the name-to-points check on reading it back.
  const auto setValues = [&](int _n) {
    const bool odd = _n % 2 != 0;
    player->SetName(odd ? u"odd" : u"even");
    player->SetPointsCount(_n % 2);
    player->SetStep(std::string(600000, odd ? 'o' : 'e'));  // several blocks, so writing takes a while
  };
  std::string expected[2];
  const auto start = std::chrono::steady_clock::now();
  for (int n : {0, 1}) {
    setValues(n);
    profiles.Save();
    expected[n] = SavedFile("saves.xml");
  }
  // The average time of one save, over the two timed saves above; the kill point is spread across
  // it.
  const auto oneSave = (std::chrono::steady_clock::now() - start) / 2;

  constexpr int kRounds = 20;
  int seen[2] = {0, 0};
  for (int round = 0; round < kRounds; ++round) {
    // The child starts at n = 1, so after 1 reported save the last finished set is odd
    // (expected[1]), and after 2 it is even (expected[0]). Hence expected[saves % 2] and
    // expected[(saves + 1) % 2] below.
    const int saves = 1 + round % 2;
    int channel[2];
    ASSERT_EQ(::pipe(channel), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child has a copy of the manager and keeps saving until it is killed; it exits only if
    // the pipe write fails.
    if (child == 0) {
      ::close(channel[0]);
      for (int n = 1;; ++n) {
        setValues(n);
        profiles.Save();
        const char done = 1;
        if (::write(channel[1], &done, 1) != 1) ::_exit(1);
      }
    }
    ::close(channel[1]);
    char done = 0;
    for (int i = 0; i < saves; ++i) ASSERT_EQ(::read(channel[0], &done, 1), 1);
    // Round r waits r/20 of one save after the last report, e.g. round 10 kills about half a save
    // in.
    const auto killAt = std::chrono::steady_clock::now() + oneSave * round / kRounds;
    while (std::chrono::steady_clock::now() < killAt) {
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(channel[0]);

    const std::string file = SavedFile("saves.xml");
    const bool lastFinished = file == expected[saves % 2];
    const bool next = file == expected[(saves + 1) % 2];
    EXPECT_TRUE(lastFinished || next) << "round " << round << ": " << file.size() << " bytes";
    // Counts which set each round found; both must turn up at least once, or the rounds did not
    // cover both kinds of file.
    ++seen[file == expected[1] ? 1 : 0];

    CProfileManager reread(options);
    reread.SetSavesFolder(Saves());
    // Loading removes the killed save's temporary, so only saves.xml should remain.
    reread.Load();
    EXPECT_EQ(Entries(), std::vector<std::string>{"saves.xml"}) << "round " << round << ": the killed save's temporary file is gone";
    ASSERT_EQ(reread.EnumProfiles(), 1u) << "round " << round;
    EXPECT_EQ(reread.GetProfile(0u)->GetPointsCount(), reread.GetProfile(0u)->GetName() == u"odd" ? 1 : 0);
  }
  EXPECT_GT(seen[0], 0);
  EXPECT_GT(seen[1], 0);
}

// The left-over temporaries of the loaded file carry the saves' marker; a player's own files
// named like them, and marked names that are not plain files, are kept.
TEST_F(PlayerFilesTest, OnlyTheLoadedFilesLeftOverTemporariesAreRemoved) {
  const std::string whole = "<?xml version='1.0' encoding='UTF-8'?>\n<Profiles><profile name='a' guid='1'/></Profiles>\n";
  WriteSaved("saves.xml", whole);
  // Kept: another file's temporary, suffixes without the marker, marked suffixes of 5 and 7
  // characters, and a folder and a symlink with 6-character marked suffixes. They are listed
  // sorted so they compare directly with Entries().
  const std::vector<std::string> kept = {"other.xml.k47-unsaved-Ab12Cd",  "saves.xml",
                                         "saves.xml.Ab12Cd",              "saves.xml.backup",
                                         "saves.xml.damaged",             "saves.xml.k47-unsaved-Ab12C",
                                         "saves.xml.k47-unsaved-Ab12Cd7", "saves.xml.k47-unsaved-folder",
                                         "saves.xml.k47-unsaved-linked"};  // in name order
  for (const std::string& name : kept) {
    if (name == "saves.xml.k47-unsaved-folder") {
      std::filesystem::create_directories(SavesPath() + "/" + name);
    } else if (name == "saves.xml.k47-unsaved-linked") {
      // The link points at the backup; the backup still holding "kept" at the end shows that
      // removal did not follow the link.
      std::filesystem::create_symlink("saves.xml.backup", SavesPath() + "/" + name);
    } else if (name != "saves.xml") {
      WriteSaved(name, "kept");
    }
  }
  WriteSaved("saves.xml.k47-unsaved-Ab12Cd", "half a save");
  // A marked plain file with a 6-character suffix is removed even when it is empty.
  WriteSaved("saves.xml.k47-unsaved-zzzzzz", "");
  CGameOptions options;
  CProfileManager profiles(options);
  profiles.SetSavesFolder(Saves());
  profiles.Load();
  EXPECT_EQ(profiles.EnumProfiles(), 1u);
  EXPECT_EQ(Entries(), kept);
  EXPECT_EQ(SavedFile("saves.xml.backup"), "kept");
}

TEST_F(PlayerFilesTest, TheLastDamagedFileIsKeptAsideAndTheNextSaveGoesThrough) {
  CGameOptions options;
  // Once not XML at all, once XML cut inside a profile element; the second round's damaged copy
  // replaces the first one's.
  for (const std::string damaged : {"first damage", "<?xml version='1.0'?><Profiles><profile name='b'"}) {
    WriteSaved("saves.xml", damaged);
    CProfileManager profiles(options);
    profiles.SetSavesFolder(Saves());
    profiles.Load();
    EXPECT_EQ(profiles.EnumProfiles(), 0u);
    EXPECT_EQ(SavedFile("saves.xml.damaged"), damaged);
    profiles.CreateProfile(u"new", false);
    profiles.Save();
    EXPECT_NE(SavedFile("saves.xml").find("name=\"new\""), std::string::npos);
    // The save writes only saves.xml; the copy set aside by Load stays as it was.
    EXPECT_EQ(SavedFile("saves.xml.damaged"), damaged) << "the save leaves the damaged file alone";
  }
}

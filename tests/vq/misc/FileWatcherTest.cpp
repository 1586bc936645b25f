#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "support/HeldWatchThreads.h"
#include "support/TestSupport.h"
#include "vq/misc/FileWatcher.h"
#include "vq/misc/Utf.h"

using vq::misc::CFileWatcher;
using Clock = std::chrono::steady_clock;
using k47test::CHeldWatchThreads;

namespace {
std::u16string W(const std::string& _s) { return vq::misc::Utf8ToUtf16(_s); }

// Waits for a report for up to 2.5 s, well past the one-second polling period.
bool ReportsWithinAFewSeconds(CFileWatcher& _watcher) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(2500);
  while (Clock::now() < deadline) {
    if (_watcher.IsFilesChanged()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

}  // namespace

TEST(FileWatcher, ReportsWritesAndRenamesOnceEachUntilReset) {
  k47test::TempDir dir;
  const std::string path = dir.File("main.lua");
  k47test::WriteFile(path, "v1");
  CFileWatcher watcher(true, 1000);
  ASSERT_TRUE(watcher.WatchFile(W(path)));
  ASSERT_TRUE(watcher.WatchFile(W(path)));
  EXPECT_EQ(watcher.GetWatchCount(), 1u);

  k47test::WriteFile(path, "v2 longer");
  ASSERT_TRUE(ReportsWithinAFewSeconds(watcher));
  EXPECT_EQ(watcher.GetChangedFiles(), std::vector<std::u16string>{W(path)});
  watcher.ResetChanges();
  EXPECT_FALSE(watcher.IsFilesChanged());

  // An editor's save: a new file renamed over the watched one, same size.
  k47test::WriteFile(dir.File("main.lua.tmp"), "v3 longer");
  ASSERT_EQ(std::rename(dir.File("main.lua.tmp").c_str(), path.c_str()), 0);
  EXPECT_TRUE(ReportsWithinAFewSeconds(watcher));
}

// An editor that saves right after the game started, before the watch thread first ran: the
// version the watch knows is the one there when the watch began, so the save is a change.
TEST(FileWatcher, AChangeBeforeTheWatchThreadFirstRunsIsReported) {
  k47test::TempDir dir;
  const std::string path = dir.File("main.lua");
  k47test::WriteFile(path, "v1");
  CFileWatcher watcher(true, 1000);
  CHeldWatchThreads threads;
  ASSERT_TRUE(watcher.WatchFile(W(path)));
  k47test::WriteFile(path, "v2 longer");
  ASSERT_TRUE(threads.Step());
  EXPECT_TRUE(watcher.IsFilesChanged());
  watcher.ResetChanges();
  ASSERT_TRUE(threads.Step());
  EXPECT_FALSE(watcher.IsFilesChanged()) << "one report for one change";
}

// An owner hands out the changed files, reloads them and resets; a save noted meanwhile (the
// reload may wait on a modal box) is the next check's, once; a reset clears nothing that was
// not handed out.
TEST(FileWatcher, AResetClearsOnlyTheChangesHandedOutBeforeIt) {
  k47test::TempDir dir;
  const std::string path = dir.File("main.lua");
  k47test::WriteFile(path, "v1");
  CFileWatcher watcher(true, 1000);
  CHeldWatchThreads threads;
  ASSERT_TRUE(watcher.WatchFile(W(path)));
  ASSERT_TRUE(threads.Step());
  // Each version longer than the last: a change whatever the file system's time resolution.
  k47test::WriteFile(path, "v2 ");
  ASSERT_TRUE(threads.Step());
  ASSERT_EQ(watcher.GetChangedFiles(), std::vector<std::u16string>{W(path)});
  k47test::WriteFile(path, "v3  ");
  ASSERT_TRUE(threads.Step());
  watcher.ResetChanges();
  EXPECT_TRUE(watcher.IsFilesChanged()) << "the save during the reload was cleared with the one reloaded";
  EXPECT_EQ(watcher.GetChangedFiles(), std::vector<std::u16string>{W(path)});
  watcher.ResetChanges();
  EXPECT_FALSE(watcher.IsFilesChanged()) << "one report for one change";

  k47test::WriteFile(path, "v4   ");
  ASSERT_TRUE(threads.Step());
  watcher.ResetChanges();
  EXPECT_EQ(watcher.GetChangedFiles(), std::vector<std::u16string>{W(path)}) << "cleared before it was handed out";
}

TEST(FileWatcher, AcceptsButNeverReportsAMissingFile) {
  k47test::TempDir dir;
  CFileWatcher watcher(true, 1000);
  EXPECT_TRUE(watcher.WatchFile(W(dir.File("missing.xml"))));
  std::this_thread::sleep_for(std::chrono::milliseconds(1300));
  EXPECT_FALSE(watcher.IsFilesChanged());
  CFileWatcher polling(false, 0);
  EXPECT_FALSE(polling.WatchFile(W(dir.File("missing.xml"))));
  EXPECT_FALSE(polling.IsFilesChanged());
}

TEST(FileWatcher, DisabledWatchingRefusesFiles) {
  k47test::TempDir dir;
  k47test::WriteFile(dir.File("a"), "a");
  CFileWatcher::SetDisabled(true);
  CFileWatcher watcher(true, 1000);
  EXPECT_FALSE(watcher.WatchFile(W(dir.File("a"))));
  EXPECT_EQ(watcher.GetWatchCount(), 0u);
  CFileWatcher::SetDisabled(false);
}

TEST(FileWatcher, DestructionEndsSleepingThreadsPromptly) {
  k47test::TempDir dir;
  std::vector<std::string> files;
  const auto start = Clock::now();
  {
    CFileWatcher watcher(true, 1000);
    for (int i = 0; i < 8; ++i) {
      files.push_back(dir.File("f" + std::to_string(i)));
      k47test::WriteFile(files.back(), "x");
      ASSERT_TRUE(watcher.WatchFile(W(files.back())));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // Eight threads that each slept a whole second would take at least a second to notice.
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(800));
}

TEST(FileWatcher, PollingModeReportsAfterItsInterval) {
  k47test::TempDir dir;
  const std::string path = dir.File("p.xml");
  k47test::WriteFile(path, "1");
  CFileWatcher watcher(false, 0);
  ASSERT_TRUE(watcher.WatchFile(W(path), false));
  EXPECT_FALSE(watcher.IsFilesChanged());
  k47test::WriteFile(path, "22");
  EXPECT_TRUE(watcher.IsFilesChanged());
  watcher.ClearWatches(false);
  EXPECT_EQ(watcher.GetWatchCount(), 0u);
}

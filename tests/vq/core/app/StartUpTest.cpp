// Start-up and exit as a user sees them: the development program started in a working folder
// of its own, read through its log and its stderr, and ended as the desktop ends it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>

#include "support/AppTestSupport.h"
#include "support/ChildProcess.h"

using k47test::CChildProcess;
using k47test::CWorkingFolder;

namespace {

const char* kGameXml = "<?xml version='1.0'?><settings company='Maker' product='Game' version='102'/>";
// Generous: the machine may be busy with other tests.
constexpr double kSeconds = 30;
constexpr const char* kWindowOpen = "[app][1]: change screen mode complete";

class CGame : public CChildProcess {
 public:
  explicit CGame(const Environment& _env = {}) : CChildProcess({K47_GAME_PROGRAM}, _env) {}
};

bool Contains(const std::string& _text, const std::string& _part) { return _text.find(_part) != std::string::npos; }

// Waits until the file holds _part while the game still runs.
bool WaitForFile(CGame& _game, const std::string& _path, const std::string& _part) {
  return _game.WaitUntil([&] { return Contains(k47test::ReadFile(_path), _part); }, kSeconds);
}

// Ends the game as the desktop does (or Ctrl+C in its terminal); it must end cleanly, its
// audio device closed.
void Quit(CGame& _game, int _signal = SIGTERM) {
  _game.Signal(_signal);
  const k47test::ProcessEnd end = _game.Wait(kSeconds);
  const std::string errors = _game.Errors();
  EXPECT_TRUE(end.Exited) << "signal " << end.Signal << "\n" << errors;
  EXPECT_EQ(end.ExitCode, 0) << errors;
  EXPECT_FALSE(Contains(errors, "not closed")) << errors;
}

}  // namespace

TEST(StartUp, LogShowsTheDamagedPackAndReachesTheFileWhileTheGameRuns) {
  for (const char* pack : {"not a pack, only some bytes of text", ""}) {
    SCOPED_TRACE(std::string("game.pack: \"") + pack + "\"");
    CWorkingFolder folder(kGameXml);
    k47test::WriteFile(folder.Path() + "/game.pack", pack);
    const std::string log = folder.DataFolder("Maker", "Game") + "/log.vqlog";
    CGame game;
    EXPECT_TRUE(WaitForFile(game, log, kWindowOpen)) << "buffered lines stay out of the file\n"
                                                      << k47test::ReadFile(log) << game.Errors();
    EXPECT_TRUE(Contains(k47test::ReadFile(log), "[gamepack][3]: game.pack is invalid\n"))
        << "a line written before the log opened is lost\n"
        << k47test::ReadFile(log);
    Quit(game, SIGINT);
  }
}

TEST(StartUp, SecondStartLeavesTheRunningGameAndItsFilesAlone) {
  CWorkingFolder folder(kGameXml);
  const std::string log = folder.DataFolder("Maker", "Game") + "/log.vqlog";
  CGame first;
  ASSERT_TRUE(WaitForFile(first, log, kWindowOpen)) << first.Errors();
  const std::string before = k47test::ReadFile(log);
  struct stat info {};
  ASSERT_EQ(::stat(log.c_str(), &info), 0);

  CGame second;
  const k47test::ProcessEnd end = second.Wait(kSeconds);
  EXPECT_TRUE(end.Exited);
  EXPECT_TRUE(Contains(second.Errors(), "k47: \"Game\" is already running: it was asked to bring its window to the front"))
      << second.Errors();
  EXPECT_FALSE(Contains(second.Errors(), "not closed")) << second.Errors();

  EXPECT_TRUE(first.IsRunning());
  struct stat after {};
  ASSERT_EQ(::stat(log.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, info.st_ino);
  const std::string now = k47test::ReadFile(log);
  EXPECT_EQ(now.compare(0, before.size(), before), 0) << "the running game's log was rewritten\n" << now;
  EXPECT_FALSE(Contains(now.substr(before.size()), "log created")) << now;
  Quit(first);
}

TEST(StartUp, MissingOrBrokenGameXmlIsNamedWithItsFolder) {
  const struct {
    const char* content;  // null: no game.xml at all
    const char* problem;
    const char* damage;  // the reader's line on where the file is damaged, if it has one
  } cases[] = {{nullptr, "game.xml is missing", nullptr},
               {"this is not XML", "game.xml is not a readable XML file", "'game.xml' is damaged at line 1: no XML declaration"},
               {"<?xml version='1.0'?>\n<settings company='Maker' product='Game'>\n<window",
                "game.xml is not a readable XML file", "'game.xml' is damaged at line 3: the document ends inside a tag"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.problem);
    CWorkingFolder folder(c.content ? c.content : "");
    if (!c.content) std::remove((folder.Path() + "/game.xml").c_str());
    const std::string message = std::string(c.problem) + " in the working folder \"" + folder.Path() + "\"";
    // Without company and product the log goes to the engine's own folder in the data root, and
    // stderr says so.
    const std::string log = folder.DataFolder("k47", "") + "log.vqlog";
    CGame game;
    EXPECT_TRUE(game.WaitUntil([&] { return Contains(game.Errors(), message); }, kSeconds)) << game.Errors();
    EXPECT_TRUE(WaitForFile(game, log, message));
    EXPECT_TRUE(Contains(game.Errors(), "k47: game.xml names no company or product: the log is written to \"" + log + "\"\n"))
        << game.Errors();
    if (c.damage) {
      EXPECT_TRUE(Contains(k47test::ReadFile(log), c.damage)) << k47test::ReadFile(log);
    }
    EXPECT_FALSE(std::ifstream(folder.DataFolder("", "") + "/log.vqlog").good()) << "the data root shared by every program";
    Quit(game);
  }
}

TEST(StartUp, UnusableDataFolderIsReportedWithItsRealCause) {
  CWorkingFolder folder(kGameXml);
  // A folder nobody may create folders in, not even an administrator.
  const std::string root = "/sys/k47-test-" + std::to_string(::getpid());
  if (::mkdir(root.c_str(), 0700) == 0 || errno == ENOENT) {
    ::rmdir(root.c_str());
    GTEST_SKIP() << "no folder here refuses a new folder with a cause of its own";
  }
  const std::string cause = std::strerror(errno);
  CGame game(CGame::Environment{{"XDG_DATA_HOME", root.c_str()}});
  const std::string message = "k47: cannot create the user data folder \"" + root + "/Maker/Game\": " + cause;
  EXPECT_TRUE(game.WaitUntil([&] { return Contains(game.Errors(), message); }, kSeconds)) << game.Errors();
  EXPECT_TRUE(game.WaitUntil([&] { return Contains(game.Errors(), "[app][1]: app init...\n"); }, kSeconds))
      << "the lines kept for the log go to stderr\n"
      << game.Errors();
  EXPECT_FALSE(Contains(game.Errors(), "No such file or directory")) << game.Errors();
  Quit(game);
}

TEST(StartUp, RunningWithoutADisplayIsSaid) {
  const struct {
    const char* driver;  // SDL_VIDEODRIVER as the user set it; null: not set
    bool said;
  } cases[] = {{nullptr, true}, {"offscreen", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.driver ? c.driver : "no driver chosen");
    CWorkingFolder folder(kGameXml);
    CGame game(CGame::Environment{{"SDL_VIDEODRIVER", c.driver}, {"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}});
    ASSERT_TRUE(WaitForFile(game, folder.DataFolder("Maker", "Game") + "/log.vqlog", kWindowOpen)) << game.Errors();
    EXPECT_EQ(Contains(game.Errors(), "k47: no display found"), c.said) << game.Errors();
    Quit(game);
  }
}

K47_CHILD_SCENARIO(WaitForASignal) {
  for (;;) ::pause();
}

// CI may start the suite from a background job, where SIGINT comes ignored; the Ctrl+C roads
// above must still reach the program they start.
TEST(StartUp, CtrlCReachesChildrenOfASuiteThatIgnoresIt) {
  struct sigaction ignore {}, previous {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGINT, &ignore, &previous), 0);
  CChildProcess child(k47test::ScenarioCommand("WaitForASignal"));
  ::sigaction(SIGINT, &previous, nullptr);
  child.Signal(SIGINT);
  const k47test::ProcessEnd end = child.Wait(kSeconds);
  EXPECT_FALSE(end.TimedOut);
  EXPECT_EQ(end.Signal, SIGINT);
}

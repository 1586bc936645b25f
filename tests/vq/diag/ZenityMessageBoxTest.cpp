// The box of a Wayland-only desktop, shown by zenity: what it is asked to show, the button its
// answer names (nothing for a box closed), no box where zenity could not open its display, and
// a zenity that a quit does not end, against a stand-in for zenity first on PATH.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/ChildProcess.h"
#include "support/TestSupport.h"
#include "vq/diag/sys/ZenityMessageBox.h"
#include "vq/misc/sys/QuitSignals.h"

namespace {

// What GTK says when it cannot open its display, as zenity writes it on its error output.
const char* const kNoDisplay = "(zenity:4747): Gtk-WARNING **: 10:00:00.000: cannot open display: wayland-k47-test\n";

// PATH starts with a folder whose zenity notes its arguments, writes _errors on its error
// output, prints _answer and exits with _status; or, for a null _answer, with a folder without
// zenity.
class CZenityOnPath {
 public:
  CZenityOnPath(const char* _answer, int _status, const std::string& _errors = "") : m_Path(std::getenv("PATH")) {
    if (_answer) {
      k47test::WriteFile(m_Dir.File("zenity"), "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + m_Dir.File("arguments") +
                                                   "\"\nprintf '%s' '" + _errors + "' >&2\nprintf '" + _answer +
                                                   "'\nexit " + std::to_string(_status) + "\n");
      ::chmod(m_Dir.File("zenity").c_str(), 0700);
    }
    ::setenv("PATH", _answer ? (m_Dir.Path() + ":" + m_Path).c_str() : m_Dir.Path().c_str(), 1);
  }
  ~CZenityOnPath() { ::setenv("PATH", m_Path.c_str(), 1); }
  CZenityOnPath(const CZenityOnPath&) = delete;
  CZenityOnPath& operator=(const CZenityOnPath&) = delete;
  std::string Arguments() const { return k47test::ReadFile(m_Dir.File("arguments")); }

 private:
  std::string m_Path;
  k47test::TempDir m_Dir;
};

}  // namespace

TEST(ZenityMessageBox, AnswersWithTheButtonItsAnswerNames) {
  const struct {
    const char* answer;  // null: no zenity on PATH
    int status;
    int pressed;
    const char* errors = "";
  } cases[] = {{"Retry\\n", 1, 1},
               {"Abort\\n", 1, 0},
               {"Ignore", 1, 2},
               {"", 1, 2},          // closed or Escape: the escape button
               {"Later\\n", 1, 2},  // no button of the box
               {"", 255, -1},       // zenity failed: nothing shown
               {nullptr, 0, -1},
               // No display it could open: nothing shown, whatever its status says.
               {"", 1, -1, kNoDisplay},
               {"", 0, -1, kNoDisplay},
               {"Retry\\n", 1, -1, kNoDisplay},
               // Another warning of GTK's: the box showed.
               {"Retry\\n", 1, 1, "(zenity:4747): Gtk-WARNING **: 10:00:00.000: Theme parsing error\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.answer ? c.answer : "(no zenity)") + " " + std::to_string(c.status) + " " + c.errors);
    CZenityOnPath zenity(c.answer, c.status, c.errors);
    k47test::StderrCapture stderrCapture;
    EXPECT_EQ(
        vq::diag::sys::ShowZenityMessageBox("Assertion failed", "x > 0\n-- a line", {"Abort", "Retry", "Ignore"}, 2),
        c.pressed);
    // What zenity says on its error output reaches the game's.
    EXPECT_EQ(stderrCapture.Text(), c.errors);
    if (c.answer) {
      EXPECT_EQ(zenity.Arguments(),
                "--question\n--switch\n--no-markup\n--title=Assertion failed\n--text=x > 0\n-- a line\n"
                "--extra-button=Abort\n--extra-button=Retry\n--extra-button=Ignore\n");
    }
  }
}

// As the game shows its boxes: with its quit signals read, not handled.
K47_CHILD_SCENARIO(ZenityBoxOfAGameThatTakesQuitSignals) {
  vq::misc::sys::CQuitSignals quit;
  const int pressed = vq::diag::sys::ShowZenityMessageBox("Lua Error", "the chest is stuck", {"OK", "Later"}, 1);
  std::fprintf(stderr, "pressed %d, quit %s\n", pressed, quit.Take() ? "taken" : "lost");
  return 0;
}

// A zenity that ignores SIGTERM and stays up while the game lives: the quit's SIGTERM does not
// end it, so it is killed, and the box answers as closed.
TEST(ZenityMessageBox, AZenityThatAQuitDoesNotEndIsKilled) {
  k47test::TempDir dir;
  const std::string pidFile = dir.File("pid");
  k47test::WriteFile(dir.File("zenity"), "#!/bin/sh\ntrap '' TERM\necho $$ > \"" + pidFile +
                                             "\"\nwhile kill -0 $PPID 2>/dev/null; do sleep 0.1; done\n");
  ::chmod(dir.File("zenity").c_str(), 0700);
  const std::string path = dir.Path() + ":" + std::getenv("PATH");
  k47test::CChildProcess game(k47test::ScenarioCommand("ZenityBoxOfAGameThatTakesQuitSignals"),
                              {{"PATH", path.c_str()}});
  pid_t zenity = -1;
  ASSERT_TRUE(game.WaitUntil([&] { return (zenity = k47test::WrittenPid(pidFile)) > 0; }, 30)) << game.Errors();
  game.Signal(SIGTERM);
  const k47test::ProcessEnd end = game.Wait(30);
  EXPECT_FALSE(end.TimedOut) << "the box held the quit";
  EXPECT_TRUE(end.Exited && end.ExitCode == 0) << end.Signal << " " << end.ExitCode << game.Errors();
  EXPECT_NE(game.Errors().find("pressed 1, quit taken\n"), std::string::npos) << game.Errors();
  EXPECT_TRUE(k47test::HasEnded(zenity));
  if (!k47test::HasEnded(zenity)) ::kill(zenity, SIGKILL);
}

// The program's quit signals: blocked and read, never handled, so each one that lands waits to be
// taken whenever it comes, and the quit stays asked for once one came; one the program was
// started to ignore stays ignored; and a program the game starts gets the usual signals back.
// Each runs in a process of its own, which blocks the signals before it starts any thread.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/TestSupport.h"
#include "vq/misc/sys/QuitSignals.h"
#include "vq/misc/sys/Spawn.h"

using vq::misc::sys::CQuitSignals;

namespace {

// The scenarios report what they saw as a line of letters: y for true, n for false.
char YesNo(bool _value) { return _value ? 'y' : 'n'; }

}  // namespace

K47_CHILD_SCENARIO(QuitSignalsWaitToBeTaken) {
  CQuitSignals quit;
  std::string seen;
  seen += YesNo(CQuitSignals::Active() == &quit);
  seen += YesNo(quit.IsRequested());
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    ::kill(::getpid(), signal);
    seen += YesNo(quit.IsRequested());
    seen += YesNo(quit.IsRequested());
    seen += YesNo(quit.Take());
    seen += YesNo(quit.Take());
    seen += YesNo(quit.IsRequested());
  }
  ::kill(::getpid(), SIGTERM);
  ::kill(::getpid(), SIGINT);
  seen += YesNo(quit.Take());
  seen += YesNo(quit.IsRequested());
  std::fprintf(stderr, "seen %s\n", seen.c_str());
  return 0;
}

TEST(QuitSignals, EachSignalWaitsUntilTakenAndIsTakenOnce) {
  k47test::CChildProcess child(k47test::ScenarioCommand("QuitSignalsWaitToBeTaken"));
  const k47test::ProcessEnd end = child.Wait(30);
  ASSERT_TRUE(end.Exited) << "ended by signal " << end.Signal;
  EXPECT_EQ(end.ExitCode, 0);
  // Active, nothing asked; then for each signal: asked (twice: looking takes nothing), taken once,
  // still asked for; two at once are taken together.
  EXPECT_NE(child.Errors().find("seen yn" "yyyny" "yyyny" "yyyny" "yy\n"), std::string::npos) << child.Errors();
}

K47_CHILD_SCENARIO(ProgramStartedWithTheUsualSignals) {
  CQuitSignals quit;
  k47test::TempDir dir;
  const std::string out = dir.File("status");
  std::FILE* file = std::fopen(out.c_str(), "w");
  int error = 0;
  const pid_t pid =
      vq::misc::sys::SpawnProgram({"sh", "-c", "grep SigBlk: /proc/self/status"}, {-1, ::fileno(file), -1}, error);
  std::fclose(file);
  if (pid < 0) return 2;
  int status = 0;
  ::waitpid(pid, &status, 0);
  std::fprintf(stderr, "%s", k47test::ReadFile(out).c_str());
  return 0;
}

TEST(QuitSignals, AProgramTheGameStartsHasNothingBlocked) {
  k47test::CChildProcess child(k47test::ScenarioCommand("ProgramStartedWithTheUsualSignals"));
  const k47test::ProcessEnd end = child.Wait(30);
  ASSERT_TRUE(end.Exited && end.ExitCode == 0) << end.Signal << " " << end.ExitCode << child.Errors();
  EXPECT_NE(child.Errors().find("SigBlk:\t0000000000000000\n"), std::string::npos) << child.Errors();
}

namespace {

// What the program does with each quit signal, in the order SIGINT, SIGTERM, SIGHUP, each
// after a space: 'i' where it is ignored, 'b' where it is blocked (to be read).
std::string Dispositions() {
  sigset_t blocked;
  ::pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
  std::string seen;
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction action {};
    ::sigaction(signal, nullptr, &action);
    seen += ' ';
    if (action.sa_handler == SIG_IGN) seen += 'i';
    if (sigismember(&blocked, signal)) seen += 'b';
  }
  return seen;
}

}  // namespace

// As a game started by nohup, or as a background job of a script: the quit signals it was started
// to ignore raised, then SIGTERM; and a program it starts, which reports its signal lines.
K47_CHILD_SCENARIO(QuitSignalsOfAProgramStartedToIgnoreSome) {
  CQuitSignals quit;
  std::fprintf(stderr, "dispositions%s\n", Dispositions().c_str());
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction action {};
    ::sigaction(signal, nullptr, &action);
    if (action.sa_handler == SIG_IGN) ::kill(::getpid(), signal);
  }
  std::fprintf(stderr, "quit after the ignored ones %c\n", YesNo(quit.IsRequested()));
  int error = 0;
  const pid_t pid = vq::misc::sys::SpawnProgram({"grep", "-E", "^Sig(Blk|Ign):", "/proc/self/status"},
                                                {-1, STDERR_FILENO, -1}, error);
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return 2;
  ::kill(::getpid(), SIGTERM);
  std::fprintf(stderr, "quit after SIGTERM %c\n", YesNo(quit.Take()));
  return 0;
}

TEST(QuitSignals, OneTheProgramWasStartedToIgnoreStaysIgnoredInItAndInWhatItStarts) {
  const struct {
    const char* signal;
    const char* dispositions;
    unsigned long long bit;
  } cases[] = {{"HUP", " b b i", 1ull << (SIGHUP - 1)}, {"INT", " i b b", 1ull << (SIGINT - 1)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.signal);
    std::vector<std::string> command = {"/usr/bin/env", std::string("--ignore-signal=") + c.signal};
    for (const std::string& part : k47test::ScenarioCommand("QuitSignalsOfAProgramStartedToIgnoreSome"))
      command.push_back(part);
    k47test::CChildProcess child(command);
    const k47test::ProcessEnd end = child.Wait(30);
    ASSERT_TRUE(end.Exited && end.ExitCode == 0) << end.Signal << " " << end.ExitCode << child.Errors();
    const std::string errors = child.Errors();
    EXPECT_NE(errors.find(std::string("dispositions") + c.dispositions + "\n"), std::string::npos) << errors;
    EXPECT_NE(errors.find("quit after the ignored ones n\n"), std::string::npos) << errors;
    EXPECT_NE(errors.find("quit after SIGTERM y\n"), std::string::npos) << errors;
    EXPECT_NE(errors.find("SigBlk:\t0000000000000000\n"), std::string::npos) << errors;
    const std::size_t ignored = errors.find("SigIgn:\t");
    ASSERT_NE(ignored, std::string::npos) << errors;
    EXPECT_TRUE(std::stoull(errors.substr(ignored + 8, 16), nullptr, 16) & c.bit) << errors;
  }
}

#include "vq/diag/sys/ZenityMessageBox.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include "vq/misc/sys/QuitSignals.h"
#include "vq/misc/sys/Spawn.h"

namespace vq::diag::sys {
namespace {

// What GTK writes on its error output when it cannot open its display (a stale WAYLAND_DISPLAY
// in a remote shell, a compositor gone); zenity then ends as a box closed by the player does.
constexpr const char kNoDisplay[] = "cannot open display";
// How long a zenity asked to end by a quit may take before it is killed: no longer does the
// shutdown wait for it.
constexpr auto kEndGrace = std::chrono::milliseconds(1000);
constexpr auto kEndPoll = std::chrono::milliseconds(10);

// What zenity wrote: its answer, and whether its error output, which passes on to the game's as
// it comes, said that it could not open its display.
struct CZenityOutput {
  std::string Answer;
  bool NoDisplay = false;
  std::string ErrorsTail;  // the last bytes of the error output, where kNoDisplay may begin

  void AddErrors(const char* _bytes, std::size_t _count) {
    std::fwrite(_bytes, 1, _count, stderr);
    ErrorsTail.append(_bytes, _count);
    if (ErrorsTail.find(kNoDisplay) != std::string::npos) NoDisplay = true;
    const std::size_t keep = sizeof(kNoDisplay) - 2;
    if (ErrorsTail.size() > keep) ErrorsTail.erase(0, ErrorsTail.size() - keep);
  }
};

// Reads zenity's standard output and error output until it closes both (true), or until a quit
// signal comes (false).
bool ReadZenity(int _output, int _errors, CZenityOutput& _read) {
  const misc::sys::CQuitSignals* quit = misc::sys::CQuitSignals::Active();
  int open[2] = {_output, _errors};
  while (open[0] >= 0 || open[1] >= 0) {
    pollfd waits[3] = {{open[0], POLLIN, 0}, {open[1], POLLIN, 0}, {quit ? quit->Descriptor() : -1, POLLIN, 0}};
    if (::poll(waits, 3, -1) < 0) {
      if (errno == EINTR) continue;
      return true;
    }
    if (waits[2].revents & POLLIN) return false;
    for (int stream = 0; stream < 2; ++stream) {
      if (waits[stream].revents == 0) continue;
      char bytes[256];
      const ssize_t read = ::read(open[stream], bytes, sizeof(bytes));
      if (read < 0 && errno == EINTR) continue;
      if (read <= 0) {
        open[stream] = -1;
      } else if (stream == 0) {
        _read.Answer.append(bytes, std::size_t(read));
      } else {
        _read.AddErrors(bytes, std::size_t(read));
      }
    }
  }
  return true;
}

// Ends a zenity the quit left up: asked first, killed when it does not end within the grace.
int EndZenity(pid_t _zenity) {
  ::kill(_zenity, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + kEndGrace;
  int status = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    const pid_t ended = ::waitpid(_zenity, &status, WNOHANG);
    if (ended == _zenity || (ended < 0 && errno != EINTR)) return status;
    std::this_thread::sleep_for(kEndPoll);
  }
  ::kill(_zenity, SIGKILL);
  while (::waitpid(_zenity, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

}  // namespace

int ShowZenityMessageBox(const std::string& _caption, const std::string& _text,
                         const std::vector<std::string>& _buttons, int _escapeButton) {
  // Only buttons of the box's own: each answers with its label, closing it with nothing.
  std::vector<std::string> arguments = {"zenity",      "--question",          "--switch",
                                        "--no-markup", "--title=" + _caption, "--text=" + _text};
  for (const std::string& button : _buttons) arguments.push_back("--extra-button=" + button);
  int output[2], errors[2];
  if (::pipe2(output, O_CLOEXEC) != 0) return -1;
  if (::pipe2(errors, O_CLOEXEC) != 0) {
    ::close(output[0]);
    ::close(output[1]);
    return -1;
  }
  int error = 0;
  misc::sys::StandardStreams streams;
  streams.Output = output[1];
  streams.Errors = errors[1];
  const pid_t zenity = misc::sys::SpawnProgram(arguments, streams, error);
  ::close(output[1]);
  ::close(errors[1]);
  CZenityOutput read;
  const bool answered = zenity > 0 && ReadZenity(output[0], errors[0], read);
  ::close(output[0]);
  ::close(errors[0]);
  if (zenity <= 0) return -1;
  if (!answered) {
    EndZenity(zenity);
    return _escapeButton;
  }
  int status = 0;
  while (::waitpid(zenity, &status, 0) < 0 && errno == EINTR) {
  }
  // A zenity that could not open its display showed nothing, whatever its status; nor did one
  // that could not run at all (not installed where posix_spawnp saw a file).
  if (read.NoDisplay || !WIFEXITED(status) || WEXITSTATUS(status) > 1) return -1;
  std::string& answer = read.Answer;
  if (!answer.empty() && answer.back() == '\n') answer.pop_back();
  for (std::size_t i = 0; i < _buttons.size(); ++i)
    if (answer == _buttons[i]) return int(i);
  return _escapeButton;
}

}  // namespace vq::diag::sys

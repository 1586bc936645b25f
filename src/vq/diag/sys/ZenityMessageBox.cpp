#include "vq/diag/sys/ZenityMessageBox.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "vq/misc/sys/QuitSignals.h"
#include "vq/misc/sys/Spawn.h"

namespace vq::diag::sys {
namespace {

// What zenity writes on its standard output until it ends, or until a quit signal comes (then
// false, and zenity is ended).
bool ReadAnswer(int _output, pid_t _zenity, std::string& _answer) {
  const misc::sys::CQuitSignals* quit = misc::sys::CQuitSignals::Active();
  for (;;) {
    pollfd waits[2] = {{_output, POLLIN, 0}, {quit ? quit->Descriptor() : -1, POLLIN, 0}};
    if (::poll(waits, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return true;
    }
    if (waits[1].revents & POLLIN) {
      ::kill(_zenity, SIGTERM);
      return false;
    }
    char bytes[256];
    const ssize_t read = ::read(_output, bytes, sizeof(bytes));
    if (read < 0 && errno == EINTR) continue;
    if (read <= 0) return true;
    _answer.append(bytes, std::size_t(read));
  }
}

}  // namespace

int ShowZenityMessageBox(const std::string& _caption, const std::string& _text, const std::vector<std::string>& _buttons,
                         int _escapeButton) {
  // Only buttons of the box's own: each answers with its label, closing it with nothing.
  std::vector<std::string> arguments = {"zenity", "--question", "--switch", "--no-markup", "--title=" + _caption,
                                        "--text=" + _text};
  for (const std::string& button : _buttons) arguments.push_back("--extra-button=" + button);
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0) return -1;
  int error = 0;
  const pid_t zenity = misc::sys::SpawnProgram(arguments, {-1, pipe[1], -1}, error);
  ::close(pipe[1]);
  std::string answer;
  const bool answered = zenity > 0 && ReadAnswer(pipe[0], zenity, answer);
  ::close(pipe[0]);
  if (zenity <= 0) return -1;
  int status = 0;
  while (::waitpid(zenity, &status, 0) < 0 && errno == EINTR) {
  }
  if (!answered) return _escapeButton;
  // A program that could not run at all (not installed where posix_spawnp saw a file, no
  // display) shows nothing.
  if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) return -1;
  if (!answer.empty() && answer.back() == '\n') answer.pop_back();
  for (std::size_t i = 0; i < _buttons.size(); ++i)
    if (answer == _buttons[i]) return int(i);
  return _escapeButton;
}

}  // namespace vq::diag::sys

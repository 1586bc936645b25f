#include "vq/misc/sys/ShellCommand.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <vector>

#include "vq/misc/sys/Spawn.h"

namespace vq::misc::sys {

namespace {

// As system() and popen() start it: "--" makes a command that begins with '-' a command, not
// an option of the shell's.
std::vector<std::string> ShellArguments(const std::string& _command) { return {"/bin/sh", "-c", "--", _command}; }

// The wait status of _pid once it ended, or -1 where it cannot be waited for.
int WaitFor(pid_t _pid) {
  int status = 0;
  for (;;) {
    if (::waitpid(_pid, &status, 0) == _pid) return status;
    if (errno != EINTR) return -1;
  }
}

// The stream's side of a command's pipe: the descriptor this program keeps, and the command.
struct CPipe {
  int Descriptor;
  pid_t Command;
};

ssize_t ReadPipe(void* _pipe, char* _buffer, std::size_t _size) {
  const CPipe& pipe = *static_cast<CPipe*>(_pipe);
  for (;;) {
    const ssize_t read = ::read(pipe.Descriptor, _buffer, _size);
    if (read >= 0 || errno != EINTR) return read;
  }
}

// All of _size, or what went before an error (the stream reads a short count as its error).
// SIGPIPE is blocked in this thread while it writes, and the one a write to an ended command
// raised is taken before it is unblocked, so the write fails with EPIPE and the game goes on.
ssize_t WritePipe(void* _pipe, const char* _buffer, std::size_t _size) {
  const CPipe& pipe = *static_cast<CPipe*>(_pipe);
  sigset_t brokenPipe, previous, pending;
  sigemptyset(&brokenPipe);
  sigaddset(&brokenPipe, SIGPIPE);
  sigpending(&pending);
  const bool pendingBefore = sigismember(&pending, SIGPIPE) == 1;
  ::pthread_sigmask(SIG_BLOCK, &brokenPipe, &previous);
  std::size_t written = 0;
  int error = 0;
  while (written < _size) {
    const ssize_t wrote = ::write(pipe.Descriptor, _buffer + written, _size - written);
    if (wrote >= 0) {
      written += std::size_t(wrote);
    } else if (errno != EINTR) {
      error = errno;
      break;
    }
  }
  if (error == EPIPE && !pendingBefore) {
    const timespec now{};
    while (::sigtimedwait(&brokenPipe, nullptr, &now) < 0 && errno == EINTR) {
    }
  }
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  errno = error;
  return ssize_t(written);
}

// A pipe cannot seek: the error lseek gives on one.
int SeekPipe(void*, off64_t*, int) {
  errno = ESPIPE;
  return -1;
}

int ClosePipe(void* _pipe) {
  const CPipe* pipe = static_cast<CPipe*>(_pipe);
  ::close(pipe->Descriptor);
  const int status = WaitFor(pipe->Command);
  delete pipe;
  return status == -1 ? -1 : 0;
}

}  // namespace

bool IsShellAvailable() { return RunShellCommand("exit 0") == 0; }

int RunShellCommand(const std::string& _command) {
  int error = 0;
  const pid_t shell = SpawnProgram(ShellArguments(_command), {}, error);
  // What system() answers for a shell that could not start.
  if (shell < 0) return 127 << 8;
  return WaitFor(shell);
}

std::FILE* OpenShellPipe(const std::string& _command, bool _write, int& _error) {
  _error = 0;
  int ends[2];
  // Close-on-exec: no other program the game starts holds this pipe open.
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    _error = errno;
    return nullptr;
  }
  const int kept = _write ? ends[1] : ends[0];
  const int given = _write ? ends[0] : ends[1];
  StandardStreams streams;
  (_write ? streams.Input : streams.Output) = given;
  const pid_t command = SpawnProgram(ShellArguments(_command), streams, _error);
  ::close(given);
  if (command < 0) {
    ::close(kept);
    return nullptr;
  }
  CPipe* pipe = new CPipe{kept, command};
  std::FILE* stream = ::fopencookie(pipe, _write ? "w" : "r", {&ReadPipe, &WritePipe, &SeekPipe, &ClosePipe});
  if (!stream) {
    _error = errno;
    ClosePipe(pipe);
  }
  return stream;
}

}  // namespace vq::misc::sys

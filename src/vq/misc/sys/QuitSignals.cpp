#include "vq/misc/sys/QuitSignals.h"

#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "vq/diag/Assert.h"

namespace vq::misc::sys {
namespace {

CQuitSignals* g_Active = nullptr;

// The quit signals the program was not started to ignore. One the starting shell set to "ignore"
// (nohup's hang-up, Ctrl+C for a background job of a script) is left as it is: blocked, it would
// be queued and read all the same, and the game would end on what it was told to survive.
sigset_t QuitSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction action {};
    if (::sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_IGN) continue;
    sigaddset(&set, signal);
  }
  return set;
}

}  // namespace

CQuitSignals::CQuitSignals() {
  VQ_ASSERT(g_Active == nullptr);
  const sigset_t set = QuitSet();
  ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
  m_Fd = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
  if (m_Fd < 0) {
    // Unread, a blocked signal would be lost: they keep their usual handling instead.
    std::fprintf(stderr, "k47: quit signals cannot be read (%s): they are handled as they come\n", std::strerror(errno));
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    return;
  }
  g_Active = this;
}

CQuitSignals::~CQuitSignals() {
  if (g_Active == this) g_Active = nullptr;
  if (m_Fd >= 0) ::close(m_Fd);
}

CQuitSignals* CQuitSignals::Active() { return g_Active; }

bool CQuitSignals::Take() {
  bool taken = false;
  signalfd_siginfo info{};
  for (;;) {
    const ssize_t read = ::read(m_Fd, &info, sizeof(info));
    if (read == ssize_t(sizeof(info))) {
      taken = true;
      m_Taken = true;
    } else if (read < 0 && errno == EINTR) {
      continue;
    } else {
      return taken;
    }
  }
}

bool CQuitSignals::IsRequested() const {
  if (m_Taken) return true;
  pollfd waiting{m_Fd, POLLIN, 0};
  return m_Fd >= 0 && ::poll(&waiting, 1, 0) > 0 && (waiting.revents & POLLIN);
}

}  // namespace vq::misc::sys

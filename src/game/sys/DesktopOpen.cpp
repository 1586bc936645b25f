#include "game/sys/DesktopOpen.h"

#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

#include "vq/diag/Log.h"
#include "vq/misc/sys/Spawn.h"

namespace k47::sys {

namespace {

std::mutex g_StartedLock;
std::vector<pid_t> g_Started;

// Openers started earlier that have ended are reaped here, so none stays a zombie while the
// game runs and no call ever waits for one.
void ReapEndedOpeners() {
  std::vector<pid_t> running;
  for (pid_t pid : g_Started)
    if (waitpid(pid, nullptr, WNOHANG) == 0) running.push_back(pid);
  g_Started.swap(running);
}

}  // namespace

bool OpenWithDesktop(const std::string& _path) {
  std::lock_guard<std::mutex> lock(g_StartedLock);
  ReapEndedOpeners();
  int error = 0;
  const pid_t pid = vq::misc::sys::SpawnProgram({"xdg-open", _path}, {}, error);
  if (pid < 0) {
    VQ_LOG("app", vq::diag::LogWarning, "Cannot start xdg-open to open \"%s\": %s", _path.c_str(),
           std::strerror(error));
    return false;
  }
  g_Started.push_back(pid);
  return true;
}

}  // namespace k47::sys

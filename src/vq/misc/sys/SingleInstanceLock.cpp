#include "vq/misc/sys/SingleInstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "vq/diag/Log.h"

namespace vq::misc::sys {

std::string RuntimeFolder(const std::string& _fallback) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  return runtime && *runtime ? std::string(runtime) : _fallback;
}

std::string CSingleInstanceLock::SafeFileName(const std::string& _product) {
  std::string name = _product;
  for (char& c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '_' || c == '.';
    if (!ok) c = '_';
  }
  if (!name.empty() && name[0] == '.') name[0] = '_';
  return name;
}

CSingleInstanceLock::~CSingleInstanceLock() { Release(); }

bool CSingleInstanceLock::Acquire(const std::string& _folder, const std::string& _product) {
  Release();
  const std::string name = SafeFileName(_product);
  m_LockPath = _folder + "/" + name + "MutexVQ.lock";
  m_SocketPath = _folder + "/Notify" + name + ".sock";
  const int fd = ::open(m_LockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    VQ_LOG("app", diag::LogWarning, "single instance: cannot open \"%s\": %s", m_LockPath,
           std::strerror(errno));
    return true;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    NotifyRunning(m_SocketPath);
    return false;
  }
  m_LockFd = fd;
  Listen();
  return true;
}

void CSingleInstanceLock::Listen() {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (m_SocketPath.size() >= sizeof(address.sun_path)) {
    VQ_LOG("app", diag::LogWarning, "single instance: socket path too long: \"%s\"", m_SocketPath);
    return;
  }
  std::memcpy(address.sun_path, m_SocketPath.c_str(), m_SocketPath.size() + 1);
  // We hold the lock, so a socket file left here belongs to a process that is gone.
  ::unlink(m_SocketPath.c_str());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0) {
    VQ_LOG("app", diag::LogWarning, "single instance: cannot listen on \"%s\": %s", m_SocketPath,
           std::strerror(errno));
    ::close(fd);
    return;
  }
  m_ListenFd = fd;
}

void CSingleInstanceLock::NotifyRunning(const std::string& _socketPath) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (_socketPath.size() >= sizeof(address.sun_path)) return;
  std::memcpy(address.sun_path, _socketPath.c_str(), _socketPath.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    const char note = 'N';
    [[maybe_unused]] const ssize_t sent = ::send(fd, &note, 1, MSG_NOSIGNAL);
  }
  ::close(fd);
}

bool CSingleInstanceLock::PollNotify() {
  if (m_ListenFd < 0) return false;
  bool notified = false;
  for (;;) {
    const int client = ::accept4(m_ListenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) break;
    notified = true;
    ::close(client);
  }
  return notified;
}

void CSingleInstanceLock::Release() {
  if (m_ListenFd >= 0) {
    ::close(m_ListenFd);
    m_ListenFd = -1;
    ::unlink(m_SocketPath.c_str());
  }
  if (m_LockFd >= 0) {
    ::close(m_LockFd);
    m_LockFd = -1;
  }
}

}  // namespace vq::misc::sys

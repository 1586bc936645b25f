#include "vq/misc/sys/SingleInstanceLock.h"

#include <fcntl.h>
#include <poll.h>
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
  // Percent-encoding keeps two different names apart ("Игра" and "Сказ" must not share a
  // lock), and '%' itself is encoded so that no encoded name can be another name's plain text.
  static const char digits[] = "0123456789ABCDEF";
  std::string name;
  for (std::size_t i = 0; i < _product.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(_product[i]);
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '_' || (c == '.' && i > 0);
    if (plain) {
      name += char(c);
    } else {
      name += '%';
      name += digits[c >> 4];
      name += digits[c & 15];
    }
  }
  if (name.size() <= MaximumNameLength) return name;
  // The socket path has room for about a hundred bytes: a long name keeps its beginning and
  // adds a hash of the whole; '~' never appears in a name kept whole.
  u64 hash = 14695981039346656037ull;  // FNV-1a
  for (const char c : _product) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  std::string cut = name.substr(0, MaximumNameLength - 17);
  // A cut inside an escape would leave a dangling '%'.
  const std::size_t escape = cut.rfind('%');
  if (escape != std::string::npos && escape + 3 > cut.size()) cut.resize(escape);
  cut += '~';
  for (int shift = 60; shift >= 0; shift -= 4) cut += digits[(hash >> shift) & 15];
  return cut;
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
  // Asked at every frame: a failing accept would allocate and free a socket each time, a
  // readiness check costs nothing while no second start knocks.
  pollfd listening{m_ListenFd, POLLIN, 0};
  if (::poll(&listening, 1, 0) <= 0) return false;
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

// Detects a second start of the same product: a lock file held with flock for the life of
// the process, and a Unix socket on which the running instance hears that it should come
// forward.
#pragma once
#include <cstddef>
#include <string>

#include "vq/misc/Types.h"

namespace vq::misc::sys {

class CSingleInstanceLock {
 public:
  CSingleInstanceLock() = default;
  ~CSingleInstanceLock();
  CSingleInstanceLock(const CSingleInstanceLock&) = delete;
  CSingleInstanceLock& operator=(const CSingleInstanceLock&) = delete;

  // Takes the product's lock in _folder. When another process holds it, that process is
  // notified and false is returned. Folder problems are logged and let the program run.
  bool Acquire(const std::string& _folder, const std::string& _product);
  // True once for every notification received since the last call; never blocks.
  bool PollNotify();
  void Release();
  bool IsHeld() const { return m_LockFd >= 0; }

  // The longest product part of the lock and socket names.
  static constexpr std::size_t MaximumNameLength = 64;

  // The product name as it may appear in a file name, one name for each product name:
  // every byte but ASCII letters, digits, '-', '_' and a '.' after the first is written as
  // %XX, so a name from game.xml cannot point outside the folder; a longer name is cut and
  // followed by '~' and a hash of the whole name.
  static std::string SafeFileName(const std::string& _product);

 private:
  void Listen();
  static void NotifyRunning(const std::string& _socketPath);

  int m_LockFd = -1;
  int m_ListenFd = -1;
  std::string m_LockPath;
  std::string m_SocketPath;
};

// Where the lock and socket live: $XDG_RUNTIME_DIR when set, else the given fallback
// (the user's own data folder, never a shared temporary folder).
std::string RuntimeFolder(const std::string& _fallback);

}  // namespace vq::misc::sys

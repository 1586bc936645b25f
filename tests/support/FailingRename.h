// A safe save whose final rename fails (as on a full or read-only disk), while the object
// lives: what a failed save leaves behind, for every writer that saves safely.
#pragma once
#include <cerrno>

#include "vq/misc/sys/SafeSave.h"

namespace k47test {

class FailingRename {
 public:
  FailingRename() { m_Previous = vq::misc::sys::SetReplaceFileStep(&Refuse); }
  ~FailingRename() { vq::misc::sys::SetReplaceFileStep(m_Previous); }
  FailingRename(const FailingRename&) = delete;
  FailingRename& operator=(const FailingRename&) = delete;

 private:
  static int Refuse(const char*, const char*) {
    errno = EIO;
    return -1;
  }
  vq::misc::sys::ReplaceFileStep m_Previous;
};

}  // namespace k47test

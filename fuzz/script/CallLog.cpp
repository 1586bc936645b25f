/*
 * Writes each line to a file opened for appending, and once more than kRotateBytes have gone in,
 * renames it to "<path>.1" (replacing any older copy) and starts an empty one. A file that cannot
 * be opened is reported on stderr, and Line then writes nothing.
 */
#include "CallLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace k47fuzz {

CCallLog::CCallLog(const std::string& _path) : m_Path(_path) { Open(); }

CCallLog::~CCallLog() {
  if (m_File >= 0) ::close(m_File);
}

void CCallLog::Open() {
  m_File = ::open(m_Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
  if (m_File < 0) std::fprintf(stderr, "script fuzzer: cannot write the call log %s\n", m_Path.c_str());
  m_Written = 0;
}

void CCallLog::Line(const std::string& _text) {
  // The check comes before the write, so a file can end at most one line past the limit.
  if (m_Written > kRotateBytes) {
    ::close(m_File);
    std::rename(m_Path.c_str(), (m_Path + ".1").c_str());
    Open();
  }
  if (m_File < 0) return;
  const std::string line = _text + "\n";
  for (std::size_t done = 0; done < line.size();) {
    const ssize_t wrote = ::write(m_File, line.data() + done, line.size() - done);
    if (wrote <= 0) return;
    done += std::size_t(wrote);
  }
  m_Written += std::int64_t(line.size());
}

}  // namespace k47fuzz

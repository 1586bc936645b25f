#include "vq/diag/Log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "vq/misc/Utf.h"
#include "vq/misc/sys/Clock.h"

namespace vq::diag {

CLog* CLog::Instance() {
  // Never destroyed: exit-time destructors of other globals still write to it.
  static CLog* s_Log = new CLog();
  return s_Log;
}

void CLog::Open(const char16_t* _path) {
  {
    std::lock_guard<std::mutex> lock(m_Lock);
    if (m_File) {
      std::fclose(m_File);
      m_File = nullptr;
    }
    m_StartTick = misc::sys::GetTickCount();
    const std::string path = misc::Utf16ToUtf8(_path ? _path : u"");
    // The log belongs to the player: readable by the user only.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) m_File = ::fdopen(fd, "w");
    if (!m_File) {
      if (fd >= 0) ::close(fd);
      std::fprintf(stderr, "k47: cannot open the log file \"%s\": %s; log lines are dropped\n",
                   path.c_str(), std::strerror(errno));
      return;
    }
  }
  Write("log", LogInfo, "log created");
}

void CLog::Flush() {
  std::lock_guard<std::mutex> lock(m_Lock);
  if (m_File) std::fflush(m_File);
}

void CLog::Close() {
  if (!m_File) return;
  Write("log", LogInfo, "log destroyed");
  std::lock_guard<std::mutex> lock(m_Lock);
  std::fclose(m_File);
  m_File = nullptr;
}

std::string CLog::FormatPrefix(u32 _elapsedMs, const char* _channel, int _level) {
  const u32 hours = _elapsedMs / 3600000u;
  const u32 minutes = (_elapsedMs / 60000u) % 60u;
  const u32 seconds = (_elapsedMs / 1000u) % 60u;
  const u32 millis = _elapsedMs % 1000u;
  return misc::Format("[%02i:%02i:%02i:%03i][%s][%i]: ", hours, minutes, seconds, millis,
                      _channel ? _channel : "", _level);
}

void CLog::WriteLine(const char* _channel, int _level, const std::string& _text) {
  std::lock_guard<std::mutex> lock(m_Lock);
  if (!m_File) return;
  const std::string prefix =
      FormatPrefix(misc::sys::GetTickCount() - m_StartTick, _channel, _level);
  std::fwrite(prefix.data(), 1, prefix.size(), m_File);
  std::fwrite(_text.data(), 1, _text.size(), m_File);
  std::fputc('\n', m_File);
  if (_level >= LogError) std::fflush(m_File);
}

void CLog::WriteLineW(const char* _channel, int _level, const std::u16string& _text) {
  WriteLine(_channel, _level, misc::Utf16ToUtf8(_text));
}

}  // namespace vq::diag

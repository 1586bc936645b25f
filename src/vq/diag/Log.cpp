/*
 * Keeps one process-wide log that writes timestamped lines to a file or to stderr. While m_Keeping
 * is set and nothing is open, lines wait in memory up to KeptLinesMax, with a count of those
 * dropped. They are then replayed into the destination (Open, WriteToStderr) or printed on stderr
 * (StayClosed, a failed Open). Lines below error level are flushed lazily: the first unflushed
 * line starts a timer, and a later write or FlushIfDue flushes once FlushDelayMs has passed;
 * errors flush at once. Public methods take the mutex; the helpers they call expect it held.
 */
#include "vq/diag/Log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "vq/misc/Utf.h"
#include "vq/misc/sys/Clock.h"

namespace vq::diag {

namespace {
// Opens every line this program writes on stderr.
constexpr const char* kStderrTag = "k47: ";
}  // namespace

CLog* CLog::Instance() {
  // Never destroyed: exit-time destructors of other globals still write to it.
  static CLog* s_Log = new CLog();
  return s_Log;
}

void CLog::Open(const char16_t* _path) {
  std::lock_guard<std::mutex> lock(m_Lock);
  CloseFile();
  const u32 now = misc::sys::GetTickCount();
  const std::string path = misc::Utf16ToUtf8(_path ? _path : u"");
  // The log belongs to the player: readable by the user only.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd >= 0) m_File = ::fdopen(fd, "w");
  if (!m_File) {
    const int error = errno;
    // fdopen failed, so the descriptor was never handed to a stream and must be closed here.
    if (fd >= 0) ::close(fd);
    std::fprintf(stderr, "%scannot open the log file \"%s\": %s; log lines are dropped\n", kStderrTag,
                 path.c_str(), std::strerror(error));
    // Keeping stops here, so later lines are dropped until a destination opens.
    ReleaseKeptToStderr();
    return;
  }
  WriteKeptToFile(now);
  WriteToFile(now, "log", LogInfo, "log created");
}

void CLog::WriteToStderr() {
  std::lock_guard<std::mutex> lock(m_Lock);
  CloseFile();
  m_File = stderr;
  WriteKeptToFile(misc::sys::GetTickCount());
}

u32 CLog::GetProblemCount() {
  std::lock_guard<std::mutex> lock(m_Lock);
  return m_Problems;
}

void CLog::CloseFile() {
  // stderr is never closed, so a switch from WriteToStderr to a file leaves it usable.
  if (m_File && m_File != stderr) std::fclose(m_File);
  m_File = nullptr;
}

void CLog::WriteKeptToFile(u32 _now) {
  // The log's clock starts with its first line, kept or not.
  m_StartTick = m_Kept.empty() ? _now : m_Kept.front().tick;
  for (const KeptLine& line : m_Kept) WriteToFile(line.tick, line.channel.c_str(), line.level, line.text);
  if (m_KeptDropped)
    WriteToFile(_now, "log", LogWarning, misc::Format("%u more lines before the log opened were not kept",
                                                      static_cast<u32>(m_KeptDropped)));
  m_Kept.clear();
  m_KeptDropped = 0;
  m_Keeping = false;
}

void CLog::StayClosed() {
  std::lock_guard<std::mutex> lock(m_Lock);
  if (!m_File) ReleaseKeptToStderr();
}

void CLog::DiscardKeptLines() {
  std::lock_guard<std::mutex> lock(m_Lock);
  m_Kept.clear();
  m_KeptDropped = 0;
}

void CLog::ReleaseKeptToStderr() {
  const u32 start = m_Kept.empty() ? 0 : m_Kept.front().tick;
  for (const KeptLine& line : m_Kept) {
    // Lines kept by ReportLine were already printed on stderr when they were reported.
    if (line.onStderr) continue;
    const std::string prefix = FormatPrefix(line.tick - start, line.channel.c_str(), line.level);
    std::fprintf(stderr, "%s%s%s\n", kStderrTag, prefix.c_str(), line.text.c_str());
  }
  if (m_KeptDropped)
    std::fprintf(stderr, "%s%u more log lines were not kept\n", kStderrTag, static_cast<u32>(m_KeptDropped));
  m_Kept.clear();
  m_KeptDropped = 0;
  m_Keeping = false;
}

void CLog::Flush() {
  std::lock_guard<std::mutex> lock(m_Lock);
  if (m_File) std::fflush(m_File);
  m_Pending = false;
}

void CLog::FlushIfDue() { FlushIfDue(misc::sys::GetTickCount()); }

void CLog::FlushIfDue(u32 _nowTick) {
  std::lock_guard<std::mutex> lock(m_Lock);
  // Unsigned subtraction keeps the elapsed time right across a tick wraparound.
  if (m_File && m_Pending && _nowTick - m_PendingSince >= FlushDelayMs) {
    std::fflush(m_File);
    m_Pending = false;
  }
}

void CLog::Close() {
  if (m_File) Write("log", LogInfo, "log destroyed");
  std::lock_guard<std::mutex> lock(m_Lock);
  CloseFile();
  m_Pending = false;
  // Lines written after closing are kept again until a new destination opens.
  m_Keeping = true;
}

std::string CLog::FormatPrefix(u32 _elapsedMs, const char* _channel, int _level) {
  // For example, 3723004 ms gives 1 h, 2 min, 3 s and 4 ms, printed as [01:02:03:004].
  const u32 hours = _elapsedMs / 3600000u;
  const u32 minutes = (_elapsedMs / 60000u) % 60u;
  const u32 seconds = (_elapsedMs / 1000u) % 60u;
  const u32 millis = _elapsedMs % 1000u;
  return misc::Format("[%02i:%02i:%02i:%03i][%s][%i]: ", hours, minutes, seconds, millis,
                      _channel ? _channel : "", _level);
}

void CLog::Keep(const char* _channel, int _level, const std::string& _text, bool _onStderr) {
  // Once the buffer is full only the count grows; it later becomes one summary line.
  if (m_Kept.size() >= KeptLinesMax) {
    ++m_KeptDropped;
    return;
  }
  m_Kept.push_back({misc::sys::GetTickCount(), _channel ? _channel : "", _level, _text, _onStderr});
}

void CLog::WriteToFile(u32 _tick, const char* _channel, int _level, const std::string& _text) {
  const std::string prefix = FormatPrefix(_tick - m_StartTick, _channel, _level);
  std::fwrite(prefix.data(), 1, prefix.size(), m_File);
  std::fwrite(_text.data(), 1, _text.size(), m_File);
  std::fputc('\n', m_File);
  // Errors reach the file at once and end any pending delay.
  if (_level >= LogError) {
    std::fflush(m_File);
    m_Pending = false;
    return;
  }
  if (!m_Pending) {
    m_Pending = true;
    m_PendingSince = _tick;
  } else if (_tick - m_PendingSince >= FlushDelayMs) {
    std::fflush(m_File);
    m_Pending = false;
  }
}

void CLog::WriteLine(const char* _channel, int _level, const std::string& _text) {
  std::lock_guard<std::mutex> lock(m_Lock);
  // Warnings and errors count as problems even when the line itself is dropped.
  if (_level >= LogWarning) ++m_Problems;
  if (m_File)
    WriteToFile(misc::sys::GetTickCount(), _channel, _level, _text);
  else if (m_Keeping)
    Keep(_channel, _level, _text, false);
}

void CLog::WriteLineW(const char* _channel, int _level, const std::u16string& _text) {
  WriteLine(_channel, _level, misc::Utf16ToUtf8(_text));
}

void CLog::ReportLine(const char* _channel, const std::string& _text) {
  std::lock_guard<std::mutex> lock(m_Lock);
  ++m_Problems;
  // Reports always reach stderr. When the log is stderr, the write below prints them once, and
  // kept copies are marked so that ReleaseKeptToStderr skips them.
  if (m_File != stderr) std::fprintf(stderr, "%s%s\n", kStderrTag, _text.c_str());
  if (m_File)
    WriteToFile(misc::sys::GetTickCount(), _channel, LogError, _text);
  else if (m_Keeping)
    Keep(_channel, LogError, _text, true);
}

}  // namespace vq::diag

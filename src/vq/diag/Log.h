// The engine's text log: one line per message with the time since opening, the channel
// and the level. Lines of level 3 and above are flushed at once so a crash keeps them; the
// others reach the file within a second. Lines written before the log opens (the data pack
// and game.xml are read before the user data folder is known) are kept for it.
#pragma once
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "vq/misc/Format.h"
#include "vq/misc/Types.h"

namespace vq::diag {

// Scripts pass levels as numbers: with a fixed type none of them is undefined behaviour.
enum LogLevel : int { LogTrace = 0, LogInfo = 1, LogWarning = 2, LogError = 3 };

class CLog {
 public:
  // Lines kept before an opening, at most; later ones are only counted.
  static constexpr std::size_t KeptLinesMax = 512;
  // Lines below level 3 wait at most this long in the buffer while lines are written or
  // the frame loop runs (it calls FlushIfDue every pass).
  static constexpr u32 FlushDelayMs = 500;

  static CLog* Instance();

  // Starts a new, empty log file at the given path (UTF-16), writes the lines kept so far
  // and then "log created". When the file cannot be created, the reason and the kept lines
  // go to stderr and every later line is dropped.
  void Open(const char16_t* _path);
  // This run writes no log (the folder is unusable, or another instance owns it): the kept
  // lines go to stderr, later lines are dropped.
  void StayClosed();
  // For command-line tools: the kept lines and every later one go to stderr as they are
  // written, in the log's own form.
  void WriteToStderr();
  // Lines of level 2 and above written so far, whether or not a log was open: what a tool
  // counts as left out or unreadable.
  u32 GetProblemCount();
  // Forgets the kept lines (a log opened for one purpose that wants only its own lines).
  void DiscardKeptLines();
  void Flush();
  // Flushes when a line has waited FlushDelayMs by the tick count now (or the one given).
  void FlushIfDue();
  void FlushIfDue(u32 _nowTick);
  // Writes "log destroyed" and closes the file; lines are kept again for a next opening.
  void Close();
  bool IsOpen() const { return m_File != nullptr; }

  template <class... A>
  void Write(const char* _channel, int _level, const char* _format, const A&... _args) {
    if (!m_File && !m_Keeping) return;
    WriteLine(_channel, _level, vq::misc::Format(_format ? _format : "", _args...));
  }

  template <class... A>
  void WriteW(const char* _channel, int _level, const char16_t* _format, const A&... _args) {
    if (!m_File && !m_Keeping) return;
    WriteLineW(_channel, _level, vq::misc::FormatW(_format ? _format : u"", _args...));
  }

  // A problem the user must learn of even without reading the log: an error line that also
  // goes to stderr.
  template <class... A>
  void Report(const char* _channel, const char* _format, const A&... _args) {
    ReportLine(_channel, vq::misc::Format(_format ? _format : "", _args...));
  }

  // Writes an already formatted text (UTF-8) as one line.
  void WriteLine(const char* _channel, int _level, const std::string& _text);
  void WriteLineW(const char* _channel, int _level, const std::u16string& _text);
  void ReportLine(const char* _channel, const std::string& _text);

  // "[hh:mm:ss:mmm][channel][level]: " for the given time since opening; hours do not wrap.
  static std::string FormatPrefix(u32 _elapsedMs, const char* _channel, int _level);

 private:
  struct KeptLine {
    u32 tick;
    std::string channel;
    int level;
    std::string text;
    bool onStderr;  // reported there already
  };

  CLog() = default;
  void Keep(const char* _channel, int _level, const std::string& _text, bool _onStderr);
  // Writes the kept lines to stderr and stops keeping; the caller holds the lock.
  void ReleaseKeptToStderr();
  void WriteToFile(u32 _tick, const char* _channel, int _level, const std::string& _text);
  // The caller holds the lock.
  void CloseFile();
  void WriteKeptToFile(u32 _now);

  std::FILE* m_File = nullptr;
  u32 m_Problems = 0;
  u32 m_StartTick = 0;
  // While no file is open: lines are kept for the next opening, or (once the log was given
  // up) dropped.
  bool m_Keeping = true;
  std::vector<KeptLine> m_Kept;
  std::size_t m_KeptDropped = 0;
  // Tick of the oldest line not yet flushed; meaningful while m_Pending.
  bool m_Pending = false;
  u32 m_PendingSince = 0;
  // The audio and file-watcher threads report errors too; lines must not interleave.
  std::mutex m_Lock;
};

}  // namespace vq::diag

#define VQ_LOG(channel, level, ...) ::vq::diag::CLog::Instance()->Write(channel, level, __VA_ARGS__)

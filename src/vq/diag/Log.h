// The engine's text log: one line per message with the time since opening, the channel
// and the level. Lines of level 3 and above are flushed at once so a crash keeps them.
#pragma once
#include <cstdio>
#include <mutex>
#include <string>

#include "vq/misc/Format.h"
#include "vq/misc/Types.h"

namespace vq::diag {

enum LogLevel { LogTrace = 0, LogInfo = 1, LogWarning = 2, LogError = 3 };

class CLog {
 public:
  static CLog* Instance();

  // Starts a new, empty log file at the given path (UTF-16). When the file cannot be
  // created every later line is dropped; one note goes to stderr.
  void Open(const char16_t* _path);
  void Flush();
  void Close();
  bool IsOpen() const { return m_File != nullptr; }

  template <class... A>
  void Write(const char* _channel, int _level, const char* _format, const A&... _args) {
    if (!m_File) return;
    WriteLine(_channel, _level, vq::misc::Format(_format ? _format : "", _args...));
  }

  template <class... A>
  void WriteW(const char* _channel, int _level, const char16_t* _format, const A&... _args) {
    if (!m_File) return;
    WriteLineW(_channel, _level, vq::misc::FormatW(_format ? _format : u"", _args...));
  }

  // Writes an already formatted text (UTF-8) as one line.
  void WriteLine(const char* _channel, int _level, const std::string& _text);
  void WriteLineW(const char* _channel, int _level, const std::u16string& _text);

  // "[hh:mm:ss:mmm][channel][level]: " for the given time since opening; hours do not wrap.
  static std::string FormatPrefix(u32 _elapsedMs, const char* _channel, int _level);

 private:
  CLog() = default;

  std::FILE* m_File = nullptr;
  u32 m_StartTick = 0;
  // The audio and file-watcher threads report errors too; lines must not interleave.
  std::mutex m_Lock;
};

}  // namespace vq::diag

#define VQ_LOG(channel, level, ...) ::vq::diag::CLog::Instance()->Write(channel, level, __VA_ARGS__)

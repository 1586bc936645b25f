// The script fuzzer's call log: every call is written, with one system call, before it is
// made, so after a crash, an assertion or a hang the file's last line names the call that
// did it. The file is started again beside a copy of its older lines once it grows large.
#pragma once
#include <cstdint>
#include <string>

namespace k47fuzz {

class CCallLog {
 public:
  // Bytes kept in one file before it becomes "<path>.1" and a new one starts.
  static constexpr std::int64_t kRotateBytes = 8 << 20;

  explicit CCallLog(const std::string& _path);
  ~CCallLog();
  CCallLog(const CCallLog&) = delete;
  CCallLog& operator=(const CCallLog&) = delete;

  void Line(const std::string& _text);
  const std::string& Path() const { return m_Path; }

 private:
  void Open();

  std::string m_Path;
  int m_File = -1;
  std::int64_t m_Written = 0;
};

}  // namespace k47fuzz

// Shared helpers of the test programs: temporary folders, a captured log and a recorder
// of assertions (an unexpected assertion fails the running test).
#pragma once
#include <string>
#include <vector>

namespace k47test {

// Headless devices (offscreen video, software GL, null audio) and the failing assertion sink.
void InstallTestEnvironment();

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return m_Path; }
  std::string File(const std::string& _name) const { return m_Path + "/" + _name; }

 private:
  std::string m_Path;
};

std::string ReadFile(const std::string& _path);
void WriteFile(const std::string& _path, const std::string& _content);
// Path of a committed test fixture under tests/data.
std::string DataPath(const std::string& _relative);

// Opens the engine log on a temporary file for the lifetime of the object.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  // Everything logged so far (the log is flushed first).
  std::string Text() const;
  bool Contains(const std::string& _fragment) const;
  const std::string& Path() const { return m_Path; }

 private:
  TempDir m_Dir;
  std::string m_Path;
};

// While alive, what the process writes on stderr goes to a file instead.
class StderrCapture {
 public:
  StderrCapture();
  ~StderrCapture();
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;
  std::string Text() const;

 private:
  TempDir m_Dir;
  int m_Saved = -1;
};

struct AssertionRecord {
  std::string expression;  // UTF-8
  std::string file;
  int line = 0;
};

// While alive, failed assertions are collected here instead of failing the test.
class AssertionRecorder {
 public:
  AssertionRecorder();
  ~AssertionRecorder();
  const std::vector<AssertionRecord>& Records() const { return m_Records; }
  bool Saw(const std::string& _expression) const;
  std::size_t Count() const { return m_Records.size(); }

 private:
  std::vector<AssertionRecord> m_Records;
};

}  // namespace k47test

// Runs a test inside a fresh temporary working folder, as the game runs in its own.
#pragma once
#include <filesystem>
#include <string>

#include "support/TestSupport.h"

namespace k47test {

class WorkingFolder {
 public:
  WorkingFolder() : m_Previous(std::filesystem::current_path()) {
    std::filesystem::current_path(m_Dir.Path());
  }
  ~WorkingFolder() { std::filesystem::current_path(m_Previous); }
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

  // Writes a file given relative to the working folder.
  void Put(const std::string& _relative, const std::string& _bytes) const {
    WriteFile(m_Dir.File(_relative), _bytes);
  }
  bool Exists(const std::string& _relative) const {
    return std::filesystem::exists(m_Dir.File(_relative));
  }

 private:
  TempDir m_Dir;
  std::filesystem::path m_Previous;
};

}  // namespace k47test

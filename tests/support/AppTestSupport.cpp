#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "support/AppTestSupport.h"

namespace k47test {

CWorkingFolder::CWorkingFolder(const std::string& _gameXml) {
  m_OldFolder = std::filesystem::current_path().string();
  WriteFile(m_Dir.File("game.xml"), _gameXml);
  std::filesystem::create_directories(m_Dir.File("run"));
  std::filesystem::permissions(m_Dir.File("run"), std::filesystem::perms::owner_all);
  ::setenv("XDG_DATA_HOME", m_Dir.File("data").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", m_Dir.File("run").c_str(), 1);
  std::filesystem::current_path(m_Dir.Path());
}

CWorkingFolder::~CWorkingFolder() { std::filesystem::current_path(m_OldFolder); }

std::string CWorkingFolder::DataFolder(const std::string& _company, const std::string& _product) const {
  return m_Dir.File("data") + "/" + _company + "/" + _product;
}

}  // namespace k47test

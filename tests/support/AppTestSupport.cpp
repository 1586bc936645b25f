/*
 * Implements the working folder and the windowed start that whole-program tests use. The folder's
 * constructor writes game.xml, makes a private run folder, points the XDG data and runtime
 * variables into the temporary directory and then moves the process there. Its destructor moves
 * back. StartWindowed initialises the application and opens its window, reporting each failed step
 * as a test failure.
 */
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "vq/graphics/Renderer.h"

#include "support/AppTestSupport.h"

namespace k47test {

CWorkingFolder::CWorkingFolder(const std::string& _gameXml) {
  // Saved before the directory changes, so the destructor can return the whole process to where it
  // started.
  m_OldFolder = std::filesystem::current_path().string();
  WriteFile(m_Dir.File("game.xml"), _gameXml);
  std::filesystem::create_directories(m_Dir.File("run"));
  // Owner-only access, as the XDG base directory rules require of a runtime folder.
  std::filesystem::permissions(m_Dir.File("run"), std::filesystem::perms::owner_all);
  ::setenv("XDG_DATA_HOME", m_Dir.File("data").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", m_Dir.File("run").c_str(), 1);
  // This changes the current directory of the whole process until the destructor runs.
  std::filesystem::current_path(m_Dir.Path());
}

CWorkingFolder::~CWorkingFolder() { std::filesystem::current_path(m_OldFolder); }

std::string CWorkingFolder::DataFolder(const std::string& _company, const std::string& _product) const {
  return m_Dir.File("data") + "/" + _company + "/" + _product;
}

vq::core::CStandaloneApplicationWindows* StartWindowed(vq::core::CApplication& _app, bool _installAdapter) {
  if (_installAdapter) _app.SetSystemIntegration(new vq::core::CStandaloneApplicationWindows(false));
  const bool initialised = _app.Init();
  // Read back from the application, so this is also the adapter the application installed itself
  // when _installAdapter is false.
  auto* adapter = static_cast<vq::core::CStandaloneApplicationWindows*>(_app.GetSystemIntegration());
  if (!initialised) {
    ADD_FAILURE() << "the application did not initialise";
    return nullptr;
  }
  // Set before the screen mode change, to the same 1024x768 the window opens with.
  _app.GetRenderer()->SetSourceResolution(1024, 768);
  if (!_app.ChangeScreenMode(false, true, 1024, 768)) {
    ADD_FAILURE() << "the window did not open";
    return nullptr;
  }
  return adapter;
}

}  // namespace k47test

// A working folder with game.xml and private user folders, and an application that stops
// itself after a number of frames: what a whole-program test needs.
#pragma once
#include <string>

#include "support/TestSupport.h"
#include "vq/core/Application.h"
#include "vq/core/sdl/StandaloneApplicationWindows.h"

namespace k47test {

class CWorkingFolder {
 public:
  explicit CWorkingFolder(const std::string& _gameXml);
  ~CWorkingFolder();
  std::string DataFolder(const std::string& _company, const std::string& _product) const;
  const std::string& Path() const { return m_Dir.Path(); }

 private:
  TempDir m_Dir;
  std::string m_OldFolder;
};

class CFrameCountingApp : public vq::core::CApplication {
 public:
  explicit CFrameCountingApp(int _stopAfter) : m_StopAfter(_stopAfter) {}
  void OnUpdate() override {
    if (++m_Frames == m_StopAfter) Stop();
  }
  int Frames() const { return m_Frames; }

 private:
  int m_StopAfter;
  int m_Frames = 0;
};

// Initialises the application and opens its 1024x768 window, first installing a stand-alone
// adapter unless the application installs its own. Returns the adapter, or null (with a test
// failure) when a step fails; the caller shuts down and deletes the adapter.
vq::core::CStandaloneApplicationWindows* StartWindowed(vq::core::CApplication& _app,
                                                      bool _installAdapter = true);

}  // namespace k47test

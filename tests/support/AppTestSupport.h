// A working folder with game.xml and private user folders, and an application that stops
// itself after a number of frames: what a whole-program test needs.
#pragma once
#include <string>

#include "support/TestSupport.h"
#include "vq/core/Application.h"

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

}  // namespace k47test

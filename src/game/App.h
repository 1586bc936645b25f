// The game's application: installs the stand-alone adapter, limits the frame rate and adds
// the game's own keys and per-frame work to the engine's application.
#pragma once
#include "vq/core/Application.h"

namespace k47 {

class CApp : public vq::core::CApplication {
 public:
  // Frame-rate limits the debug keys move between, in steps.
  static constexpr unsigned kDefaultFps = 50;
  static constexpr unsigned kMinFps = 5;
  static constexpr unsigned kFpsStep = 5;

  bool Init() override;
  void OnStop() override;
  void OnSystemEvent() override;
  // Reloads changed scripts, then runs the script threads before the scene effects they may
  // have started.
  void OnUpdate() override;

  // Called once by the loading window when loading has ended: custom cursors on and loaded,
  // then the scripts' "Run" takes the game over.
  void OnLoaded();

  unsigned GetFrameLimit() const { return m_FrameLimit; }

 private:
  unsigned m_FrameLimit = kDefaultFps;
};

}  // namespace k47

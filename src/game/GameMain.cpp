/*
 * Runs the game from start-up through the message loop to shutdown, with the loading window as the
 * first main window.
 */
#include "game/GameMain.h"

#include <string>

#include "game/App.h"
#include "game/LoadWindow.h"
#include "vq/core/Settings.h"
#include "vq/diag/Log.h"
#include "vq/misc/sys/FileSystem.h"

namespace k47 {

boost::intrusive_ptr<CLoadWindow> CreateLoadWindow(const vq::core::CSettingsGroup& _settings) {
  boost::intrusive_ptr<CLoadWindow> window(new CLoadWindow());
  window->Load(_settings.GetChildByAttribute("window", "id", "loading", true), _settings.GetChild("GUITemplates"));
  return window;
}

int RunGame() {
  CApp app;
  std::u16string folder;
  // Only the intro's branch receives it, and it finds its logos relative to the working folder.
  if (!vq::misc::sys::GetCurrentFolder(folder))
    VQ_LOG("app", vq::diag::LogWarning, "the working folder cannot be read");
  app.SetStartupFolder(folder);
  const bool started = app.Init();
  if (started) {
    // The loading window is made only after a successful Init, from the application's settings.
    boost::intrusive_ptr<CLoadWindow> window = CreateLoadWindow(app.GetSettings());
    app.SetMainWindow(window);
    app.Run();
  }
  app.DoShutdown();
  return started ? 0 : 1;
}

}  // namespace k47

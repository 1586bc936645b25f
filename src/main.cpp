// Program entry of k47_dev and k47_release: the working folder is the current folder.
#include "game/App.h"
#include "vq/graphics/Renderer.h"

namespace {

constexpr unsigned kLogicalWidth = 1024;
constexpr unsigned kLogicalHeight = 768;

}  // namespace

// Exits with 1 when the application could not start (another instance runs, say), else 0.
int main() {
  k47::CApp app;
  const bool started = app.Init();
  if (started) {
    app.GetRenderer()->SetSourceResolution(kLogicalWidth, kLogicalHeight);
    app.ChangeScreenMode(false, true, kLogicalWidth, kLogicalHeight);
    app.Run();
  }
  app.DoShutdown();
  return started ? 0 : 1;
}

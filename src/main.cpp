// Program entry of k47_dev and k47_release: the working folder is the current folder.
#include "App.h"
#include "vq/graphics/Renderer.h"
#include "vq/sound/OpenAlPool.h"

namespace {

constexpr unsigned kLogicalWidth = 1024;
constexpr unsigned kLogicalHeight = 768;

}  // namespace

int main() {
  k47::CApp app;
  if (app.Init()) {
    app.GetRenderer()->SetSourceResolution(kLogicalWidth, kLogicalHeight);
    app.ChangeScreenMode(false, true, kLogicalWidth, kLogicalHeight);
    app.Run();
  }
  app.DoShutdown();
  // The audio update thread must be joined before the process's exit handlers run.
  vq::sound::ShutdownOpenAL();
  return 0;
}

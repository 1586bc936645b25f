// Program entry of k47_dev and k47_release: the working folder is the current folder.
#include "game/App.h"
#include "vq/graphics/Renderer.h"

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
  return 0;
}

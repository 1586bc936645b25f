// Opens the program's real window on an X server, draws a frame and reads the screen back
// through X itself. Without a display (the ordinary headless run) the test is skipped; CTest
// runs it once more under Xvfb.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/AppTestSupport.h"
#include "vq/core/sdl/StandaloneApplicationWindows.h"
#include "vq/graphics/Renderer.h"
#include "vq/gui/BaseWindow.h"
#include "vq/misc/Poly.h"
#include "vq/misc/sys/Thread.h"

// Last: Xlib's macros (None, Bool, True, ...) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

constexpr vq::u32 kFillColor = 0xFF20C040;

class CFilledWindow : public vq::gui::CBaseWindow {
 public:
  void DoDraw(vq::graphics::CRenderer* _renderer) const override {
    _renderer->RenderFilledPoly4(vq::misc::Poly4FromRect(vq::misc::Rect<float>(0, 0, 1024, 768)), kFillColor);
  }
};

// The colour at the centre of the X screen, as 0xRRGGBB.
unsigned long ScreenCentre() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 0;
  const Window root = DefaultRootWindow(display);
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, root, &attributes);
  XImage* image = XGetImage(display, root, attributes.width / 2, attributes.height / 2, 1, 1, AllPlanes, ZPixmap);
  const unsigned long pixel = image ? XGetPixel(image, 0, 0) & 0xFFFFFF : 0;
  if (image) XDestroyImage(image);
  XCloseDisplay(display);
  return pixel;
}

}  // namespace

TEST(RealWindow, DrawsIntoAWindowOnTheXServer) {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (!std::getenv("DISPLAY") || (driver && std::string(driver) != "x11"))
    GTEST_SKIP() << "needs an X display (run under xvfb-run with SDL_VIDEODRIVER=x11)";
  k47test::CWorkingFolder folder("<?xml version='1.0'?><settings product=''/>");
  k47test::CFrameCountingApp app(5);
  vq::core::CStandaloneApplicationWindows* adapter = k47test::StartWindowed(app);
  ASSERT_NE(adapter, nullptr);
  app.SetMainWindow(new CFilledWindow());
  app.LimitFPS(50);
  app.Run();
  // The X server shows a presented frame a moment later; a loaded machine may need a few
  // more frames before the window is mapped and composed.
  unsigned long centre = ScreenCentre();
  for (int attempt = 0; attempt < 100 && centre != (kFillColor & 0xFFFFFF); ++attempt) {
    app.DoRender();
    vq::misc::sys::Sleep(50);
    centre = ScreenCentre();
  }
  EXPECT_EQ(centre, kFillColor & 0xFFFFFF) << std::hex << centre;
  app.DoShutdown();
  delete adapter;
}

// Opens the program's real window on an X server, draws a frame and reads the screen back
// through X itself. Without a display (the ordinary headless run) the test is skipped; CTest
// runs it once more under Xvfb.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "support/AppTestSupport.h"
#include "support/ChildProcess.h"
#include "vq/core/AudioManager.h"
#include "vq/core/sdl/StandaloneApplicationWindows.h"
#include "vq/graphics/Renderer.h"
#include "vq/gui/BaseWindow.h"
#include "vq/misc/Poly.h"
#include "vq/misc/sys/Thread.h"

// Last: Xlib's macros (None, Bool, True, ...) would break the headers above.
#include <SDL_syswm.h>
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

bool OnXServer() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  return std::getenv("DISPLAY") && (!driver || std::string(driver) == "x11");
}

constexpr const char* kNeedsX = "needs an X display (run under xvfb-run with SDL_VIDEODRIVER=x11)";

// After a few frames another client of the X server kills the program's connection, as a
// window manager's "force close" does; Xlib then ends the process from inside a frame.
class CKilledByAnotherClientApp : public k47test::CFrameCountingApp {
 public:
  CKilledByAnotherClientApp() : CFrameCountingApp(1000) {}
  void OnUpdate() override {
    if (Frames() == 3) {
      SDL_SysWMinfo info;
      SDL_VERSION(&info.version);
      if (SDL_GetWindowWMInfo(static_cast<SDL_Window*>(GetSystemIntegration()->GetWnd()), &info) &&
          info.subsystem == SDL_SYSWM_X11) {
        Display* other = XOpenDisplay(nullptr);
        XKillClient(other, info.info.x11.window);
        XSync(other, False);
        XCloseDisplay(other);
      }
    }
    CFrameCountingApp::OnUpdate();
  }
};

// An empty window (nothing but the scene's black): after a few frames another client paints
// the window white, which the following blank frames leave alone, as they are not sent again;
// then it asks the X server to expose the window, and the program sends its frame once more.
class CExposedEmptyWindowApp : public k47test::CFrameCountingApp {
 public:
  static constexpr int kPaintFrame = 5;
  static constexpr int kExposeFrame = 15;

  CExposedEmptyWindowApp() : CFrameCountingApp(kExposeFrame + 400) {}
  void OnUpdate() override {
    if (Frames() == kPaintFrame) m_Painted = PaintWhiteAndMaybeExpose(false);
    if (Frames() == kExposeFrame) {
      m_CentreBeforeExposure = ScreenCentre();
      PaintWhiteAndMaybeExpose(true);
    }
    if (Frames() > kExposeFrame && ScreenCentre() == 0) {
      m_BlackAgain = true;
      Stop();
    }
    CFrameCountingApp::OnUpdate();
  }
  bool Painted() const { return m_Painted; }
  unsigned long CentreBeforeExposure() const { return m_CentreBeforeExposure; }
  bool BlackAgain() const { return m_BlackAgain; }

 private:
  bool PaintWhiteAndMaybeExpose(bool _expose) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(GetSystemIntegration()->GetWnd()), &info) ||
        info.subsystem != SDL_SYSWM_X11)
      return false;
    Display* other = XOpenDisplay(nullptr);
    if (!other) return false;
    const Window window = info.info.x11.window;
    if (_expose) {
      XClearArea(other, window, 0, 0, 0, 0, True);
    } else {
      GC gc = XCreateGC(other, window, 0, nullptr);
      XSetForeground(other, gc, WhitePixel(other, DefaultScreen(other)));
      XFillRectangle(other, window, gc, 0, 0, 1024, 768);
      XFreeGC(other, gc);
    }
    XSync(other, False);
    XCloseDisplay(other);
    return true;
  }

  bool m_Painted = false;
  unsigned long m_CentreBeforeExposure = 0;
  bool m_BlackAgain = false;
};

}  // namespace

K47_CHILD_SCENARIO(ExposedEmptyWindow) {
  CExposedEmptyWindowApp app;
  if (!k47test::StartWindowed(app)) return 2;
  app.LimitFPS(50);
  app.Run();
  std::fprintf(stderr, "painted %d, centre before the exposure %06lx, black again %d\n", app.Painted() ? 1 : 0,
               app.CentreBeforeExposure(), app.BlackAgain() ? 1 : 0);
  const bool ok = app.Painted() && app.CentreBeforeExposure() == 0xFFFFFF && app.BlackAgain();
  app.DoShutdown();
  delete app.GetSystemIntegration();
  return ok ? 0 : 3;
}

TEST(RealWindow, AnEmptyWindowIsSentOnceAndAgainWhenTheXServerExposesIt) {
  if (!OnXServer()) GTEST_SKIP() << kNeedsX;
  k47test::CWorkingFolder folder("<?xml version='1.0'?><settings product=''/>");
  k47test::CChildProcess child(k47test::ScenarioCommand("ExposedEmptyWindow"));
  const k47test::ProcessEnd end = child.Wait(60);
  EXPECT_TRUE(end.Exited) << "signal " << end.Signal << "\n" << child.Errors();
  EXPECT_EQ(end.ExitCode, 0) << child.Errors();
}

K47_CHILD_SCENARIO(KilledByAnotherXClient) {
  CKilledByAnotherClientApp app;
  if (!k47test::StartWindowed(app) || !app.GetAudioManager()->IsAudioAvailable()) return 2;
  app.Run();
  return 0;
}

TEST(RealWindow, ConnectionKilledByAnotherClientStillClosesTheAudioDevice) {
  if (!OnXServer()) GTEST_SKIP() << kNeedsX;
  k47test::CWorkingFolder folder("<?xml version='1.0'?><settings product=''/>");
  k47test::CChildProcess child(k47test::ScenarioCommand("KilledByAnotherXClient"));
  const k47test::ProcessEnd end = child.Wait(60);
  const std::string errors = child.Errors();
  EXPECT_TRUE(end.Exited) << "signal " << end.Signal << "\n" << errors;
  EXPECT_NE(end.ExitCode, 0) << "Xlib ends the process when its connection breaks\n" << errors;
  EXPECT_NE(end.ExitCode, 2) << errors;
  EXPECT_EQ(errors.find("not closed"), std::string::npos) << errors;
}

TEST(RealWindow, DrawsIntoAWindowOnTheXServer) {
  if (!OnXServer()) GTEST_SKIP() << kNeedsX;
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

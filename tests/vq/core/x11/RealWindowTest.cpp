// Opens the program's real window on an X server, draws a frame and reads the screen back
// through X itself. Without a display (the ordinary headless run) the test is skipped; CTest
// runs it once more under Xvfb.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "support/AppTestSupport.h"
#include "support/ChildProcess.h"
#include "vq/core/AudioManager.h"
#include "vq/core/WindowMessages.h"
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

// An empty window (nothing but the scene's black). For each way the window's content can be
// lost, another client paints the window white, which the following blank frames leave alone,
// as they are not sent again; then the loss happens, and the program sends its frame again.
class CRepaintedEmptyWindowApp : public k47test::CFrameCountingApp {
 public:
  enum Loss { Exposure, SizeMessage, BackFromInactive, LossCount };
  static constexpr int kFirstPaint = 5;
  static constexpr int kBlankFramesAfterPaint = 10;
  static constexpr int kFramesToRepaint = 100;

  struct Outcome {
    bool painted = false;
    unsigned long centreBeforeLoss = 0;
    bool blackAgain = false;
  };

  CRepaintedEmptyWindowApp() : CFrameCountingApp(kFirstPaint + LossCount * (kBlankFramesAfterPaint + kFramesToRepaint)) {}
  void OnUpdate() override {
    if (m_Loss < LossCount) Step();
    CFrameCountingApp::OnUpdate();
  }
  const Outcome& Of(Loss _loss) const { return m_Outcomes[_loss]; }

 private:
  void Step() {
    Outcome& outcome = m_Outcomes[m_Loss];
    const int frame = Frames() - m_LossStart;
    if (frame == kFirstPaint) outcome.painted = WithOtherClient(false);
    if (frame == kFirstPaint + kBlankFramesAfterPaint) {
      outcome.centreBeforeLoss = ScreenCentre();
      LoseContent();
    }
    if (frame > kFirstPaint + kBlankFramesAfterPaint && ScreenCentre() == 0) outcome.blackAgain = true;
    if (outcome.blackAgain || frame == kFirstPaint + kBlankFramesAfterPaint + kFramesToRepaint) {
      m_Loss = static_cast<Loss>(m_Loss + 1);
      m_LossStart = Frames() - 1;
      if (m_Loss == LossCount) Stop();
    }
  }
  void LoseContent() {
    auto* adapter = static_cast<vq::core::CStandaloneApplicationWindows*>(GetSystemIntegration());
    using namespace vq::core::win;
    switch (m_Loss) {
      case Exposure:
        WithOtherClient(true);
        break;
      case SizeMessage:
        adapter->WindowProc(WM_SIZE, SIZE_RESTORED, 768u << 16 | 1024u);
        break;
      default:
        adapter->WindowProc(WM_ACTIVATEAPP, 0, 0);
        adapter->WindowProc(WM_ACTIVATEAPP, 1, 0);
        break;
    }
  }
  // Paints the window white from another client, or asks the X server to expose it.
  bool WithOtherClient(bool _expose) {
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

  Loss m_Loss = Exposure;
  int m_LossStart = 0;
  Outcome m_Outcomes[LossCount];
};

}  // namespace

K47_CHILD_SCENARIO(RepaintedEmptyWindow) {
  CRepaintedEmptyWindowApp app;
  if (!k47test::StartWindowed(app)) return 2;
  app.LimitFPS(50);
  app.Run();
  bool ok = true;
  const char* const names[] = {"exposure", "size message", "back from inactive"};
  for (int loss = 0; loss < CRepaintedEmptyWindowApp::LossCount; ++loss) {
    const auto& outcome = app.Of(static_cast<CRepaintedEmptyWindowApp::Loss>(loss));
    std::fprintf(stderr, "%s: painted %d, centre before %06lx, black again %d\n", names[loss],
                 outcome.painted ? 1 : 0, outcome.centreBeforeLoss, outcome.blackAgain ? 1 : 0);
    ok = ok && outcome.painted && outcome.centreBeforeLoss == 0xFFFFFF && outcome.blackAgain;
  }
  app.DoShutdown();
  delete app.GetSystemIntegration();
  return ok ? 0 : 3;
}

TEST(RealWindow, AnEmptyWindowIsSentOnceAndAgainWhenItsContentIsLost) {
  if (!OnXServer()) GTEST_SKIP() << kNeedsX;
  k47test::CWorkingFolder folder("<?xml version='1.0'?><settings product=''/>");
  k47test::CChildProcess child(k47test::ScenarioCommand("RepaintedEmptyWindow"));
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

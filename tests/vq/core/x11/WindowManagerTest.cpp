// The program's window under a window manager that frames it with a title bar and publishes no
// frame extents (twm), as on a player's desktop: a change of the screen mode that stays
// windowed (each Options OK and each choice of a player asks for one) keeps the window where it
// is. The test starts the window manager named by K47_WINDOW_MANAGER on the display (CTest's
// WindowManagerUnderXvfb does); the game runs in a child and writes where its window stood once
// framed and after each change. Skipped without an X display or a window manager to start.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/AppTestSupport.h"
#include "support/ChildProcess.h"
#include "support/TestSupport.h"

// Last: Xlib's macros (None, Bool, True, ...) would break the headers above.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using namespace k47test;

bool OnXServer() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  return std::getenv("DISPLAY") && (!driver || std::string(driver) == "x11");
}

const char* WindowManager() {
  const char* program = std::getenv("K47_WINDOW_MANAGER");
  return program && *program ? program : nullptr;
}

// As many as a player's Options OK and choices of a player make in a short session.
constexpr std::size_t kChanges = 3;
constexpr double kAnswerSeconds = 20;

// A connection of the test's own to the X server, closed at its end.
class CConnection {
 public:
  CConnection() : m_Display(XOpenDisplay(nullptr)) {}
  ~CConnection() {
    if (m_Display) XCloseDisplay(m_Display);
  }
  CConnection(const CConnection&) = delete;
  CConnection& operator=(const CConnection&) = delete;
  operator Display*() const { return m_Display; }

 private:
  Display* m_Display;
};

// Where a window's top-left corner lies on the screen, and its parent: the root until a window
// manager framed it.
struct Place {
  int x = 0;
  int y = 0;
  Window parent = 0;
};

Place PlaceOf(Display* _display, Window _window) {
  Place place;
  Window root = 0, child = 0, *children = nullptr;
  unsigned count = 0;
  if (XQueryTree(_display, _window, &root, &place.parent, &children, &count) && children) XFree(children);
  XTranslateCoordinates(_display, _window, root, 0, 0, &place.x, &place.y, &child);
  return place;
}

bool IsFramed(Display* _display, Window _window) {
  XWindowAttributes attributes{};
  return PlaceOf(_display, _window).parent != DefaultRootWindow(_display) &&
         XGetWindowAttributes(_display, _window, &attributes) && attributes.map_state == IsViewable;
}

// A small window of the test's own that the window manager frames too. A window manager handles
// the requests it is sent in order, so once a move of this window took effect, it has handled
// every request the game made before the move.
class CSentinel {
 public:
  explicit CSentinel(Display* _display) : m_Display(_display) {
    const int screen = DefaultScreen(_display);
    m_Window = XCreateSimpleWindow(_display, RootWindow(_display, screen), 0, 0, 40, 40, 0,
                                   BlackPixel(_display, screen), BlackPixel(_display, screen));
    XSizeHints hints{};
    hints.flags = USPosition;
    XSetWMNormalHints(_display, m_Window, &hints);
    XMapWindow(_display, m_Window);
    XSync(_display, False);
  }
  ~CSentinel() {
    XDestroyWindow(m_Display, m_Window);
    XSync(m_Display, False);
  }
  bool IsFramed() const { return ::IsFramed(m_Display, m_Window); }
  // Asks for the other of two places; the window manager puts the window at a fixed offset
  // from the place asked for, so it moves whatever that offset is.
  void Move() {
    m_From = PlaceOf(m_Display, m_Window).x;
    m_Asked = m_Asked == 0 ? 40 : 0;
    XMoveWindow(m_Display, m_Window, m_Asked, 0);
    XSync(m_Display, False);
  }
  bool Moved() const { return PlaceOf(m_Display, m_Window).x != m_From; }

 private:
  Display* m_Display;
  Window m_Window = 0;
  int m_Asked = 0;
  int m_From = 0;
};

// Waits until the window manager framed the game's window and SDL knows its place, writes
// that place, then asks for the windowed mode it has kChanges times and writes the place after
// each, once the window manager handled what the change asked and the game saw the outcome.
class CModeChangingApp : public CFrameCountingApp {
 public:
  CModeChangingApp() : CFrameCountingApp(-1), m_Sentinel(m_Display) {}
  bool Succeeded() const { return m_Succeeded; }

  void OnUpdate() override {
    CFrameCountingApp::OnUpdate();
    if (std::chrono::steady_clock::now() - m_StepStart > std::chrono::duration<double>(kAnswerSeconds)) {
      std::fprintf(stderr, "the window manager did not answer within %g s\n", kAnswerSeconds);
      Stop();
      return;
    }
    if (!Settled()) return;
    const Place place = PlaceOf(m_Display, GameWindow());
    std::fprintf(stderr, "%s %d %d\n", m_Done == 0 ? "framed" : "changed", place.x, place.y);
    if (m_Done == kChanges) {
      m_Succeeded = true;
      Stop();
      return;
    }
    ++m_Done;
    ChangeScreenMode(false, true, 1024, 768);
    XSync(GameDisplay(), False);
    m_Sentinel.Move();
    m_StepStart = std::chrono::steady_clock::now();
  }

 private:
  bool Settled() {
    if (!IsFramed(m_Display, GameWindow()) || !m_Sentinel.IsFramed()) return false;
    if (m_Done > 0 && !m_Sentinel.Moved()) return false;
    int x = 0, y = 0;
    SDL_GetWindowPosition(SdlWindow(), &x, &y);
    const Place place = PlaceOf(m_Display, GameWindow());
    return x == place.x && y == place.y;
  }
  SDL_Window* SdlWindow() { return static_cast<SDL_Window*>(GetSystemIntegration()->GetWnd()); }
  SDL_SysWMinfo Info() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    SDL_GetWindowWMInfo(SdlWindow(), &info);
    return info;
  }
  Window GameWindow() { return Info().info.x11.window; }
  Display* GameDisplay() { return Info().info.x11.display; }

  CConnection m_Display;
  CSentinel m_Sentinel;
  std::size_t m_Done = 0;
  bool m_Succeeded = false;
  std::chrono::steady_clock::time_point m_StepStart = std::chrono::steady_clock::now();
};

K47_CHILD_SCENARIO(WindowedModeChangesUnderAWindowManager) {
  CModeChangingApp app;
  if (!StartWindowed(app)) return 2;
  app.LimitFPS(50);
  app.Run();
  app.DoShutdown();
  delete app.GetSystemIntegration();
  return app.Succeeded() ? 0 : 3;
}

// The window manager, started on the display and stopped at the end; ready once it redirects
// the root window's children (it frames every window mapped from then on).
class CWindowManager {
 public:
  explicit CWindowManager(const char* _program)
      : m_Config(WriteConfig(m_Dir)), m_Process({_program, "-f", m_Config}) {}
  bool WaitUntilReady() {
    const CConnection display;
    return display && m_Process.WaitUntil(
                          [&] {
                            XWindowAttributes root{};
                            XGetWindowAttributes(display, DefaultRootWindow(static_cast<Display*>(display)), &root);
                            return (root.all_event_masks & SubstructureRedirectMask) != 0;
                          },
                          kAnswerSeconds);
  }
  std::string Errors() const { return m_Process.Errors(); }

 private:
  // As the window manager's own default configuration, which frames transient windows too (SDL
  // makes the game's window transient for the root), but for fonts every X server has; windows
  // placed where they ask (the game asks to be centred) or, without a place, anywhere at once
  // instead of where the user clicks.
  static std::string WriteConfig(const TempDir& _dir) {
    const std::string path = _dir.Path() + "/wmrc";
    WriteFile(path,
              "NoGrabServer\nDecorateTransients\nRandomPlacement\nTitleFont \"fixed\"\nMenuFont \"fixed\"\n"
              "IconFont \"fixed\"\nResizeFont \"fixed\"\nIconManagerFont \"fixed\"\n");
    return path;
  }

  TempDir m_Dir;
  std::string m_Config;
  CChildProcess m_Process;
};

}  // namespace

TEST(UnderWindowManager, AWindowedModeChangeKeepsTheWindowWhereItIs) {
  if (!OnXServer()) GTEST_SKIP() << "needs an X display (run under xvfb-run with SDL_VIDEODRIVER=x11)";
  if (!WindowManager()) GTEST_SKIP() << "needs a window manager to start (K47_WINDOW_MANAGER)";
  CWorkingFolder folder("<?xml version='1.0'?><settings product=''/>");
  CWindowManager manager(WindowManager());
  ASSERT_TRUE(manager.WaitUntilReady()) << "the window manager did not start\n" << manager.Errors();

  CChildProcess child(ScenarioCommand("WindowedModeChangesUnderAWindowManager"));
  const ProcessEnd end = child.Wait(120);
  const std::string errors = child.Errors();
  EXPECT_TRUE(end.Exited) << "signal " << end.Signal << "\n" << errors;
  EXPECT_EQ(end.ExitCode, 0) << errors;

  std::vector<std::string> places;
  std::istringstream in(errors);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("framed ", 0) == 0 || line.rfind("changed ", 0) == 0) places.push_back(line);
  ASSERT_FALSE(places.empty()) << errors;
  const std::string framed = places.front().substr(places.front().find(' '));
  std::vector<std::string> expected{"framed" + framed};
  expected.resize(1 + kChanges, "changed" + framed);
  EXPECT_EQ(places, expected) << errors;
}

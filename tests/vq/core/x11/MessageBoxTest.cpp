// Message boxes on a real X server, as a player who starts the game from a desktop meets
// them: a script error of a Lua state brings up the "Lua Error" box with its text, which
// Return closes, a tab and a carriage return in a text draw nothing of their own, the assertion
// dialog's Escape answers Ignore, and a quit signal closes a box as Escape would. The program
// shows them in a child process, with boxes on, while the test finds the window on the X
// server, reads its pixels and presses the key where the keyboard is: a window of the test's
// own, standing for the game's, holds the focus before the box comes up, and Xvfb has no window
// manager to move it, so the box must take the keyboard itself and give it back. Skipped
// without a display; CTest runs it under Xvfb.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "vq/diag/Message.h"
#include "vq/diag/MessageBackend.h"
#include "vq/lua/Lua.h"
#include "vq/misc/sys/QuitSignals.h"

// Last: Xlib's macros (None, Bool, True, ...) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace {

using namespace k47test;

bool OnXServer() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  return std::getenv("DISPLAY") && (!driver || std::string(driver) == "x11");
}

constexpr const char* kNeedsX = "needs an X display (run under xvfb-run with SDL_VIDEODRIVER=x11)";

K47_CHILD_SCENARIO(LuaErrorBox) {
  vq::diag::message::Supress(false);
  vq::lua::CLua lua("boxed", false);
  lua.Run("error('the chest is stuck', 0)");
  std::fprintf(stderr, "box closed\n");
  return 0;
}

// As the game shows its boxes: with its quit signals read, not handled.
K47_CHILD_SCENARIO(LuaErrorBoxOfAGameThatTakesQuitSignals) {
  vq::misc::sys::CQuitSignals quit;
  vq::diag::message::Supress(false);
  vq::lua::CLua lua("boxed", false);
  lua.Run("error('the chest is stuck', 0)");
  std::fprintf(stderr, "box closed, quit %s\n", quit.Take() ? "taken" : "lost");
  return 0;
}

// A box whose text K47_BOX_TEXT holds.
K47_CHILD_SCENARIO(BoxOfText) {
  vq::diag::message::Supress(false);
  const char* text = std::getenv("K47_BOX_TEXT");
  vq::diag::ShowPlatformMessageBox("Text", text ? text : "");
  return 0;
}

K47_CHILD_SCENARIO(AssertionDialog) {
  const vq::diag::AssertionChoice choice = vq::diag::ShowPlatformAssertionDialog("x > 0");
  std::fprintf(stderr, "choice %d\n", int(choice));
  return 0;
}

// A connection of the test's own to the X server, and what it sees there.
class CXScreen {
 public:
  CXScreen() : m_Display(XOpenDisplay(nullptr)) {}
  ~CXScreen() {
    if (m_Display) XCloseDisplay(m_Display);
  }
  bool IsOpen() const { return m_Display != nullptr; }

  // A viewable window named _name, a child of the root or of a window manager's frame there.
  Window Find(const char* _name) {
    Window found = 0;
    Visit(DefaultRootWindow(m_Display), 2, [&](Window _window) {
      char* name = nullptr;
      if (!found && XFetchName(m_Display, _window, &name) && name) {
        XWindowAttributes attributes{};
        if (std::string(name) == _name && XGetWindowAttributes(m_Display, _window, &attributes) &&
            attributes.map_state == IsViewable)
          found = _window;
        XFree(name);
      }
    });
    return found;
  }

  // The window's pixels (RGB), row by row; empty where they cannot be read.
  std::vector<unsigned long> Pixels(Window _window) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(m_Display, _window, &attributes);
    XImage* image = XGetImage(m_Display, _window, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                              AllPlanes, ZPixmap);
    std::vector<unsigned long> pixels;
    if (!image) return pixels;
    for (int y = 0; y < attributes.height; ++y)
      for (int x = 0; x < attributes.width; ++x) pixels.push_back(XGetPixel(image, x, y) & 0xFFFFFF);
    XDestroyImage(image);
    return pixels;
  }

  // The window's pixels once its text is drawn: some black, and unchanged between two reads.
  // The box draws right after it takes the focus, but its drawing reaches the server a moment
  // later, which a loaded machine stretches; empty where no drawing came within the wait.
  std::vector<unsigned long> DrawnPixels(Window _window) {
    std::vector<unsigned long> before, now;
    const bool drawn = PollUntil(
        [&] {
          before.swap(now);
          now = Pixels(_window);
          return !now.empty() && now == before && std::count(now.begin(), now.end(), 0ul) > 0;
        },
        10);
    return drawn ? now : std::vector<unsigned long>();
  }

  // A mapped window of this connection with the keyboard's focus, as the game's window has it.
  Window HoldFocus() {
    const int screen = DefaultScreen(m_Display);
    const Window window = XCreateSimpleWindow(m_Display, RootWindow(m_Display, screen), 0, 0, 320, 240, 0,
                                              BlackPixel(m_Display, screen), BlackPixel(m_Display, screen));
    XStoreName(m_Display, window, "game");
    XSelectInput(m_Display, window, StructureNotifyMask);
    XMapWindow(m_Display, window);
    XEvent event{};
    do XWindowEvent(m_Display, window, StructureNotifyMask, &event);
    while (event.type != MapNotify);
    XSetInputFocus(m_Display, window, RevertToParent, CurrentTime);
    XSync(m_Display, False);
    return window;
  }

  Window Focus() {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(m_Display, &focus, &revert);
    return focus;
  }

  void PressKey(Window _window, KeySym _key) {
    XEvent event{};
    event.xkey.type = KeyPress;
    event.xkey.display = m_Display;
    event.xkey.window = _window;
    event.xkey.root = DefaultRootWindow(m_Display);
    event.xkey.keycode = XKeysymToKeycode(m_Display, _key);
    event.xkey.same_screen = True;
    XSendEvent(m_Display, _window, True, KeyPressMask, &event);
    XFlush(m_Display);
  }

 private:
  template <class F>
  void Visit(Window _window, int _depth, const F& _visit) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(m_Display, _window, &root, &parent, &children, &count)) return;
    for (unsigned i = 0; i < count; ++i) {
      _visit(children[i]);
      if (_depth > 1) Visit(children[i], _depth - 1, _visit);
    }
    if (children) XFree(children);
  }

  Display* m_Display;
};

// Runs the scenario (in _environment) while a window of the test's holds the focus, waits for
// its box named _caption, takes its pixels once it drew and presses _key on the window that has
// the focus then; what the child wrote on stderr. The focus is back on the test's window once the box is
// gone.
std::string AnswerBox(const char* _scenario, const char* _caption, KeySym _key,
                      std::vector<unsigned long>* _pixels = nullptr,
                      const CChildProcess::Environment& _environment = {}) {
  CXScreen screen;
  EXPECT_TRUE(screen.IsOpen());
  if (!screen.IsOpen()) return std::string();
  const Window game = screen.HoldFocus();
  CChildProcess child(ScenarioCommand(_scenario), _environment);
  Window box = 0;
  EXPECT_TRUE(child.WaitUntil([&] { return (box = screen.Find(_caption)) != 0; }, 30))
      << "no box \"" << _caption << "\" came up\n"
      << child.Errors();
  if (box) {
    // The box takes the focus once it shows, a moment after it is viewable.
    child.WaitUntil([&] { return screen.Focus() == box; }, 5);
    EXPECT_EQ(screen.Focus(), box) << "the box has the keyboard";
    if (_pixels) *_pixels = screen.DrawnPixels(box);
    screen.PressKey(screen.Focus(), _key);
  }
  const ProcessEnd end = child.Wait(30);
  EXPECT_TRUE(end.Exited) << child.Errors();
  EXPECT_EQ(end.ExitCode, 0) << child.Errors();
  EXPECT_EQ(screen.Focus(), game) << "the keyboard back where it was";
  return child.Errors();
}

}  // namespace

TEST(MessageBoxOnX, AScriptErrorShowsTheLuaErrorBoxWithItsTextAndReturnClosesIt) {
  if (!OnXServer()) GTEST_SKIP() << kNeedsX;
  std::vector<unsigned long> pixels;
  const std::string errors = AnswerBox("LuaErrorBox", "Lua Error", XK_Return, &pixels);
  const auto black = std::count(pixels.begin(), pixels.end(), 0ul);
  EXPECT_GT(black, 200) << "text drawn in black";
  EXPECT_GT(std::count(pixels.begin(), pixels.end(), 0xFFFFFFul), 10 * black) << "on white";
  EXPECT_NE(errors.find("box closed"), std::string::npos) << errors;
  EXPECT_EQ(errors.find("Lua Error: the chest is stuck"), std::string::npos) << "not on the terminal instead\n"
                                                                              << errors;
}

// A script's error text with a tab and "\r\n" line ends shows as one with a space and "\n":
// not as the font's pictures of the control characters ("HT", "CR").
TEST(MessageBoxOnX, ATabShowsAsASpaceAndACarriageReturnAsNothing) {
  if (!OnXServer()) GTEST_SKIP() << kNeedsX;
  std::vector<unsigned long> controls, plain;
  AnswerBox("BoxOfText", "Text", XK_Return, &controls, {{"K47_BOX_TEXT", "main.lua:3:\tthe chest\r\nis stuck\r\n"}});
  AnswerBox("BoxOfText", "Text", XK_Return, &plain, {{"K47_BOX_TEXT", "main.lua:3: the chest\nis stuck\n"}});
  EXPECT_FALSE(plain.empty());
  EXPECT_TRUE(controls == plain) << "the box drew something for the tab or the carriage return";
}

TEST(MessageBoxOnX, TheAssertionDialogComesUpAndEscapeAnswersIgnore) {
  if (!OnXServer()) GTEST_SKIP() << kNeedsX;
  const std::string errors = AnswerBox("AssertionDialog", "Assertion failed", XK_Escape);
  EXPECT_NE(errors.find("choice 2"), std::string::npos) << errors;
}

// The desktop ending the game while its box is up closes the box as Escape would; the quit is
// then the game's to take.
TEST(MessageBoxOnX, AQuitSignalClosesTheBoxAndWaitsForTheGame) {
  if (!OnXServer()) GTEST_SKIP() << kNeedsX;
  CXScreen screen;
  ASSERT_TRUE(screen.IsOpen());
  CChildProcess child(ScenarioCommand("LuaErrorBoxOfAGameThatTakesQuitSignals"));
  ASSERT_TRUE(child.WaitUntil([&] { return screen.Find("Lua Error") != 0; }, 30)) << child.Errors();
  child.Signal(SIGTERM);
  const ProcessEnd end = child.Wait(30);
  EXPECT_TRUE(end.Exited && end.ExitCode == 0) << end.Signal << " " << end.ExitCode << child.Errors();
  EXPECT_NE(child.Errors().find("box closed, quit taken"), std::string::npos) << child.Errors();
  EXPECT_EQ(screen.Find("Lua Error"), Window(0));
}

// Message and assertion dialogs of our own, which a quit signal can close: on an X display the
// box is drawn through Xlib, on a Wayland-only desktop the zenity program shows it, and without
// any display the text goes to stderr. Once a quit signal came, a box is answered at once, as
// closing it would be, without showing it.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "vq/diag/MessageBackend.h"
#include "vq/diag/sys/X11MessageBox.h"
#include "vq/diag/sys/ZenityMessageBox.h"
#include "vq/misc/sys/QuitSignals.h"

namespace vq::diag {

namespace {

bool Set(const char* _variable) {
  const char* value = std::getenv(_variable);
  return value && *value;
}

bool QuitRequested() {
  const misc::sys::CQuitSignals* quit = misc::sys::CQuitSignals::Active();
  return quit && quit->IsRequested();
}

// The button pressed in a box on whatever display there is, or -1 where none could show.
int ShowBox(const std::string& _caption, const std::string& _text, const std::vector<std::string>& _buttons,
            int _returnButton, int _escapeButton) {
  const bool x = Set("DISPLAY");
  const bool wayland = Set("WAYLAND_DISPLAY");
  if ((x || wayland) && QuitRequested()) return _escapeButton;
  int pressed = -1;
  if (x) pressed = sys::ShowX11MessageBox(_caption, _text, _buttons, _returnButton, _escapeButton);
  if (pressed < 0 && wayland) pressed = sys::ShowZenityMessageBox(_caption, _text, _buttons, _escapeButton);
  return pressed;
}

}  // namespace

void ShowPlatformMessageBox(const std::string& _caption, const std::string& _text) {
  if (ShowBox(_caption, _text, {"OK"}, 0, 0) < 0) std::fprintf(stderr, "%s: %s\n", _caption.c_str(), _text.c_str());
}

AssertionChoice ShowPlatformAssertionDialog(const std::string& _text) {
  const int pressed = ShowBox("Assertion failed", _text, {"Abort", "Retry", "Ignore"}, 2, 2);
  if (pressed < 0) {
    std::fprintf(stderr, "Assertion failed: %s\n", _text.c_str());
    return AssertionChoice::Ignore;
  }
  return pressed == 0 ? AssertionChoice::Abort : pressed == 1 ? AssertionChoice::Retry : AssertionChoice::Ignore;
}

}  // namespace vq::diag

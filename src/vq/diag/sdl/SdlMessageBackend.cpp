// Message and assertion dialogs through SDL, which can show them before (or without) a
// window. Where SDL shows none on an X display (it needs a core font that plain X servers
// lack, or the zenity program), the box is drawn through Xlib; without any display the text
// goes to stderr.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "vq/diag/MessageBackend.h"
#include "vq/diag/sys/X11MessageBox.h"

namespace vq::diag {

namespace {
// SDL shows its boxes on X or Wayland, forking a child process for the X box even when no X
// server is there; a child forked while another thread holds an allocator's lock (a
// sanitizer's) hangs, and the program waits for it. Without a display no box can show, so
// SDL is not asked.
bool HasDisplay() {
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return true;
  }
  return false;
}
}  // namespace

void ShowPlatformMessageBox(const std::string& _caption, const std::string& _text) {
  if (HasDisplay()) {
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, _caption.c_str(), _text.c_str(), nullptr) == 0) return;
    if (sys::ShowX11MessageBox(_caption, _text, {"OK"}, 0, 0) >= 0) return;
  }
  std::fprintf(stderr, "%s: %s\n", _caption.c_str(), _text.c_str());
}

AssertionChoice ShowPlatformAssertionDialog(const std::string& _text) {
  const SDL_MessageBoxButtonData buttons[] = {
      {0, 0, "Abort"},
      {0, 1, "Retry"},
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 2, "Ignore"},
  };
  const SDL_MessageBoxData data = {SDL_MESSAGEBOX_ERROR, nullptr, "Assertion failed", _text.c_str(), 3, buttons, nullptr};
  int pressed = 2;
  const bool display = HasDisplay();
  if (!display || SDL_ShowMessageBox(&data, &pressed) != 0) {
    pressed = display ? sys::ShowX11MessageBox("Assertion failed", _text, {"Abort", "Retry", "Ignore"}, 2, 2) : -1;
    if (pressed < 0) {
      std::fprintf(stderr, "Assertion failed: %s\n", _text.c_str());
      return AssertionChoice::Ignore;
    }
  }
  return pressed == 0 ? AssertionChoice::Abort : pressed == 1 ? AssertionChoice::Retry : AssertionChoice::Ignore;
}

}  // namespace vq::diag

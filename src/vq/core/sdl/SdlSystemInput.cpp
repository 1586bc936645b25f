/*
 * Answers system input queries through SDL: held modifier keys, mouse capture and cursor clipping.
 * Capture and clipping do nothing before SDL video is initialised.
 */
#include <SDL.h>

#include "vq/core/SystemInput.h"

namespace vq::core {

u32 GetHeldModifierKeys() {
  const SDL_Keymod mods = SDL_GetModState();
  u32 held = 0;
  if (mods & KMOD_SHIFT) held |= HeldShift;
  if (mods & KMOD_CTRL) held |= HeldControl;
  if (mods & KMOD_ALT) held |= HeldAlt;
  return held;
}

void CaptureSystemMouse(bool _capture) {
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_CaptureMouse(_capture ? SDL_TRUE : SDL_FALSE);
}

void ClipSystemCursor(const misc::Rect<int>* _screenRect) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  SDL_Window* window = SDL_GetMouseFocus();
  if (!window) window = SDL_GetKeyboardFocus();
  if (!window) return;
  if (!_screenRect) {
    SDL_SetWindowMouseRect(window, nullptr);
    return;
  }
  int x = 0, y = 0;
  SDL_GetWindowPosition(window, &x, &y);
  // SDL clips in window coordinates, so the screen rectangle is shifted by the window's position:
  // a window at (100, 50) turns screen point (120, 60) into (20, 10).
  const SDL_Rect rect{_screenRect->X - x, _screenRect->Y - y, _screenRect->Width, _screenRect->Height};
  SDL_SetWindowMouseRect(window, &rect);
}

}  // namespace vq::core

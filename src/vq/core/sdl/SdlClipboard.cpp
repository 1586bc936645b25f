// The clipboard through SDL, which needs the video subsystem (the main window) to be up.
#include <SDL.h>

#include "vq/misc/Clipboard.h"
#include "vq/misc/Utf.h"

namespace vq::misc {

bool ReadWindowsClipboardAsText(std::u16string& _text) {
  _text.clear();
  if (!SDL_WasInit(SDL_INIT_VIDEO) || !SDL_HasClipboardText()) return false;
  char* utf8 = SDL_GetClipboardText();
  if (!utf8) return false;
  _text = Utf8ToUtf16(utf8);
  SDL_free(utf8);
  return true;
}

bool WriteWindowsClipboardAsText(const std::u16string& _text) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
  return SDL_SetClipboardText(Utf16ToUtf8(_text).c_str()) == 0;
}

}  // namespace vq::misc

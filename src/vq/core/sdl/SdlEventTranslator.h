// Turns SDL events into Windows-shaped messages (numbers, wParam/lParam packing and
// virtual keys), the form the application and the widget manager handle.
#pragma once
#include <SDL.h>

#include <vector>

#include "vq/misc/Types.h"

namespace vq::core::sdl {

struct TranslatedMessage {
  u32 message;
  u32 wParam;
  u32 lParam;
};

class CSdlEventTranslator {
 public:
  // Appends the messages that one event stands for (none, one, or several: a key press
  // that types a control character is a key message and a character message).
  void Translate(const SDL_Event& _event, std::vector<TranslatedMessage>& _out);

  static int SdlKeyToVirtualKey(SDL_Keycode _key);

  // Modifiers as the last key event reported them (SDL's KMOD_* bits).
  u16 GetModifiers() const { return m_Modifiers; }

 private:
  void TranslateKey(const SDL_KeyboardEvent& _key, std::vector<TranslatedMessage>& _out);
  void TranslateText(const char* _utf8, std::vector<TranslatedMessage>& _out);
  void TranslateButton(const SDL_MouseButtonEvent& _button, std::vector<TranslatedMessage>& _out);
  void TranslateWindow(const SDL_WindowEvent& _window, std::vector<TranslatedMessage>& _out);
  u32 MouseKeyState() const;
  bool AltWithoutControl() const;

  u16 m_Modifiers = 0;
  u32 m_Buttons = 0;  // MK_LBUTTON / MK_RBUTTON / MK_MBUTTON currently held
  int m_MouseX = 0;
  int m_MouseY = 0;
  int m_WindowX = 0;  // client origin on the screen as the last move said, for events of no window
  int m_WindowY = 0;
  int m_Width = 0;
  int m_Height = 0;
};

}  // namespace vq::core::sdl

#include "vq/core/sdl/SdlEventTranslator.h"

#include "vq/core/WindowMessages.h"
#include "vq/misc/Utf.h"

namespace vq::core::sdl {

using namespace win;

namespace {

// Windows' hit-test code for the client area, carried in WM_SETCURSOR.
constexpr u32 HTCLIENT = 1;

}  // namespace

int CSdlEventTranslator::SdlKeyToVirtualKey(SDL_Keycode _key) {
  if (_key >= SDLK_a && _key <= SDLK_z) return 'A' + (_key - SDLK_a);
  if (_key >= SDLK_0 && _key <= SDLK_9) return '0' + (_key - SDLK_0);
  if (_key >= SDLK_F1 && _key <= SDLK_F12) return VK_F1 + (_key - SDLK_F1);
  if (_key >= SDLK_KP_1 && _key <= SDLK_KP_9) return VK_NUMPAD0 + 1 + (_key - SDLK_KP_1);
  switch (_key) {
    case SDLK_KP_0: return VK_NUMPAD0;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_HOME: return VK_HOME;
    case SDLK_END: return VK_END;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_RETURN: case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_TAB: return VK_TAB;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_CAPSLOCK: return VK_CAPITAL;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL: case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT: case SDLK_RALT: return VK_MENU;
    case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
    case SDLK_KP_PLUS: return VK_ADD;
    case SDLK_KP_MINUS: return VK_SUBTRACT;
    case SDLK_KP_PERIOD: return VK_DECIMAL;
    case SDLK_KP_DIVIDE: return VK_DIVIDE;
    case SDLK_SEMICOLON: return VK_OEM_1;
    case SDLK_EQUALS: return VK_OEM_PLUS;
    case SDLK_COMMA: return VK_OEM_COMMA;
    case SDLK_MINUS: return VK_OEM_MINUS;
    case SDLK_PERIOD: return VK_OEM_PERIOD;
    case SDLK_SLASH: return VK_OEM_2;
    case SDLK_BACKQUOTE: return VK_OEM_3;
    case SDLK_LEFTBRACKET: return VK_OEM_4;
    case SDLK_BACKSLASH: return VK_OEM_5;
    case SDLK_RIGHTBRACKET: return VK_OEM_6;
    case SDLK_QUOTE: return VK_OEM_7;
    default: return 0;
  }
}

u32 CSdlEventTranslator::MouseKeyState() const {
  u32 state = m_Buttons;
  if (m_Modifiers & KMOD_SHIFT) state |= MK_SHIFT;
  if (m_Modifiers & KMOD_CTRL) state |= MK_CONTROL;
  return state;
}

bool CSdlEventTranslator::AltWithoutControl() const {
  return (m_Modifiers & KMOD_ALT) && !(m_Modifiers & KMOD_CTRL);
}

void CSdlEventTranslator::Translate(const SDL_Event& _event, std::vector<TranslatedMessage>& _out) {
  switch (_event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      TranslateKey(_event.key, _out);
      break;
    case SDL_TEXTINPUT:
      TranslateText(_event.text.text, _out);
      break;
    case SDL_MOUSEMOTION:
      m_MouseX = _event.motion.x;
      m_MouseY = _event.motion.y;
      // Windows asks the window for its cursor before every move inside it.
      _out.push_back({WM_SETCURSOR, 0, HTCLIENT | (WM_MOUSEMOVE << 16)});
      _out.push_back({WM_MOUSEMOVE, MouseKeyState(), MakeLParam(m_MouseX, m_MouseY)});
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      TranslateButton(_event.button, _out);
      break;
    case SDL_MOUSEWHEEL: {
      int steps = _event.wheel.y;
      if (_event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
      if (steps == 0) break;
      const u32 delta = static_cast<u16>(static_cast<s16>(steps * WHEEL_DELTA));
      // As on Windows, the wheel reports the cursor in screen coordinates. The window's place
      // is asked for now: one placed where it asked to be (no window manager) is never told
      // that it moved, and the widget manager takes the real place off again.
      int windowX = m_WindowX;
      int windowY = m_WindowY;
      if (SDL_Window* window = SDL_GetWindowFromID(_event.wheel.windowID))
        SDL_GetWindowPosition(window, &windowX, &windowY);
      _out.push_back({WM_MOUSEWHEEL, (delta << 16) | MouseKeyState(),
                      MakeLParam(m_MouseX + windowX, m_MouseY + windowY)});
      break;
    }
    case SDL_WINDOWEVENT:
      TranslateWindow(_event.window, _out);
      break;
    case SDL_QUIT:
      _out.push_back({WM_QUIT, 0, 0});
      break;
    default:
      break;
  }
}

void CSdlEventTranslator::TranslateKey(const SDL_KeyboardEvent& _key,
                                       std::vector<TranslatedMessage>& _out) {
  m_Modifiers = static_cast<u16>(_key.keysym.mod);
  const int vk = SdlKeyToVirtualKey(_key.keysym.sym);
  if (vk == 0) return;
  const bool down = _key.type == SDL_KEYDOWN;
  // Alt alone (or with Shift) makes a system key, as on Windows; Alt+Ctrl keys stay plain.
  const bool system = AltWithoutControl() || (vk == VK_MENU && !(m_Modifiers & KMOD_CTRL));
  const u32 message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  u32 lParam = 1u | ((static_cast<u32>(_key.keysym.scancode) & 0xFF) << 16);
  if (m_Modifiers & KMOD_ALT) lParam |= 1u << 29;
  if (!down || _key.repeat) lParam |= 1u << 30;
  if (!down) lParam |= 1u << 31;
  _out.push_back({message, static_cast<u32>(vk), lParam});
  if (!down || system) return;

  // Keys that type control characters: Windows sends their character message too.
  u32 control = 0;
  if (vk == VK_BACK || vk == VK_TAB || vk == VK_RETURN || vk == VK_ESCAPE)
    control = static_cast<u32>(vk == VK_RETURN ? 13 : vk);
  else if ((m_Modifiers & KMOD_CTRL) && !(m_Modifiers & KMOD_ALT) && vk >= 'A' && vk <= 'Z')
    control = static_cast<u32>(vk - 'A' + 1);
  if (control) _out.push_back({WM_CHAR, control, lParam});
}

void CSdlEventTranslator::TranslateText(const char* _utf8, std::vector<TranslatedMessage>& _out) {
  // One character message per UTF-16 unit: a character beyond the basic plane arrives as
  // its two surrogates, the way Windows delivers it.
  for (const char16_t unit : misc::Utf8ToUtf16(_utf8 ? _utf8 : ""))
    _out.push_back({WM_CHAR, static_cast<u32>(unit), 1u});
}

void CSdlEventTranslator::TranslateButton(const SDL_MouseButtonEvent& _button,
                                          std::vector<TranslatedMessage>& _out) {
  u32 bit;
  u32 downMessage;
  switch (_button.button) {
    case SDL_BUTTON_LEFT: bit = MK_LBUTTON; downMessage = WM_LBUTTONDOWN; break;
    case SDL_BUTTON_RIGHT: bit = MK_RBUTTON; downMessage = WM_RBUTTONDOWN; break;
    case SDL_BUTTON_MIDDLE: bit = MK_MBUTTON; downMessage = WM_MBUTTONDOWN; break;
    default: return;
  }
  m_MouseX = _button.x;
  m_MouseY = _button.y;
  const bool down = _button.type == SDL_MOUSEBUTTONDOWN;
  if (down)
    m_Buttons |= bit;
  else
    m_Buttons &= ~bit;
  // Windows replaces the second press of a double click by the double-click message
  // (down, up, double click, up); SDL counts the clicks instead.
  u32 message = down ? downMessage : downMessage + 1;
  if (down && _button.clicks >= 2 && _button.clicks % 2 == 0) message = downMessage + 2;
  _out.push_back({message, MouseKeyState(), MakeLParam(m_MouseX, m_MouseY)});
}

void CSdlEventTranslator::TranslateWindow(const SDL_WindowEvent& _window,
                                          std::vector<TranslatedMessage>& _out) {
  switch (_window.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      _out.push_back({WM_ACTIVATEAPP, 1, 0});
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      _out.push_back({WM_ACTIVATEAPP, 0, 0});
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      _out.push_back({WM_SIZE, SIZE_MINIMIZED, 0});
      break;
    case SDL_WINDOWEVENT_RESTORED:
      _out.push_back({WM_SIZE, SIZE_RESTORED, MakeLParam(m_Width, m_Height)});
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      m_Width = _window.data1;
      m_Height = _window.data2;
      _out.push_back({WM_SIZE, SIZE_RESTORED, MakeLParam(m_Width, m_Height)});
      break;
    case SDL_WINDOWEVENT_MOVED:
      m_WindowX = _window.data1;
      m_WindowY = _window.data2;
      _out.push_back({WM_MOVE, 0, MakeLParam(m_WindowX, m_WindowY)});
      break;
    case SDL_WINDOWEVENT_MAXIMIZED:
      // Maximising must not change the window: the adapter restores it at once.
      _out.push_back({WM_GETMINMAXINFO, 0, 0});
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      _out.push_back({WM_PAINT, 0, 0});
      break;
    case SDL_WINDOWEVENT_CLOSE:
      _out.push_back({WM_CLOSE, 0, 0});
      break;
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
      _out.push_back({WM_DISPLAYCHANGE, 32, 0});
      break;
    default:
      break;
  }
}

}  // namespace vq::core::sdl

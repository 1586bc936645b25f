/*
 * Maps platform virtual-key codes to the engine's key codes: digits and capital letters pass
 * through as they are, F1 to F12 map by offset, a fixed set of navigation and editing keys map one
 * to one, and every other key gives VQ_NONE.
 */
#include "vq/core/KeyCodes.h"

#include "vq/core/WindowMessages.h"

namespace vq::core {

int VirtualKeyToKeyCode(int _virtualKey) {
  using namespace win;
  if ((_virtualKey >= '0' && _virtualKey <= '9') || (_virtualKey >= 'A' && _virtualKey <= 'Z'))
    return _virtualKey;
  // Both ranges run in the same order, so the offset carries over: VK_F1 + 4 gives VQ_F1 + 4,
  // which is VQ_F5.
  if (_virtualKey >= VK_F1 && _virtualKey <= VK_F12) return VQ_F1 + (_virtualKey - VK_F1);
  switch (_virtualKey) {
    case VK_LEFT: return VQ_LEFT;
    case VK_RIGHT: return VQ_RIGHT;
    case VK_UP: return VQ_UP;
    case VK_DOWN: return VQ_DOWN;
    case VK_HOME: return VQ_HOME;
    case VK_END: return VQ_END;
    case VK_PRIOR: return VQ_PGUP;
    case VK_NEXT: return VQ_PGDOWN;
    case VK_INSERT: return VQ_INSERT;
    case VK_DELETE: return VQ_DELETE;
    case VK_SPACE: return VQ_SPACE;
    case VK_BACK: return VQ_BACK;
    case VK_RETURN: return VQ_RETURN;
    case VK_TAB: return VQ_TAB;
    case VK_ESCAPE: return VQ_ESC;
    case VK_OEM_2: return VQ_OEM_2;
    default: return VQ_NONE;
  }
}

}  // namespace vq::core

// Engine key codes: what widgets and scripts see for a key, independent of the platform's
// virtual keys. Letters and digits keep their ASCII codes.
#pragma once

namespace vq::core {

enum KeyCode {
  VQ_NONE = 0,
  VQ_LEFT = 10000,
  VQ_RIGHT,
  VQ_UP,
  VQ_DOWN,
  VQ_HOME,
  VQ_END,
  VQ_PGUP,
  VQ_PGDOWN,
  VQ_INSERT,
  VQ_DELETE,
  VQ_SPACE,
  VQ_BACK,
  VQ_RETURN,
  VQ_TAB,
  VQ_ESC,
  VQ_F1,
  VQ_F2,
  VQ_F3,
  VQ_F4,
  VQ_F5,
  VQ_F6,
  VQ_F7,
  VQ_F8,
  VQ_F9,
  VQ_F10,
  VQ_F11,
  VQ_F12,
  VQ_OEM_2,
};

// Maps a Windows virtual-key code to the engine's key code; unknown keys give VQ_NONE.
int VirtualKeyToKeyCode(int _virtualKey);

}  // namespace vq::core

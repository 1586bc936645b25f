// Window message numbers, virtual-key codes and parameter packing of the Windows message
// model. The SDL adapter turns SDL events into these records so the application, the widget
// manager and the game's key handling work on the messages they were written for.
#pragma once
#include "vq/misc/Types.h"

namespace vq::core::win {

constexpr u32 WM_NULL = 0x0000;
constexpr u32 WM_CREATE = 0x0001;
constexpr u32 WM_DESTROY = 0x0002;
constexpr u32 WM_MOVE = 0x0003;
constexpr u32 WM_SIZE = 0x0005;
constexpr u32 WM_ACTIVATE = 0x0006;
constexpr u32 WM_SETFOCUS = 0x0007;
constexpr u32 WM_KILLFOCUS = 0x0008;
constexpr u32 WM_PAINT = 0x000F;
constexpr u32 WM_CLOSE = 0x0010;
constexpr u32 WM_QUIT = 0x0012;
constexpr u32 WM_ERASEBKGND = 0x0014;
constexpr u32 WM_ENDSESSION = 0x0016;
constexpr u32 WM_SETTINGCHANGE = 0x001A;
constexpr u32 WM_ACTIVATEAPP = 0x001C;
constexpr u32 WM_SETCURSOR = 0x0020;
constexpr u32 WM_GETMINMAXINFO = 0x0024;
constexpr u32 WM_DISPLAYCHANGE = 0x007E;
constexpr u32 WM_KEYDOWN = 0x0100;
constexpr u32 WM_KEYUP = 0x0101;
constexpr u32 WM_CHAR = 0x0102;
constexpr u32 WM_SYSKEYDOWN = 0x0104;
constexpr u32 WM_SYSKEYUP = 0x0105;
constexpr u32 WM_SYSCHAR = 0x0106;
constexpr u32 WM_MOUSEMOVE = 0x0200;
constexpr u32 WM_LBUTTONDOWN = 0x0201;
constexpr u32 WM_LBUTTONUP = 0x0202;
constexpr u32 WM_LBUTTONDBLCLK = 0x0203;
constexpr u32 WM_RBUTTONDOWN = 0x0204;
constexpr u32 WM_RBUTTONUP = 0x0205;
constexpr u32 WM_RBUTTONDBLCLK = 0x0206;
constexpr u32 WM_MBUTTONDOWN = 0x0207;
constexpr u32 WM_MBUTTONUP = 0x0208;
constexpr u32 WM_MBUTTONDBLCLK = 0x0209;
constexpr u32 WM_MOUSEWHEEL = 0x020A;
constexpr u32 WM_DWMNCRENDERINGCHANGED = 0x031F;
// First number free for messages an application registers (the single-instance notify).
constexpr u32 WM_APP_REGISTERED = 0xC000;

// wParam of WM_SIZE.
constexpr u32 SIZE_RESTORED = 0;
constexpr u32 SIZE_MINIMIZED = 1;
constexpr u32 SIZE_MAXIMIZED = 2;

// Key and button state bits of mouse messages.
constexpr u32 MK_LBUTTON = 0x0001;
constexpr u32 MK_RBUTTON = 0x0002;
constexpr u32 MK_SHIFT = 0x0004;
constexpr u32 MK_CONTROL = 0x0008;
constexpr u32 MK_MBUTTON = 0x0010;

// One wheel notch.
constexpr int WHEEL_DELTA = 120;

// Virtual-key codes. Letters and digits are their upper-case ASCII codes.
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_PAUSE = 0x13;
constexpr int VK_CAPITAL = 0x14;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_NUMPAD0 = 0x60;
constexpr int VK_MULTIPLY = 0x6A;
constexpr int VK_ADD = 0x6B;
constexpr int VK_SUBTRACT = 0x6D;
constexpr int VK_DECIMAL = 0x6E;
constexpr int VK_DIVIDE = 0x6F;
constexpr int VK_F1 = 0x70;
constexpr int VK_F12 = 0x7B;
constexpr int VK_OEM_1 = 0xBA;
constexpr int VK_OEM_PLUS = 0xBB;
constexpr int VK_OEM_COMMA = 0xBC;
constexpr int VK_OEM_MINUS = 0xBD;
constexpr int VK_OEM_PERIOD = 0xBE;
constexpr int VK_OEM_2 = 0xBF;
constexpr int VK_OEM_3 = 0xC0;
constexpr int VK_OEM_4 = 0xDB;
constexpr int VK_OEM_5 = 0xDC;
constexpr int VK_OEM_6 = 0xDD;
constexpr int VK_OEM_7 = 0xDE;

constexpr u32 MakeLParam(int _low, int _high) {
  return (static_cast<u32>(static_cast<u16>(_low))) | (static_cast<u32>(static_cast<u16>(_high)) << 16);
}
// Coordinates in lParam are signed 16-bit (a point left of the screen is negative).
constexpr int GetXLParam(u32 _lParam) { return static_cast<s16>(_lParam & 0xFFFF); }
constexpr int GetYLParam(u32 _lParam) { return static_cast<s16>(_lParam >> 16); }
constexpr u32 LowWord(u32 _value) { return _value & 0xFFFF; }
constexpr u32 HighWord(u32 _value) { return _value >> 16; }

}  // namespace vq::core::win

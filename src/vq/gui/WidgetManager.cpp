#include "vq/gui/WidgetManager.h"

#include <algorithm>

#include "vq/core/Application.h"
#include "vq/core/KeyCodes.h"
#include "vq/core/SystemInput.h"
#include "vq/core/SystemIntegration.h"
#include "vq/core/WindowMessages.h"
#include "vq/graphics/Renderer.h"
#include "vq/gui/WidgetFlags.h"

namespace vq::gui {

using namespace core::win;

void CWidgetManager::SetScreenTransform(const misc::Rect<float>& _rect, const misc::Vector<float>& _scale) {
  m_ScreenRect = _rect;
  m_ScreenScale = _scale;
}

bool CWidgetManager::IsRefused() const {
  return !m_MainWindow || (m_MainWindow->GetFlags() & (FlagDisabled | FlagDead)) != 0;
}

void CWidgetManager::Update() {
  if (m_PendingMainWindow) {
    if (m_MainWindow) m_MainWindow->OnClose();
    m_MainWindow = m_PendingMainWindow;
    m_PendingMainWindow = nullptr;
    if (m_MainWindow) m_MainWindow->OnOpen();
  }
  if (!m_MainWindow) return;
  if (m_MainWindow->GetFlags() & FlagDead) {
    m_MainWindow = nullptr;
    return;
  }
  if (m_MainWindow->GetFlags() & FlagDisabled) return;
  m_MainWindow->Update();
}

void CWidgetManager::Draw(graphics::CRenderer& _renderer) {
  if (!IsRefused()) m_MainWindow->Draw(_renderer);
}

void CWidgetManager::Clear() {
  m_MainWindow = nullptr;
  m_PendingMainWindow = nullptr;
}

misc::Vector<int> CWidgetManager::ScreenToLogical(const misc::Vector<int>& _pos) const {
  const int x = _pos.x - static_cast<int>(m_ScreenRect.X);
  const int y = _pos.y - static_cast<int>(m_ScreenRect.Y);
  return misc::Vector<int>(static_cast<int>(static_cast<float>(x) / m_ScreenScale.x),
                           static_cast<int>(static_cast<float>(y) / m_ScreenScale.y));
}

misc::Vector<int> CWidgetManager::ScreenToGui(const misc::Vector<int>& _pos) const {
  if (!m_MainWindow) return _pos;
  return m_MainWindow->AdaptPos(ScreenToLogical(_pos));
}

void CWidgetManager::OnChar(u16 _char, u32 _modifiers, u32 _keyData) {
  if (!IsRefused()) m_MainWindow->OnChar(_char, _modifiers, _keyData, false);
}

void CWidgetManager::OnKeyDown(int _key, u32 _modifiers, u32 _keyData) {
  if (!IsRefused()) m_MainWindow->OnKeyDown(_key, _modifiers, _keyData, false);
}

void CWidgetManager::OnKeyUp(int _key, u32 _modifiers, u32 _keyData) {
  if (!IsRefused()) m_MainWindow->OnKeyUp(_key, _modifiers, _keyData, false);
}

// Mouse events go twice: first to the widget under the position, then (if the window is
// still usable after the first pass) to every widget that asked for the broadcast.
void CWidgetManager::OnMouseMove(misc::Vector<int> _pos, u32 _modifiers) {
  if (IsRefused()) return;
  m_MainWindow->OnMouseMove(_pos, _modifiers, false);
  if (!IsRefused()) m_MainWindow->OnMouseMove(_pos, _modifiers, true);
}

void CWidgetManager::OnMouseDown(misc::Vector<int> _pos, int _button, u32 _modifiers) {
  if (IsRefused()) return;
  m_MainWindow->OnMouseDown(_pos, _button, _modifiers, false);
  if (!IsRefused()) m_MainWindow->OnMouseDown(_pos, _button, _modifiers, true);
}

void CWidgetManager::OnMouseUp(misc::Vector<int> _pos, int _button, u32 _modifiers) {
  if (IsRefused()) return;
  m_MainWindow->OnMouseUp(_pos, _button, _modifiers, false);
  if (!IsRefused()) m_MainWindow->OnMouseUp(_pos, _button, _modifiers, true);
}

void CWidgetManager::OnDoubleClick(misc::Vector<int> _pos, u32 _modifiers) {
  if (IsRefused()) return;
  m_MainWindow->OnDoubleClick(_pos, _modifiers, false);
  if (!IsRefused()) m_MainWindow->OnDoubleClick(_pos, _modifiers, true);
}

void CWidgetManager::OnMouseWheel(misc::Vector<int> _pos, int _steps, u32 _modifiers) {
  if (IsRefused()) return;
  m_MainWindow->OnMouseWheel(_pos, _steps, _modifiers, false);
  if (!IsRefused()) m_MainWindow->OnMouseWheel(_pos, _steps, _modifiers, true);
}

void CWidgetManager::CaptureMouse(bool _pressed) {
  // A release whose press was never seen (pressed outside the window) must not drive the
  // count below zero, or the next press would not take the capture.
  if (!_pressed && m_CaptureCount == 0) return;
  m_CaptureCount += _pressed ? 1 : -1;
  if (m_CaptureCount == 1 && _pressed)
    core::CaptureSystemMouse(true);
  else if (m_CaptureCount == 0)
    ReleaseMouseCapture();
}

void CWidgetManager::ReleaseMouseCapture() {
  m_CaptureCount = 0;
  core::CaptureSystemMouse(false);
}

u32 CWidgetManager::GetKeyboardState() {
  const u32 held = core::GetHeldModifierKeys();
  u32 modifiers = 0;
  if (held & core::HeldAlt) modifiers |= AltPressed;
  if (held & core::HeldShift) modifiers |= ShiftPressed;
  if (held & core::HeldControl) modifiers |= ControlPressed;
  return modifiers;
}

u32 CWidgetManager::GetMessageModifiers(u32 _wParam) {
  u32 modifiers = 0;
  if (_wParam & MK_CONTROL) modifiers |= ControlPressed;
  if (_wParam & MK_SHIFT) modifiers |= ShiftPressed;
  if (core::GetHeldModifierKeys() & core::HeldAlt) modifiers |= AltPressed;
  return modifiers;
}

void CWidgetManager::ProcessMouseMove(const misc::Vector<int>& _pos, u32 _wParam) {
  const float left = m_ScreenRect.X;
  const float top = m_ScreenRect.Y;
  const float right = m_ScreenRect.X + m_ScreenRect.Width;
  const float bottom = m_ScreenRect.Y + m_ScreenRect.Height;
  const float x = static_cast<float>(_pos.x);
  const float y = static_cast<float>(_pos.y);
  const graphics::CRenderer* renderer = core::g_Application ? core::g_Application->GetRenderer() : nullptr;
  const bool outside = renderer && renderer->IsFullscreen() && (x < left || x > right || y < top || y > bottom);
  const misc::Vector<int> clamped(static_cast<int>(std::clamp(x, left, std::max(left, right))),
                                  static_cast<int>(std::clamp(y, top, std::max(top, bottom))));
  if (outside) {
    // In full screen the cursor may not leave the logical screen: put it back on the edge.
    if (core::g_Application->GetSystemIntegration())
      core::g_Application->GetSystemIntegration()->SetCursorPos(clamped);
    return;
  }
  OnMouseMove(ScreenToGui(clamped), GetMessageModifiers(_wParam));
}

void CWidgetManager::ProcessMessage(core::WindowHandle, u32 _message, u32 _wParam, u32 _lParam) {
  const misc::Vector<int> pos(GetXLParam(_lParam), GetYLParam(_lParam));
  const u32 modifiers = GetMessageModifiers(_wParam);
  switch (_message) {
    case WM_MOUSEMOVE:
      ProcessMouseMove(pos, _wParam);
      break;
    case WM_LBUTTONDOWN:
      CaptureMouse(true);
      OnMouseDown(ScreenToGui(pos), LeftButton, modifiers);
      break;
    case WM_LBUTTONUP:
      CaptureMouse(false);
      OnMouseUp(ScreenToGui(pos), LeftButton, modifiers);
      break;
    case WM_LBUTTONDBLCLK:
      CaptureMouse(true);
      OnDoubleClick(ScreenToGui(pos), modifiers);
      break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:  // a right double click is a second right press
      CaptureMouse(true);
      OnMouseDown(ScreenToGui(pos), RightButton, modifiers);
      break;
    case WM_RBUTTONUP:
      CaptureMouse(false);
      OnMouseUp(ScreenToGui(pos), RightButton, modifiers);
      break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:  // like the right button, so presses and releases stay paired
      CaptureMouse(true);
      OnMouseDown(ScreenToGui(pos), MiddleButton, modifiers);
      break;
    case WM_MBUTTONUP:
      CaptureMouse(false);
      OnMouseUp(ScreenToGui(pos), MiddleButton, modifiers);
      break;
    case WM_MOUSEWHEEL: {
      misc::Vector<int> client = pos;
      if (core::g_Application && core::g_Application->GetSystemIntegration())
        core::g_Application->GetSystemIntegration()->ScreenToClient(client);
      const int steps = static_cast<s16>(HighWord(_wParam)) / WHEEL_DELTA;
      OnMouseWheel(ScreenToGui(client), steps, GetMessageModifiers(LowWord(_wParam)));
      break;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      OnKeyDown(core::VirtualKeyToKeyCode(static_cast<int>(_wParam)), GetKeyboardState(), _lParam);
      break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      OnKeyUp(core::VirtualKeyToKeyCode(static_cast<int>(_wParam)), GetKeyboardState(), _lParam);
      break;
    case WM_CHAR:
      OnChar(static_cast<u16>(_wParam & 0xFFFF), GetKeyboardState(), _lParam);
      break;
    default:
      break;
  }
}

}  // namespace vq::gui

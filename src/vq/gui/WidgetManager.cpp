/*
 * Connects the system's window messages to the top window of the widget tree. A message position
 * becomes a logical screen position (subtract the screen rectangle's origin, divide by the scale),
 * then a GUI position through the main window. A count of pressed buttons decides when to take and
 * release the system mouse capture. Keys are sent once, and mouse events twice, hit-tested and
 * then broadcast. A pending main window is swapped in during Update, and after that swap or any
 * change in the window set, the last pointer position is routed again as a move so widgets react
 * to windows that appear under a still cursor.
 */
#include "vq/gui/WidgetManager.h"

#include <algorithm>

#include "vq/core/Application.h"
#include "vq/core/KeyCodes.h"
#include "vq/core/SystemInput.h"
#include "vq/core/SystemIntegration.h"
#include "vq/core/WindowMessages.h"
#include "vq/graphics/Renderer.h"
#include "vq/gui/Cursor.h"
#include "vq/misc/ScalarCast.h"
#include "vq/replay/Playback.h"

namespace vq::gui {

using namespace core::win;

void CWidgetManager::SetScreenTransform(const misc::Rect<float>& _rect, const misc::Vector<float>& _scale) {
  m_ScreenRect = _rect;
  m_ScreenScale = _scale;
}

// True when there is no main window, so any caller that passes this check can dereference
// m_MainWindow.
bool CWidgetManager::IsRefused() const { return !m_MainWindow || m_MainWindow->IsRefusingInput(); }

void CWidgetManager::Update() {
  // The swap happens here, at the start of an update. The old window gets OnClose and the new one
  // OnOpen, and m_RouteAgain makes the pointer be sent again to the new window.
  if (m_PendingMainWindow) {
    if (m_MainWindow) m_MainWindow->OnClose();
    m_MainWindow = m_PendingMainWindow;
    m_PendingMainWindow = nullptr;
    if (m_MainWindow) m_MainWindow->OnOpen();
    m_RouteAgain = true;
  }
  if (!m_MainWindow) return;
  // A dead main window is dropped without OnClose, and nothing is updated this frame.
  if (m_MainWindow->GetFlags() & CBaseWidget::FlagDead) {
    m_MainWindow = nullptr;
    return;
  }
  // A disabled window gets no update and no pointer re-routing.
  if (m_MainWindow->GetFlags() & CBaseWidget::FlagDisabled) return;
  // The update and the second re-route run on this local copy, so changes to m_MainWindow during
  // the update do not affect which window is updated.
  const CBaseWindowPtrT window = m_MainWindow;
  // Before the update for what input and scripts changed since the last frame, after it for
  // what the update itself changed (a window closed at the end of its effect, say).
  RouteStillPointer();
  window->Update();
  RouteStillPointer();
}

void CWidgetManager::RouteStillPointer() {
  // The counter is read through a static call on CBaseWindow. Any difference from the value last
  // seen counts as a change.
  const u32 changes = CBaseWindow::GetChildWindowChanges();
  if (changes != m_SeenWindowChanges) {
    m_SeenWindowChanges = changes;
    m_RouteAgain = true;
  }
  if (!m_RouteAgain) return;
  m_RouteAgain = false;
  // The flag is already cleared even when nothing can be sent, so a pointer that never moved, or a
  // refusing window, does not leave the request pending.
  if (!m_PointerSeen || IsRefused()) return;
  // Sends the last logical position again with the current modifier keys, converted to GUI
  // coordinates by the current main window.
  MovePointer(m_Pointer, m_MainWindow->AdaptPos(m_Pointer), GetKeyboardState());
}

void CWidgetManager::Draw(graphics::CRenderer& _renderer) {
  if (!IsRefused()) m_MainWindow->Draw(&_renderer);
}

void CWidgetManager::Clear() {
  m_MainWindow = nullptr;
  m_PendingMainWindow = nullptr;
}

namespace {

// A scale of 0 (graphics not set up right) leaves the axis unscaled rather than infinite.
int Unscale(int _value, float _scale) {
  // For example, 300 at scale 1.5 gives 200, while at scale 0 it stays 300.
  const float value = static_cast<float>(_value);
  return misc::ScalarCast<int>(_scale != 0.0f ? value / _scale : value);
}

}  // namespace

misc::Vector<int> CWidgetManager::ScreenToLogical(const misc::Vector<int>& _pos) const {
  // Each origin coordinate is cast to int before the subtraction. For example, a screen rectangle
  // at x 100 with scale 2 maps a message x of 500 to (500 - 100) / 2 = 200.
  const int x = _pos.x - misc::ScalarCast<int>(m_ScreenRect.X);
  const int y = _pos.y - misc::ScalarCast<int>(m_ScreenRect.Y);
  return misc::Vector<int>(Unscale(x, m_ScreenScale.x), Unscale(y, m_ScreenScale.y));
}

misc::Vector<int> CWidgetManager::ScreenToGui(const misc::Vector<int>& _pos) const {
  // Without a main window, the screen position comes back unchanged, not even made logical.
  if (!m_MainWindow) return _pos;
  return m_MainWindow->AdaptPos(ScreenToLogical(_pos));
}

// Keys go once; the window in the chain decides who sees them.
void CWidgetManager::OnChar(char16_t _char, int _modifiers, int _keyData) {
  if (IsRefused()) return;
  const CBaseWindowPtrT window = m_MainWindow;
  window->OnChar(_char, _modifiers, _keyData, false);
}

void CWidgetManager::OnKeyDown(int _key, int _modifiers, int _keyData) {
  if (IsRefused()) return;
  const CBaseWindowPtrT window = m_MainWindow;
  window->OnKeyDown(_key, _modifiers, _keyData, false);
}

void CWidgetManager::OnKeyUp(int _key, int _modifiers, int _keyData) {
  if (IsRefused()) return;
  const CBaseWindowPtrT window = m_MainWindow;
  window->OnKeyUp(_key, _modifiers, _keyData, false);
}

// Mouse events go twice: first to the widget under the position, then (if the window is
// still usable after the first pass) to every widget that asked for the broadcast.
template <class Call>
void CWidgetManager::DispatchMouse(const Call& _call) {
  if (IsRefused()) return;
  // Each pass builds its own pointer copy, because the first pass may close or replace the main
  // window. The second IsRefused check then skips the broadcast when no usable window is left.
  _call(*CBaseWindowPtrT(m_MainWindow), false);
  if (IsRefused()) return;
  _call(*CBaseWindowPtrT(m_MainWindow), true);
}

void CWidgetManager::OnMouseMove(const misc::Vector<int>& _pos, int _modifiers) {
  // Counts every routed move, both from messages and from re-routing.
  ++m_PointerMoves;
  DispatchMouse([&](CBaseWindow& _window, bool _broadcast) { _window.OnMouseMove(_pos, _modifiers, _broadcast); });
}

void CWidgetManager::OnMouseDown(const misc::Vector<int>& _pos, CBaseWidget::MouseButtons _button, int _modifiers) {
  DispatchMouse(
      [&](CBaseWindow& _window, bool _broadcast) { _window.OnMouseDown(_pos, _button, _modifiers, _broadcast); });
}

void CWidgetManager::OnMouseUp(const misc::Vector<int>& _pos, CBaseWidget::MouseButtons _button, int _modifiers) {
  DispatchMouse(
      [&](CBaseWindow& _window, bool _broadcast) { _window.OnMouseUp(_pos, _button, _modifiers, _broadcast); });
}

void CWidgetManager::OnDoubleClick(const misc::Vector<int>& _pos, int _modifiers) {
  DispatchMouse([&](CBaseWindow& _window, bool _broadcast) { _window.OnDoubleClick(_pos, _modifiers, _broadcast); });
}

void CWidgetManager::OnMouseWheel(const misc::Vector<int>& _pos, int _steps, int _modifiers) {
  DispatchMouse(
      [&](CBaseWindow& _window, bool _broadcast) { _window.OnMouseWheel(_pos, _steps, _modifiers, _broadcast); });
}

void CWidgetManager::CaptureMouse(bool _pressed) {
  // A release whose press was never seen (pressed outside the window) must not drive the
  // count below zero, or the next press would not take the capture.
  if (!_pressed && m_CaptureCount == 0) return;
  // For example, two buttons down give a count of 2. The first release leaves 1 and keeps the
  // capture; the second gives 0 and releases it.
  m_CaptureCount += _pressed ? 1 : -1;
  // The capture is taken only on the step from 0 to 1.
  if (m_CaptureCount == 1 && _pressed)
    core::CaptureSystemMouse(true);
  else if (m_CaptureCount == 0)
    ReleaseMouseCapture();
}

void CWidgetManager::ReleaseMouseCapture() {
  // Resetting the count means the next press starts again from 1 and takes the capture.
  m_CaptureCount = 0;
  core::CaptureSystemMouse(false);
}

int CWidgetManager::GetKeyboardState() {
  // Reads the modifiers from the live key state; used for key and char messages and for re-routed
  // moves.
  const u32 held = core::GetHeldModifierKeys();
  int modifiers = 0;
  if (held & core::HeldAlt) modifiers |= CBaseWidget::AltPressed;
  if (held & core::HeldShift) modifiers |= CBaseWidget::ShiftPressed;
  if (held & core::HeldControl) modifiers |= CBaseWidget::ControlPressed;
  return modifiers;
}

// Control and Shift come from the message's MK_ flags. Alt comes from the live key state, since
// mouse messages carry no Alt flag.
int CWidgetManager::GetMessageModifiers(u32 _wParam) {
  int modifiers = 0;
  if (_wParam & MK_CONTROL) modifiers |= CBaseWidget::ControlPressed;
  if (_wParam & MK_SHIFT) modifiers |= CBaseWidget::ShiftPressed;
  if (core::GetHeldModifierKeys() & core::HeldAlt) modifiers |= CBaseWidget::AltPressed;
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
  // Only a full-screen renderer confines the cursor. In a window, a point outside the screen
  // rectangle is clamped and routed on.
  const bool outside = renderer && renderer->IsFullscreen() && (x < left || x > right || y < top || y > bottom);
  // std::max keeps the clamp range valid when the width or height is negative. For example, x 1950
  // on a rectangle from 0 to 1920 becomes 1920.
  const misc::Vector<int> clamped(misc::ScalarCast<int>(std::clamp(x, left, std::max(left, right))),
                                  misc::ScalarCast<int>(std::clamp(y, top, std::max(top, bottom))));
  if (outside) {
    // In full screen the cursor may not leave the logical screen: put it back on the edge.
    if (core::g_Application->GetSystemIntegration())
      core::g_Application->GetSystemIntegration()->SetCursorPos(clamped);
    // No move is routed for the outside position itself.
    return;
  }
  MovePointer(ScreenToLogical(clamped), ScreenToGui(clamped), GetMessageModifiers(_wParam));
}

void CWidgetManager::MovePointer(const misc::Vector<int>& _guiPos, int _modifiers) {
  // Takes a GUI position and derives the logical one through the main window's UnadaptPos, the
  // reverse of the last step in ScreenToGui.
  MovePointer(m_MainWindow ? m_MainWindow->UnadaptPos(_guiPos) : _guiPos, _guiPos, _modifiers);
}

void CWidgetManager::MovePointer(const misc::Vector<int>& _logicalPos, const misc::Vector<int>& _guiPos,
                                 int _modifiers) {
  // The cursor goes back to the pointer before the widgets run, and shows what they chose
  // right after.
  m_PointerSeen = true;
  // Stored for RouteStillPointer, which sends it again when the windows change.
  m_Pointer = _logicalPos;
  CCursor* cursor = CCursor::Instance();
  cursor->OnMouseMove(_logicalPos);
  // The cursor sees the logical position, while the widgets get the GUI position.
  OnMouseMove(_guiPos, _modifiers);
  cursor->Update();
}

void CWidgetManager::ProcessMessage(core::WindowHandle, u32 _message, u32 _wParam, u32 _lParam) {
  // Replayed input stands for the user's: the user's own is ignored meanwhile.
  if (replay::g_Playback::Instance().IsPlaying()) return;
  const misc::Vector<int> pos(GetXLParam(_lParam), GetYLParam(_lParam));
  const int modifiers = GetMessageModifiers(_wParam);
  switch (_message) {
    case WM_MOUSEMOVE:
      ProcessMouseMove(pos, _wParam);
      break;
    case WM_LBUTTONDOWN:
      CaptureMouse(true);
      OnMouseDown(ScreenToGui(pos), CBaseWidget::LeftButton, modifiers);
      break;
    case WM_LBUTTONUP:
      CaptureMouse(false);
      OnMouseUp(ScreenToGui(pos), CBaseWidget::LeftButton, modifiers);
      break;
    case WM_LBUTTONDBLCLK:
      // A left double click counts as a press for the capture, so the release that follows it
      // keeps the count balanced.
      CaptureMouse(true);
      OnDoubleClick(ScreenToGui(pos), modifiers);
      break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:  // a right double click is a second right press
      CaptureMouse(true);
      OnMouseDown(ScreenToGui(pos), CBaseWidget::RightButton, modifiers);
      break;
    case WM_RBUTTONUP:
      CaptureMouse(false);
      OnMouseUp(ScreenToGui(pos), CBaseWidget::RightButton, modifiers);
      break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:  // like the right button, so presses and releases stay paired
      CaptureMouse(true);
      OnMouseDown(ScreenToGui(pos), CBaseWidget::MiddleButton, modifiers);
      break;
    case WM_MBUTTONUP:
      CaptureMouse(false);
      OnMouseUp(ScreenToGui(pos), CBaseWidget::MiddleButton, modifiers);
      break;
    case WM_MOUSEWHEEL: {
      // Wheel message positions are in screen coordinates, unlike the other mouse messages, so
      // they are made client-relative first.
      misc::Vector<int> client = pos;
      if (core::g_Application && core::g_Application->GetSystemIntegration())
        core::g_Application->GetSystemIntegration()->ScreenToClient(client);
      // The high word is the signed wheel delta. For example, -240 / WHEEL_DELTA (120) gives -2
      // steps, and a delta smaller than 120 gives 0 steps.
      const int steps = static_cast<s16>(HighWord(_wParam)) / WHEEL_DELTA;
      // The modifiers come from the low word, which holds the MK_ key flags.
      OnMouseWheel(ScreenToGui(client), steps, GetMessageModifiers(LowWord(_wParam)));
      break;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // The virtual-key code is turned into the engine's key code, and lParam goes through
      // unchanged as the key data.
      OnKeyDown(core::VirtualKeyToKeyCode(static_cast<int>(_wParam)), GetKeyboardState(), static_cast<int>(_lParam));
      break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      OnKeyUp(core::VirtualKeyToKeyCode(static_cast<int>(_wParam)), GetKeyboardState(), static_cast<int>(_lParam));
      break;
    case WM_CHAR:
      // Only the low 16 bits of wParam are kept, as one UTF-16 code unit.
      OnChar(static_cast<char16_t>(_wParam & 0xFFFF), GetKeyboardState(), static_cast<int>(_lParam));
      break;
    default:
      break;
  }
}

}  // namespace vq::gui

// The root of the GUI: holds the main window (and the one that replaces it at the next
// frame), updates and draws it, and turns window messages into its input handlers in GUI
// coordinates. Mouse capture is held while any button is down.
#pragma once
#include "vq/core/EventRecord.h"
#include "vq/gui/BaseWindow.h"
#include "vq/misc/Geometry.h"

namespace vq::gui {

class CWidgetManager {
 public:
  CWidgetManager() = default;
  CWidgetManager(const CWidgetManager&) = delete;
  CWidgetManager& operator=(const CWidgetManager&) = delete;

  void SetScreenTransform(const misc::Rect<float>& _rect, const misc::Vector<float>& _scale);
  void SetMainWindow(const CBaseWindowPtrT& _window) { m_PendingMainWindow = _window; }
  CBaseWindowPtrT GetMainWindow() const { return m_MainWindow; }
  void Update();
  void Draw(graphics::CRenderer& _renderer);
  void Clear();
  misc::Vector<int> ScreenToGui(const misc::Vector<int>& _pos) const;

  void OnChar(char16_t _char, int _modifiers, int _keyData);
  void OnKeyDown(int _key, int _modifiers, int _keyData);
  void OnKeyUp(int _key, int _modifiers, int _keyData);
  void OnMouseMove(const misc::Vector<int>& _pos, int _modifiers);
  // The pointer moved to a GUI position, as a real move does it: the cursor follows (so what
  // is drawn at the pointer follows too), then the widgets see the move. Replayed moves come
  // this way, since they never reach the window system.
  void MovePointer(const misc::Vector<int>& _guiPos, int _modifiers);
  void OnMouseDown(const misc::Vector<int>& _pos, CBaseWidget::MouseButtons _button, int _modifiers);
  void OnMouseUp(const misc::Vector<int>& _pos, CBaseWidget::MouseButtons _button, int _modifiers);
  void OnDoubleClick(const misc::Vector<int>& _pos, int _modifiers);
  void OnMouseWheel(const misc::Vector<int>& _pos, int _steps, int _modifiers);

  // What lies under a still pointer may change: a window opens or closes over it, a widget
  // goes from under it. Once the pointer has moved, the frame's update routes a move again at
  // its last place when the chain of windows changed, or when asked; hover states follow
  // without the mouse moving.
  void RoutePointerAgain() { m_RouteAgain = true; }
  // The moves routed so far: a widget that notes the count when a move reaches it knows, while
  // the count stays, that the pointer still rests where that move found it.
  u32 GetPointerMoves() const { return m_PointerMoves; }

  void CaptureMouse(bool _pressed);
  void ReleaseMouseCapture();
  int GetCaptureCount() const { return m_CaptureCount; }

  // Modifier bits (CBaseWidget::Modifiers) of the keys held now, and of a mouse message.
  static int GetKeyboardState();
  static int GetMessageModifiers(u32 _wParam);

  void ProcessMessage(core::WindowHandle _window, u32 _message, u32 _wParam, u32 _lParam);

 private:
  bool IsRefused() const;
  template <class Call>
  void DispatchMouse(const Call& _call);
  misc::Vector<int> ScreenToLogical(const misc::Vector<int>& _pos) const;
  void ProcessMouseMove(const misc::Vector<int>& _pos, u32 _wParam);
  void MovePointer(const misc::Vector<int>& _logicalPos, const misc::Vector<int>& _guiPos, int _modifiers);
  void RouteStillPointer();

  CBaseWindowPtrT m_PendingMainWindow;
  CBaseWindowPtrT m_MainWindow;
  misc::Rect<float> m_ScreenRect;
  misc::Vector<float> m_ScreenScale{1.0f, 1.0f};
  int m_CaptureCount = 0;
  u32 m_PointerMoves = 0;
  // The pointer's last place on the logical screen, once it has moved.
  bool m_PointerSeen = false;
  misc::Vector<int> m_Pointer;
  u32 m_SeenWindowChanges = 0;
  bool m_RouteAgain = false;
};

}  // namespace vq::gui

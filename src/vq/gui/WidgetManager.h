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

  CBaseWindowPtrT m_PendingMainWindow;
  CBaseWindowPtrT m_MainWindow;
  misc::Rect<float> m_ScreenRect;
  misc::Vector<float> m_ScreenScale{1.0f, 1.0f};
  int m_CaptureCount = 0;
};

}  // namespace vq::gui

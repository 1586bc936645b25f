#include "vq/gui/BaseWindow.h"

#include "vq/diag/Assert.h"
#include "vq/gui/WidgetFlags.h"

namespace vq::gui {

namespace {

bool Usable(const CBaseWindowPtrT& _window) {
  return _window && (_window->GetFlags() & (FlagDisabled | FlagDead)) == 0;
}

}  // namespace

bool CBaseWindow::OnChar(u16 _char, u32 _modifiers, u32 _keyData, bool _broadcast) {
  if (!m_ChildWindow) return false;
  if (Usable(m_ChildWindow)) m_ChildWindow->OnChar(_char, _modifiers, _keyData, _broadcast);
  return true;
}

bool CBaseWindow::OnKeyDown(int _key, u32 _modifiers, u32 _keyData, bool _broadcast) {
  if (!m_ChildWindow) return false;
  if (Usable(m_ChildWindow)) m_ChildWindow->OnKeyDown(_key, _modifiers, _keyData, _broadcast);
  return true;
}

bool CBaseWindow::OnKeyUp(int _key, u32 _modifiers, u32 _keyData, bool _broadcast) {
  if (!m_ChildWindow) return false;
  if (Usable(m_ChildWindow)) m_ChildWindow->OnKeyUp(_key, _modifiers, _keyData, _broadcast);
  return true;
}

bool CBaseWindow::OnMouseMove(misc::Vector<int>& _pos, u32 _modifiers, bool _broadcast) {
  if (!m_ChildWindow) return false;
  misc::Vector<int> pos = m_ChildWindow->AdaptPos(_pos);
  if (Usable(m_ChildWindow)) m_ChildWindow->OnMouseMove(pos, _modifiers, _broadcast);
  return true;
}

bool CBaseWindow::OnMouseDown(misc::Vector<int>& _pos, int _button, u32 _modifiers, bool _broadcast) {
  if (!m_ChildWindow) return false;
  misc::Vector<int> pos = m_ChildWindow->AdaptPos(_pos);
  if (Usable(m_ChildWindow)) m_ChildWindow->OnMouseDown(pos, _button, _modifiers, _broadcast);
  return true;
}

bool CBaseWindow::OnMouseUp(misc::Vector<int>& _pos, int _button, u32 _modifiers, bool _broadcast) {
  if (!m_ChildWindow) return false;
  misc::Vector<int> pos = m_ChildWindow->AdaptPos(_pos);
  if (Usable(m_ChildWindow)) m_ChildWindow->OnMouseUp(pos, _button, _modifiers, _broadcast);
  return true;
}

bool CBaseWindow::OnDoubleClick(misc::Vector<int>& _pos, u32 _modifiers, bool _broadcast) {
  if (!m_ChildWindow) return false;
  misc::Vector<int> pos = m_ChildWindow->AdaptPos(_pos);
  if (Usable(m_ChildWindow)) m_ChildWindow->OnDoubleClick(pos, _modifiers, _broadcast);
  return true;
}

bool CBaseWindow::OnMouseWheel(misc::Vector<int>& _pos, int _steps, u32 _modifiers, bool _broadcast) {
  if (!m_ChildWindow) return false;
  misc::Vector<int> pos = m_ChildWindow->AdaptPos(_pos);
  if (Usable(m_ChildWindow)) m_ChildWindow->OnMouseWheel(pos, _steps, _modifiers, _broadcast);
  return true;
}

void CBaseWindow::Update() {
  DoUpdate();
  if (m_ChildWindow && (m_ChildWindow->GetFlags() & FlagDead)) RemoveChildWindow();
  if (m_ChildWindow) m_ChildWindow->Update();
}

void CBaseWindow::Draw(graphics::CRenderer& _renderer) {
  if (!(m_Flags & FlagHidden)) DoDraw(_renderer);
  if (m_ChildWindow) m_ChildWindow->Draw(_renderer);
}

void CBaseWindow::AddChildWindow(const CBaseWindowPtrT& _window) {
  VQ_ASSERT(_window);
  if (!_window) return;
  m_ChildWindow = _window;
  _window->m_ParentWindow = this;
  _window->OnOpen();
}

void CBaseWindow::RemoveChildWindow() {
  if (m_ChildWindow && m_ChildWindow->OnClose()) m_ChildWindow = nullptr;
}

}  // namespace vq::gui

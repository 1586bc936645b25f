// The base of every window: the root of a widget tree that the widget manager feeds with
// input, updates and draws, and the modal chain of child windows. Widgets inside windows
// come with the widget base; until then a window is an empty root.
#pragma once
#include <boost/intrusive_ptr.hpp>
#include <string>

#include "vq/misc/Geometry.h"
#include "vq/misc/RefCountedObj.h"
#include "vq/misc/Types.h"

namespace vq::graphics {
class CRenderer;
}

namespace vq::gui {

class CBaseWindow;
using CBaseWindowPtrT = boost::intrusive_ptr<CBaseWindow>;

class CBaseWindow : public misc::CRefCountedObj {
 public:
  explicit CBaseWindow(const std::string& _id = std::string()) : m_Id(_id) {}
  ~CBaseWindow() override = default;

  const std::string& GetId() const { return m_Id; }
  u32 GetFlags() const { return m_Flags; }
  void SetFlags(u32 _flags) { m_Flags = _flags; }

  virtual bool OnChar(u16 _char, u32 _modifiers, u32 _keyData, bool _broadcast);
  virtual bool OnKeyDown(int _key, u32 _modifiers, u32 _keyData, bool _broadcast);
  virtual bool OnKeyUp(int _key, u32 _modifiers, u32 _keyData, bool _broadcast);
  virtual bool OnMouseMove(misc::Vector<int>& _pos, u32 _modifiers, bool _broadcast);
  virtual bool OnMouseDown(misc::Vector<int>& _pos, int _button, u32 _modifiers, bool _broadcast);
  virtual bool OnMouseUp(misc::Vector<int>& _pos, int _button, u32 _modifiers, bool _broadcast);
  virtual bool OnDoubleClick(misc::Vector<int>& _pos, u32 _modifiers, bool _broadcast);
  virtual bool OnMouseWheel(misc::Vector<int>& _pos, int _steps, u32 _modifiers, bool _broadcast);

  // One frame of the window and then of its child window.
  void Update();
  void Draw(graphics::CRenderer& _renderer);
  // A window position from a position in the parent's coordinates.
  virtual misc::Vector<int> AdaptPos(const misc::Vector<int>& _pos) const { return _pos; }

  virtual void AddChildWindow(const CBaseWindowPtrT& _window);
  virtual void RemoveChildWindow();
  virtual void OnOpen() {}
  virtual bool OnClose() { return true; }
  CBaseWindowPtrT GetChildWindow() const { return m_ChildWindow; }
  CBaseWindow* GetParentWindow() const { return m_ParentWindow; }

 protected:
  virtual void DoUpdate() {}
  virtual void DoDraw(graphics::CRenderer& /*_renderer*/) {}

 private:
  std::string m_Id;
  u32 m_Flags = 0;
  CBaseWindow* m_ParentWindow = nullptr;
  CBaseWindowPtrT m_ChildWindow;
};

}  // namespace vq::gui

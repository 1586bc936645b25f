// The window of the GUI: main screens, dialogs and pop-up panels, loaded from a settings group
// and a window template. On top of the window base (modal chain, focus) it has a background
// image stretched over it and optionally tiled to a step, a tool tip balloon that its widgets'
// tool tip helpers show, dragging kept inside the logical screen, sounds and effects when it
// opens and closes, and scripting: the functions of a Lua table replace or extend its input
// and drawing handlers, and a script function hears its widgets' events.
#pragma once
#include <optional>
#include <string>

#include "vq/gui/BaseWindow.h"
#include "vq/gui/ImageWidget.h"
#include "vq/gui/Insets.h"
#include "vq/gui/LabelWidget.h"
#include "vq/gui/ScriptOverloads.h"

namespace vq::gui {

class CWindow;
using CWindowPtrT = boost::intrusive_ptr<CWindow>;

class CWindow : public CBaseWindow {
 public:
  CWindow();
  // A window showing the image as its background, at the image's size.
  CWindow(const graphics::CImage& _background, const IdT& _id);
  ~CWindow() override;

  // The window template ("window_template"), then the window's own keys and its widgets.
  void Load(const core::CSettingsGroup& _settings, const core::CSettingsGroup& _templates) override;

  void SetCanDrag(bool _canDrag) { m_Moveable = _canDrag; }
  bool IsCanDrag() const { return m_Moveable; }
  bool IsDragging() const { return m_Dragging; }
  // Which handlers the table has is looked up again after this.
  void SetLuaOverloadTable(const std::string& _table);
  const std::string& GetLuaOverloadTable() const { return m_Overloads.GetTable(); }
  // The script state the window's functions live in; none once it is destroyed.
  lua::CLua* GetLua() const { return m_Overloads.GetLua(); }
  const std::string& GetActionScript() const { return m_ActionScript; }

  // The balloon with the text, centred on the position (window coordinates) with its top
  // edge there, moved inside the window.
  void ShowToolTip(const misc::Vector<int>& _position, const std::u16string& _text);
  void HideToolTip();
  const CLabelWidgetPtrT& GetToolTipLabel() const { return m_ToolTipLabel; }
  const CImageWidgetPtrT& GetToolTipBackground() const { return m_ToolTipBackground; }
  const Insets<int>& GetToolTipInsets() const { return m_ToolTipInsets; }
  const CImageWidgetPtrT& GetBackground() const { return m_Background; }
  const misc::Vector<int>& GetTileStep() const { return m_TileStep; }
  const String<char, 88>& GetOpenSound() const { return m_OpenSound; }
  const String<char, 88>& GetCloseSound() const { return m_CloseSound; }
  const std::u16string& GetShowEffect() const { return m_ShowEffect; }
  const std::u16string& GetHideEffect() const { return m_HideEffect; }

  // With a tile step, the middle of the background (its texture split in thirds) holds a
  // whole number of tiles: the size grows to the next multiple.
  void SetSize(float _width, float _height) override;
  // The background texture's size.
  misc::Vector<float> GetPreferredSize() const override;

  // The table's "OnChildAction", else the action script, hears the widgets' events.
  void OnChildAction(const char* _event, CWidget* _child) override;
  // A handler of the table is called instead of the window base's; a script that fails or
  // answers with something other than a boolean leaves the event to the window base.
  bool OnChar(char16_t _char, int _modifiers, int _keyData, bool _broadcast) override;
  bool OnKeyDown(int _key, int _modifiers, int _keyData, bool _broadcast) override;
  bool OnKeyUp(int _key, int _modifiers, int _keyData, bool _broadcast) override;
  // Drags the window while a drag runs.
  bool OnMouseMove(const misc::Vector<int>& _pos, int _modifiers, bool _broadcast) override;
  // A press inside a moveable window that nothing took starts a drag.
  bool OnMouseDown(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast) override;
  bool OnMouseUp(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast) override;
  bool OnDoubleClick(const misc::Vector<int>& _pos, int _modifiers, bool _broadcast) override;
  bool OnMouseWheel(const misc::Vector<int>& _pos, int _delta, int _modifiers, bool _broadcast) override;

  // The window base's handlers, for scripts that overload one and fall back on it.
  bool SuperOnChar(char16_t _char, int _modifiers, int _keyData, bool _broadcast);
  bool SuperOnKeyDown(int _key, int _modifiers, int _keyData, bool _broadcast);
  bool SuperOnKeyUp(int _key, int _modifiers, int _keyData, bool _broadcast);
  bool SuperOnMouseMove(const misc::Vector<int>& _pos, int _modifiers, bool _broadcast);
  bool SuperOnMouseDown(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast);
  bool SuperOnMouseUp(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast);
  bool SuperOnDoubleClick(const misc::Vector<int>& _pos, int _modifiers, bool _broadcast);
  bool SuperOnMouseWheel(const misc::Vector<int>& _pos, int _delta, int _modifiers, bool _broadcast);
  void SuperOnChildAction(const char* _event, CWidget* _child);

  // The table's "DoDraw" first, the window, then the tool tip over everything.
  void DoDraw(graphics::CRenderer* _renderer) const override;
  // The table's "DoUpdate" first, the tool tip background follows the label, then the base.
  void DoUpdate() override;
  void AddChildWindow(const CBaseWindowPtrT& _window) override;
  void RemoveChildWindow() override;
  // The open sound every time, the show effect only the first time.
  void OnOpen() override;
  // The close sound and the hide effect; closing is always allowed.
  bool OnClose() override;

 private:
  // The answer of the table's handler: none when it is not overloaded or gave no boolean.
  template <class... A>
  std::optional<bool> AskScript(CScriptOverloads::Handler _handler, A... _arguments);
  // The table's handler gets the window as _self: read-only from DoDraw, a const method.
  template <class Self, class... A>
  void CallScript(CScriptOverloads::Handler _handler, Self* _self, A... _arguments) const;
  void DragTo(const misc::Vector<int>& _pos);
  void LoadToolTip(const core::CSettingsGroup& _template, const core::CSettingsGroup& _templates);
  // Sets the background widget, taking the place of a previous one.
  void SetBackgroundWidget(const CImageWidgetPtrT& _background);
  // The rectangle with the tool tip insets applied, each field truncated.
  misc::Rect<int> InsetToolTip(const misc::Rect<float>& _rect) const;

  CScriptOverloads m_Overloads;
  std::string m_ActionScript;
  CImageWidgetPtrT m_Background;
  CImageWidgetPtrT m_ToolTipBackground;
  Insets<int> m_ToolTipInsets;
  CLabelWidgetPtrT m_ToolTipLabel;
  bool m_Moveable = true;
  bool m_Dragging = false;
  misc::Vector<float> m_DragAnchor;
  std::u16string m_ShowEffect;
  std::u16string m_HideEffect;
  String<char, 88> m_OpenSound;
  String<char, 88> m_CloseSound;
  misc::Vector<int> m_TileStep;
};

}  // namespace vq::gui

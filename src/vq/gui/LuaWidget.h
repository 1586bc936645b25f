// A widget whose behaviour is written in Lua: each input handler, the child-event handler, the
// drawing and the update first call the function of the same name in a Lua table (the
// overload table) and run the widget's own behaviour only when the table has no such function
// or it did not answer true. The table may hand back a table of its own for each widget
// ("__CreateInstance"), and its "Load" hears every load. The quest engine builds on it.
#pragma once
#include <string>

#include "vq/gui/ScriptOverloads.h"
#include "vq/gui/Widget.h"

namespace vq::lua {
class CLua;
}

namespace vq::gui {

class CLuaWidget : public CWidget {
 public:
  CLuaWidget(const IdT& _id, u32 _layer, u32 _broadcastMask);
  ~CLuaWidget() override;

  // The live script state of that name (none when there is none); it is not kept alive: once
  // it is destroyed the widget behaves as a plain widget.
  void SetLua(const std::string& _name);
  lua::CLua* GetLua() const { return m_Overloads.GetLua(); }
  // Asks the table's "__CreateInstance" (a missing one is reported) for the path of the table
  // to use instead; an empty answer keeps the path.
  void SetOverloadTable(const std::string& _table);
  const std::string& GetOverloadTable() const { return m_Overloads.GetTable(); }
  // The widget's own drawing and update, for scripts that replace them and want them too.
  void BaseDoDraw(graphics::CRenderer* _renderer) const;
  void BaseDoUpdate();

  void OnChildAction(const char* _event, CWidget* _child) override;
  bool OnChar(char16_t _char, int _modifiers, int _keyData, bool _broadcast) override;
  bool OnKeyDown(int _key, int _modifiers, int _keyData, bool _broadcast) override;
  bool OnKeyUp(int _key, int _modifiers, int _keyData, bool _broadcast) override;
  bool OnMouseMove(const misc::Vector<int>& _pos, int _modifiers, bool _broadcast) override;
  bool OnMouseDown(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast) override;
  bool OnMouseUp(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast) override;
  bool OnDoubleClick(const misc::Vector<int>& _pos, int _modifiers, bool _broadcast) override;
  bool OnMouseWheel(const misc::Vector<int>& _pos, int _delta, int _modifiers, bool _broadcast) override;
  // The common keys, "lua" and "lua_overload_table", then the table's "Load" (looked up at
  // every load) with the widget, its settings and the templates.
  void Load(const core::CSettingsGroup& _settings, const core::CSettingsGroup& _templates) override;
  void DoDraw(graphics::CRenderer* _renderer) const override;
  void DoUpdate() override;

 private:
  // True only when the table has the handler and it answered true (or a number not 0); a
  // failing handler or another answer is reported by the call.
  template <class Self, class... A>
  bool Ask(CScriptOverloads::Handler _handler, Self* _self, A... _arguments) const;

  CScriptOverloads m_Overloads;
};

using CLuaWidgetPtrT = boost::intrusive_ptr<CLuaWidget>;

}  // namespace vq::gui

// The frame of the GUI bind file: the tree of vq.gui in its order, the free constants (the
// justifications and the key codes), the cursor's accessor, and the records of the concrete
// widget classes with their declared bases. Each group of classes is declared by a unit of
// its own (GuiLuaBindParts.h).
#include "vq/lua/GuiLuaBind.h"

#include "vq/core/KeyCodes.h"
#include "vq/gui/ButtonWidget.h"
#include "vq/gui/ChangeEffects.h"
#include "vq/gui/CheckboxWidget.h"
#include "vq/gui/ClipWidget.h"
#include "vq/gui/ComboBoxWidget.h"
#include "vq/gui/EditWidget.h"
#include "vq/gui/FlashWidget.h"
#include "vq/gui/ImageWidget.h"
#include "vq/gui/LabelWidget.h"
#include "vq/gui/ListWidget.h"
#include "vq/gui/LuaWidget.h"
#include "vq/gui/ProgressBarWidget.h"
#include "vq/gui/RadioButtonGroupWidget.h"
#include "vq/gui/ScrollWidget.h"
#include "vq/gui/SliderWidget.h"
#include "vq/gui/TabWidget.h"
#include "vq/gui/TableWidget.h"
#include "vq/gui/ToolTipWidget.h"
#include "vq/gui/TransformationWidget.h"
#include "vq/gui/Window.h"
#include "vq/lua/GuiLuaBindParts.h"
#include "vq/lua/GuiLuaBindWrappers.h"
#include "vq/lua/Lua.h"

namespace vq::lua {

namespace gui_bind {

using gui::CTimeLineWidget;
using gui::CTreeWidget;

namespace {

// A class whose methods another bind unit declares: its record and its base.
template <class T>
ClassRecord DeclareWidgetClass(const char* _name) {
  // The record carries only the name and the CWidget base. The template keyword is needed because
  // Class<T> depends on T.
  return vexbind::Class<T>(_name).template Base<gui::CWidget>();
}

// Returns the cursor singleton by reference. It is bound as the only function of the g_Cursor
// namespace, so scripts call vq.gui.g_Cursor.Instance().
gui::CCursor& CursorInstance() { return *gui::CCursor::Instance(); }

void AddFreeConstants(vexbind::Namespace& _gui) {
  using Label = gui::CLabelWidget;
  // Each entry pairs the script name with its value as an int, so both tables go through the same
  // kind of loop.
  struct Entry {
    const char* m_Name;
    int m_Value;
  };
  // The label's justification values are converted to int here, so scripts compare them as plain
  // numbers.
  static const Entry JUSTIFICATIONS[] = {
      {"JustifyLeft", Label::JustifyLeft}, {"JustifyCenterH", Label::JustifyCenterH},
      {"JustifyRight", Label::JustifyRight}, {"JustifyTop", Label::JustifyTop},
      {"JustifyCenterV", Label::JustifyCenterV}, {"JustifyBottom", Label::JustifyBottom},
  };
  // The key codes keep the engine's names, VQ_NONE to VQ_F12 and VQ_OEM_2, as their script names.
  static const Entry KEY_CODES[] = {
      {"VQ_NONE", core::VQ_NONE},     {"VQ_LEFT", core::VQ_LEFT},       {"VQ_RIGHT", core::VQ_RIGHT},
      {"VQ_UP", core::VQ_UP},         {"VQ_DOWN", core::VQ_DOWN},       {"VQ_HOME", core::VQ_HOME},
      {"VQ_END", core::VQ_END},       {"VQ_PGUP", core::VQ_PGUP},       {"VQ_PGDOWN", core::VQ_PGDOWN},
      {"VQ_INSERT", core::VQ_INSERT}, {"VQ_DELETE", core::VQ_DELETE},   {"VQ_SPACE", core::VQ_SPACE},
      {"VQ_BACK", core::VQ_BACK},     {"VQ_RETURN", core::VQ_RETURN},   {"VQ_TAB", core::VQ_TAB},
      {"VQ_ESC", core::VQ_ESC},       {"VQ_F1", core::VQ_F1},           {"VQ_F2", core::VQ_F2},
      {"VQ_F3", core::VQ_F3},         {"VQ_F4", core::VQ_F4},           {"VQ_F5", core::VQ_F5},
      {"VQ_F6", core::VQ_F6},         {"VQ_F7", core::VQ_F7},           {"VQ_F8", core::VQ_F8},
      {"VQ_F9", core::VQ_F9},         {"VQ_F10", core::VQ_F10},         {"VQ_F11", core::VQ_F11},
      {"VQ_F12", core::VQ_F12},       {"VQ_OEM_2", core::VQ_OEM_2},
  };
  // Every entry becomes a plain int constant directly in vq.gui, so scripts read
  // vq.gui.JustifyLeft or vq.gui.VQ_F1. Adding a key code needs only one more entry in KEY_CODES.
  for (const Entry& entry : JUSTIFICATIONS) _gui.AddConstant(vexbind::Constant<int>(entry.m_Name, entry.m_Value));
  for (const Entry& entry : KEY_CODES) _gui.AddConstant(vexbind::Constant<int>(entry.m_Name, entry.m_Value));
}

}  // namespace

}  // namespace gui_bind

// All declarations run between BeginBinding and EndBinding on _host. Nested classes and iterators
// go into namespaces named after their enclosing class (CTimeLineWidget, CTreeWidget,
// CBaseWidget). These namespaces are added to vq.gui after that class, so they become fields of
// its class table, as the renderer's list does in vq.graphics.
void BindGui(vexbind::CHost& _host) {
  using namespace gui_bind;
  _host.BeginBinding();

  // Holds the time line's nested widgets, their pair class, holders for three of them, and the
  // iterators that DeclareTimeLineIterators adds. This namespace is added to vq.gui after
  // CTimeLineWidget itself.
  vexbind::Namespace timeLine("CTimeLineWidget");
  timeLine.AddClass(DeclareAnimationBar())
      .AddClass(DeclareAnimation())
      .AddClass(DeclareKeyPoint())
      .AddClass(DeclareAnimationBarPair())
      .AddClass(DeclareHolder<CTimeLineWidget::CAnimationBarWidget>("CAnimationBarWidgetPtrT"))
      .AddClass(DeclareHolder<CTimeLineWidget::CKeyPointWidget>("CKeyPointWidgetPtrT"))
      .AddClass(DeclareHolder<CTimeLineWidget::CAnimationWidget>("CAnimationWidgetPtrT"));
  DeclareTimeLineIterators(timeLine);

  // Holds the tree node class and the selected-nodes list, which DeclareSelectedNodes returns as a
  // namespace named SelectedNodesT.
  vexbind::Namespace tree("CTreeWidget");
  tree.AddClass(DeclareTreeNode()).AddNamespace(DeclareSelectedNodes("SelectedNodesT"));

  // Holds the child-widget iterators. It is added after CWidget and its holder, not next to
  // CBaseWidget.
  vexbind::Namespace baseWidget("CBaseWidget");
  DeclareWidgetIterators(baseWidget);

  vexbind::Namespace cursor("g_Cursor");
  cursor.AddFunction(vexbind::Function("Instance", &CursorInstance));

  // AddFreeConstants runs first, so the constants are entries of vq.gui before any class.
  vexbind::Namespace guiTable("gui");
  AddFreeConstants(guiTable);
  // Many classes are followed at once by their holder class, named with PtrT and made by
  // DeclareHolder for the same type. The base classes CBaseWidget and CWidget come before the
  // windows and widgets that build on them. DeclareBaseWidget is the only declaration here that
  // takes the host.
  guiTable.AddClass(DeclareFloatInsets())
      .AddClass(DeclareIntInsets())
      .AddClass(DeclareCursor())
      .AddNamespace(cursor)
      .AddClass(DeclareEffect())
      .AddClass(DeclareHolder<gui::CEffect>("CEffectPtrT"))
      .AddClass(DeclarePositionChangeEffect())
      .AddClass(DeclareHolder<gui::CPositionChangeEffect>("CPositionChangeEffectPtrT"))
      .AddClass(DeclareColorChangeEffect())
      .AddClass(DeclareHolder<gui::CColorChangeEffect>("CColorChangeEffectPtrT"))
      .AddClass(DeclareWidgetManager())
      .AddClass(DeclareBaseWidget(_host))
      .AddClass(DeclareHolder<gui::CBaseWidget>("CBaseWidgetPtrT"))
      .AddClass(DeclareWidget())
      .AddClass(DeclareHolder<gui::CWidget>("CWidgetPtrT"))
      .AddNamespace(baseWidget)
      .AddClass(DeclareBaseWindow())
      .AddClass(DeclareHolder<gui::CBaseWindow>("CBaseWindowPtrT"))
      .AddClass(DeclareWindow())
      .AddClass(DeclareHolder<gui::CWindow>("CWindowPtrT"))
      .AddClass(DeclareImageWidget())
      .AddClass(DeclareHolder<gui::CImageWidget>("CImageWidgetPtrT"))
      .AddClass(DeclareLabelWidget())
      .AddClass(DeclareHolder<gui::CLabelWidget>("CLabelWidgetPtrT"))
      .AddClass(DeclareClipWidget())
      .AddClass(DeclareHolder<gui::CClipWidget>("CClipWidgetPtrT"))
      .AddClass(DeclareButtonWidget())
      .AddClass(DeclareHolder<gui::CButtonWidget>("CButtonWidgetPtrT"))
      .AddClass(DeclareCheckboxWidget())
      .AddClass(DeclareHolder<gui::CCheckboxWidget>("CCheckboxWidgetPtrT"))
      .AddClass(DeclareComboBoxWidget())
      .AddClass(DeclareHolder<gui::CComboBoxWidget>("CComboBoxWidgetPtrT"))
      .AddClass(DeclareEditWidget())
      .AddClass(DeclareHolder<gui::CEditWidget>("CEditWidgetPtrT"))
      .AddClass(DeclareListWidget())
      .AddClass(DeclareHolder<gui::CListWidget>("CListWidgetPtrT"))
      .AddClass(DeclareScrollWidget())
      .AddClass(DeclareHolder<gui::CScrollWidget>("CScrollWidgetPtrT"))
      .AddClass(DeclareSliderWidget())
      .AddClass(DeclareHolder<gui::CSliderWidget>("CSliderWidgetPtrT"))
      .AddClass(DeclareTableWidget())
      .AddClass(DeclareHolder<gui::CTableWidget>("CTableWidgetPtrT"))
      .AddClass(DeclareTabWidget())
      .AddClass(DeclareHolder<gui::CTabWidget>("CTabWidgetPtrT"))
      .AddClass(DeclareFlashWidget())
      .AddClass(DeclareRadioButtonGroupWidget())
      .AddClass(DeclareHolder<gui::CRadioButtonGroupWidget>("CRadioButtonGroupWidgetPtrT"))
      .AddClass(DeclareProgressBarWidget())
      .AddClass(DeclareHolder<gui::CProgressBarWidget>("CProgressBarWidgetPtrT"))
      .AddClass(DeclareTreeWidget())
      .AddClass(DeclareHolder<CTreeWidget>("CTreeWidgetPtrT"))
      .AddNamespace(tree)
      .AddClass(DeclareTransformationWidget())
      .AddClass(DeclareTimeLineWidget())
      .AddNamespace(timeLine)
      .AddClass(DeclareToolbarWidget())
      .AddClass(DeclareLuaWidget())
      .AddClass(DeclareToolTipHelperWidget())
      .AddClass(DeclareHolder<gui::CToolTipHelperWidget>("CToolTipHelperWidgetPtrT"));

  // The gui table is complete before it is wrapped in vq and bound; EndBinding then closes the
  // binding opened at the start.
  vexbind::Namespace root("vq");
  root.AddNamespace(guiTable);
  _host.Bind(root);
  _host.EndBinding();
}

}  // namespace vq::lua

// What the translation units of the GUI bind file give its frame (GuiLuaBind.cpp): the class
// declarations of each group of classes and the auxiliary classes, ready to be added to the
// namespace tree in the frame's order.
#pragma once
#include "vq/lua/GuiLuaBindConversions.h"
#include "vq/lua/GuiLuaBindEnums.h"
#include "vq/lua/ProcessWideClasses.h"
#include "vq/lua/vexbind/Declarations.h"

namespace vq::lua::gui_bind {

using ClassRecord = vexbind::i::GenericClass*;

// Cursor, widget manager and effects.
ClassRecord DeclareCursor();
ClassRecord DeclareWidgetManager();
ClassRecord DeclareEffect();
ClassRecord DeclarePositionChangeEffect();
ClassRecord DeclareColorChangeEffect();

// The two root classes of the widget tree; vq.misc.CRefCountedObj is declared as the base
// when the host has it bound.
ClassRecord DeclareBaseWidget(const vexbind::CHost& _host);
ClassRecord DeclareWidget();

// Windows and the small widgets that belong to them.
ClassRecord DeclareBaseWindow();
ClassRecord DeclareWindow();
ClassRecord DeclareLuaWidget();
ClassRecord DeclareToolTipHelperWidget();
ClassRecord DeclareToolbarWidget();

// Holders (vq.gui.<Class>PtrT) of the held classes, the insets and the timeline's pair.
template <class T>
ClassRecord DeclareHolder(const char* _name);
ClassRecord DeclareFloatInsets();
ClassRecord DeclareIntInsets();
ClassRecord DeclareAnimationBarPair();

// The iterators over a widget's children (added to the namespace CBaseWidget) and over the
// timeline's lists (added to the namespace CTimeLineWidget).
void DeclareWidgetIterators(vexbind::Namespace& _baseWidget);
void DeclareTimeLineIterators(vexbind::Namespace& _timeLine);

// The classes whose methods other bind units add; the frame declares their records and bases,
// with the script wrappers that belong to them.
ClassRecord DeclareTreeWidget();
ClassRecord DeclareTreeNode();
ClassRecord DeclareTimeLineWidget();
ClassRecord DeclareAnimationBar();
ClassRecord DeclareAnimation();
ClassRecord DeclareKeyPoint();
ClassRecord DeclareTransformationWidget();

// The basic widgets.
ClassRecord DeclareImageWidget();
ClassRecord DeclareLabelWidget();
ClassRecord DeclareClipWidget();
ClassRecord DeclareButtonWidget();
ClassRecord DeclareCheckboxWidget();
ClassRecord DeclareRadioButtonGroupWidget();
ClassRecord DeclareProgressBarWidget();
ClassRecord DeclareFlashWidget();

// The input and list widgets.
ClassRecord DeclareComboBoxWidget();
ClassRecord DeclareEditWidget();
ClassRecord DeclareListWidget();
ClassRecord DeclareScrollWidget();
ClassRecord DeclareSliderWidget();
ClassRecord DeclareTableWidget();
ClassRecord DeclareTabWidget();

// The tree's selection vector and its four position classes, under the given name.
vexbind::Namespace DeclareSelectedNodes(const char* _name);

}  // namespace vq::lua::gui_bind

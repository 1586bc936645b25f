// The holders of the GUI's counted objects (vq.gui.<Class>PtrT), the inset records and the
// timeline's pair of a bar and its label.
#include <boost/intrusive_ptr.hpp>


#include "vq/gui/BaseWindow.h"
#include "vq/gui/ButtonWidget.h"
#include "vq/gui/ChangeEffects.h"
#include "vq/gui/CheckboxWidget.h"
#include "vq/gui/ClipWidget.h"
#include "vq/gui/ComboBoxWidget.h"
#include "vq/gui/EditWidget.h"
#include "vq/gui/ImageWidget.h"
#include "vq/gui/Insets.h"
#include "vq/gui/LabelWidget.h"
#include "vq/gui/ListWidget.h"
#include "vq/gui/ProgressBarWidget.h"
#include "vq/gui/RadioButtonGroupWidget.h"
#include "vq/gui/ScrollWidget.h"
#include "vq/gui/SliderWidget.h"
#include "vq/gui/TabWidget.h"
#include "vq/gui/TableWidget.h"
#include "vq/gui/TimeLineBar.h"
#include "vq/gui/TimeLineWidget.h"
#include "vq/gui/ToolTipWidget.h"
#include "vq/gui/TreeWidget.h"
#include "vq/gui/Window.h"
#include "vq/lua/GuiLuaBindParts.h"

namespace vq::lua::gui_bind {

namespace {

template <class T>
T* Held(boost::intrusive_ptr<T>* _holder) {
  return _holder->get();
}

template <class T>
gui::Insets<T> MakeInsets(T _left, T _top, T _right, T _bottom) {
  gui::Insets<T> insets;
  insets.Left = _left;
  insets.Top = _top;
  insets.Right = _right;
  insets.Bottom = _bottom;
  return insets;
}

// The records publish their fields in the order Left, Right, Top, Bottom, while the
// constructor takes them as left, top, right, bottom.
template <class T>
ClassRecord DeclareInsets(const char* _name) {
  using I = gui::Insets<T>;
  return vexbind::Class<I>(_name)
      .template Constructor<>()
      .FactoryConstructor(&MakeInsets<T>)
      .Member("Left", &I::Left)
      .Member("Right", &I::Right)
      .Member("Top", &I::Top)
      .Member("Bottom", &I::Bottom);
}

}  // namespace

// A holder takes a count on what it is made from, beside the one Lua's own value holds, so
// the object lives while either holds it. The constructor adopts nothing: every held class is
// counted, and adopting the argument's script value would strand a holder given as that
// argument (vq.gui.CWidgetPtrT(h)), whose own count would then never be given back.
template <class T>
ClassRecord DeclareHolder(const char* _name) {
  using H = boost::intrusive_ptr<T>;
  return vexbind::Class<H>(_name)
      .UpCast(&Held<T>)
      .template Constructor<T*>()
      .Method("get", &H::get)
      .HolderSwap();
}

using gui::CTimeLineWidget;

template ClassRecord DeclareHolder<gui::CEffect>(const char*);
template ClassRecord DeclareHolder<gui::CPositionChangeEffect>(const char*);
template ClassRecord DeclareHolder<gui::CColorChangeEffect>(const char*);
template ClassRecord DeclareHolder<gui::CBaseWidget>(const char*);
template ClassRecord DeclareHolder<gui::CWidget>(const char*);
template ClassRecord DeclareHolder<gui::CBaseWindow>(const char*);
template ClassRecord DeclareHolder<gui::CWindow>(const char*);
template ClassRecord DeclareHolder<gui::CImageWidget>(const char*);
template ClassRecord DeclareHolder<gui::CLabelWidget>(const char*);
template ClassRecord DeclareHolder<gui::CClipWidget>(const char*);
template ClassRecord DeclareHolder<gui::CButtonWidget>(const char*);
template ClassRecord DeclareHolder<gui::CCheckboxWidget>(const char*);
template ClassRecord DeclareHolder<gui::CComboBoxWidget>(const char*);
template ClassRecord DeclareHolder<gui::CEditWidget>(const char*);
template ClassRecord DeclareHolder<gui::CListWidget>(const char*);
template ClassRecord DeclareHolder<gui::CScrollWidget>(const char*);
template ClassRecord DeclareHolder<gui::CSliderWidget>(const char*);
template ClassRecord DeclareHolder<gui::CTableWidget>(const char*);
template ClassRecord DeclareHolder<gui::CTabWidget>(const char*);
template ClassRecord DeclareHolder<gui::CRadioButtonGroupWidget>(const char*);
template ClassRecord DeclareHolder<gui::CProgressBarWidget>(const char*);
template ClassRecord DeclareHolder<gui::CTreeWidget>(const char*);
template ClassRecord DeclareHolder<CTimeLineWidget::CAnimationBarWidget>(const char*);
template ClassRecord DeclareHolder<CTimeLineWidget::CKeyPointWidget>(const char*);
template ClassRecord DeclareHolder<CTimeLineWidget::CAnimationWidget>(const char*);
template ClassRecord DeclareHolder<gui::CToolTipHelperWidget>(const char*);

ClassRecord DeclareFloatInsets() { return DeclareInsets<float>("FloatInsets"); }
ClassRecord DeclareIntInsets() { return DeclareInsets<int>("IntInsets"); }

namespace {

using BarPair = CTimeLineWidget::AnimationBarsT::value_type;

// The halves read as copies of the holders. A pair is not written: the timeline has no way to
// put another bar or label in a bar's row that keeps each bar with its own label once.
BarPair::first_type PairBar(const BarPair& _pair) { return _pair.first; }
BarPair::second_type PairLabel(const BarPair& _pair) { return _pair.second; }

}  // namespace

// Registered without a name: scripts meet pairs only as the timeline's list entries.
ClassRecord DeclareAnimationBarPair() {
  return vexbind::Class<BarPair>("")
      .Constructor<>()
      .Property("first", &PairBar)
      .Property("second", &PairLabel);
}

}  // namespace vq::lua::gui_bind

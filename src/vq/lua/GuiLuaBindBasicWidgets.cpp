// The basic widgets for scripts: images, labels, clips, buttons, check boxes, radio groups,
// progress bars and the Flash widget, with their constructors, constants and members.
#include "vq/graphics/Font.h"
#include "vq/gui/ButtonWidget.h"
#include "vq/gui/CheckboxWidget.h"
#include "vq/gui/ClipWidget.h"
#include "vq/gui/FlashWidget.h"
#include "vq/gui/ImageWidget.h"
#include "vq/gui/LabelWidget.h"
#include "vq/gui/ProgressBarWidget.h"
#include "vq/gui/RadioButtonGroupWidget.h"
#include "vq/lua/GuiLuaBindParts.h"
#include "vq/lua/GuiLuaBindWrappers.h"

namespace vq::lua::gui_bind {

using gui::CButtonWidget;
using gui::CImageWidget;
using gui::CLabelWidget;
using vexbind::Overload;
using IdT = gui::CBaseWidget::IdT;
using Text = std::u16string;

namespace {

// Non-const for scripts although the engine members are const: a read-only widget refuses them.
Text GetButtonText(CButtonWidget& _button) { return _button.GetText(); }
// Works like the button's text wrapper: the group is taken as changeable, and GetChecked's result
// comes back as an int.
int GetCheckedRadio(gui::CRadioButtonGroupWidget& _group) { return _group.GetChecked(); }

}  // namespace

// Stretch modes are published as int constants of the class. SetImage is overloaded on an image id
// or an image object, and GetImage is registered in both its const and its non-const form.
ClassRecord DeclareImageWidget() {
  return vexbind::Class<CImageWidget>("CImageWidget")
      .Constant("StretchMaximum", int(CImageWidget::StretchMaximum))
      .Constant("StretchProportional", int(CImageWidget::StretchProportional))
      .Constant("StretchOnlyDecrease", int(CImageWidget::StretchOnlyDecrease))
      .Constant("StretchNo", int(CImageWidget::StretchNo))
      .Base<gui::CWidget>()
      .Constructor<const IdT&, const IdT&, u32, int>()
      .Constructor<const graphics::CImage&, const IdT&, u32, int>()
      .Method("SetImage", Overload<void(const IdT&)>(&CImageWidget::SetImage))
      .Method("SetImage", Overload<void(const graphics::CImage&)>(&CImageWidget::SetImage))
      .Method("GetImage", Overload<const graphics::CImage&() const>(&CImageWidget::GetImage))
      .Method("GetImage", Overload<graphics::CImage&()>(&CImageWidget::GetImage))
      .Method("SetStretchType", &CImageWidget::SetStretchType)
      .Method("GetStretchType", &CImageWidget::GetStretchType);
}

// Unlike most widgets here, the label also has a default constructor. The full constructor takes a
// font pointer, the text as a UTF-16 string, an id, a u32 and an int.
ClassRecord DeclareLabelWidget() {
  return vexbind::Class<CLabelWidget>("CLabelWidget")
      .Base<gui::CWidget>()
      .Constructor<>()
      .Constructor<graphics::CFont*, const Text&, const IdT&, u32, int>()
      .Method("ResizeToFitText", &CLabelWidget::ResizeToFitText)
      .Method("SetText", &CLabelWidget::SetText)
      .Method("GetText", &CLabelWidget::GetText)
      .Method("SetJustifications", &CLabelWidget::SetJustifications)
      .Method("SetFontScale", &CLabelWidget::SetFontScale)
      .Method("SetWordBreak", &CLabelWidget::SetWordBreak);
}

// Only the non-const GetClip is registered, so the clip comes back as changeable.
ClassRecord DeclareClipWidget() {
  return vexbind::Class<gui::CClipWidget>("CClipWidget")
      .Base<gui::CWidget>()
      .Constructor<const IdT&, u32, int>()
      .Method("GetClip", Overload<misc::anim::CClip&()>(&gui::CClipWidget::GetClip));
}

// Button states are int constants, and both GetButtonState and GetButtonStateInt are published.
// GetText goes through GetButtonText, which returns the text as a std::u16string value.
ClassRecord DeclareButtonWidget() {
  return vexbind::Class<CButtonWidget>("CButtonWidget")
      .Base<gui::CWidget>()
      .Constant("StateNormal", int(CButtonWidget::StateNormal))
      .Constant("StateOver", int(CButtonWidget::StateOver))
      .Constant("StatePressed", int(CButtonWidget::StatePressed))
      .Constant("StateDisabled", int(CButtonWidget::StateDisabled))
      .Constructor<const graphics::CImage&, gui::CLabelWidgetPtrT, const IdT&, u32, int>()
      .Method("SetText", &CButtonWidget::SetText)
      .Method("GetText", &GetButtonText)
      .Method("SetLabelColor", &CButtonWidget::SetLabelColor)
      .Method("GetButtonState", &CButtonWidget::GetButtonState)
      .Method("GetButtonStateInt", &GetButtonStateInt)
      .Method("DisableButton", &CButtonWidget::DisableButton)
      .Method("OnButtonPressed", &CButtonWidget::OnButtonPressed)
      .Method("OnMouseMove", &CButtonWidget::OnMouseMove);
}

// The constructor takes two images, a font pointer, the label text, an id, a u32 and an int, in
// that order.
ClassRecord DeclareCheckboxWidget() {
  using gui::CCheckboxWidget;
  return vexbind::Class<CCheckboxWidget>("CCheckboxWidget")
      .Base<gui::CWidget>()
      .Constructor<const graphics::CImage&, const graphics::CImage&, graphics::CFont*, const Text&, const IdT&, u32,
                   int>()
      .Method("Check", &CCheckboxWidget::Check)
      .Method("IsChecked", &CCheckboxWidget::IsChecked)
      .Method("SetUnspecifiedState", &CCheckboxWidget::SetUnspecifiedState)
      .Method("OnCheckChanged", &CCheckboxWidget::OnCheckChanged);
}

// GetChecked is routed through GetCheckedRadio instead of the engine member, so the group is taken
// as changeable.
ClassRecord DeclareRadioButtonGroupWidget() {
  using gui::CRadioButtonGroupWidget;
  return vexbind::Class<CRadioButtonGroupWidget>("CRadioButtonGroupWidget")
      .Base<gui::CWidget>()
      .Constructor<const Text&, const Text&, graphics::CFont*, const IdT&, u32, int>()
      .Method("GetChecked", &GetCheckedRadio)
      .Method("Check", &CRadioButtonGroupWidget::Check)
      .Method("OnChangeChecked", &CRadioButtonGroupWidget::OnChangeChecked);
}

// Constructible empty or with an id, a u32 and an int; the images and the value are set afterwards
// with SetImages and SetValue.
ClassRecord DeclareProgressBarWidget() {
  using gui::CProgressBarWidget;
  return vexbind::Class<CProgressBarWidget>("CProgressBarWidget")
      .Base<gui::CWidget>()
      .Constructor<>()
      .Constructor<const IdT&, u32, int>()
      .Method("SetImages", &CProgressBarWidget::SetImages)
      .Method("SetValue", &CProgressBarWidget::SetValue);
}

// The Flash widget has no holder class in vq.gui. Its constructor takes a text, two u32 values and
// a CFlashWidget::NameT before the usual id, u32 and int. GetFlash is registered in both its const
// and its non-const form.
ClassRecord DeclareFlashWidget() {
  using gui::CFlashWidget;
  return vexbind::Class<CFlashWidget>("CFlashWidget")
      .Base<gui::CWidget>()
      .Constructor<const Text&, u32, u32, const CFlashWidget::NameT&, const IdT&, u32, int>()
      .Method("LoadMovie", &CFlashWidget::LoadMovie)
      .Method("GetFlash", Overload<const graphics::CFlash&() const>(&CFlashWidget::GetFlash))
      .Method("GetFlash", Overload<graphics::CFlash&()>(&CFlashWidget::GetFlash));
}

}  // namespace vq::lua::gui_bind

// Conversions of the GUI's own types where the generic ones would read otherwise: enumeration
// parameters show the names scripts know from the documentation ("enum vq::gui::JustificationH")
// in "Can't match" reports, although the engine keeps them inside the classes that use them.
// Every GUI bind unit includes this before it declares a method with such a parameter.
#pragma once
#include "vq/gui/ButtonWidget.h"
#include "vq/gui/LabelWidget.h"
#include "vq/lua/vexbind/impl/ParamAdapters.h"

namespace vexbind::i {

template <>
struct PM<vq::gui::CLabelWidget::JustificationH> : IntegerPM<vq::gui::CLabelWidget::JustificationH> {
  static String GetTypeName(CHost*) { return "enum vq::gui::JustificationH"; }
};
template <>
struct PM<vq::gui::CLabelWidget::JustificationV> : IntegerPM<vq::gui::CLabelWidget::JustificationV> {
  static String GetTypeName(CHost*) { return "enum vq::gui::JustificationV"; }
};
template <>
struct PM<vq::gui::CButtonWidget::ButtonState> : IntegerPM<vq::gui::CButtonWidget::ButtonState> {
  static String GetTypeName(CHost*) { return "enum vq::gui::CButtonWidget::States"; }
};

}  // namespace vexbind::i

// The numbers that the GUI's script members take for its enumerations. The colour roles of
// an edit box and the justifications take any number (their setters ignore the ones they do
// not know); mouse buttons, stretch types and list colour roles take only their values.
#pragma once
#include "vq/gui/BaseWidget.h"
#include "vq/gui/EditWidget.h"
#include "vq/gui/ImageWidget.h"
#include "vq/gui/LabelWidget.h"
#include "vq/gui/ListWidget.h"
#include "vq/lua/vexbind/EnumValues.h"

namespace vexbind {

template <>
struct EnumValues<vq::gui::CBaseWidget::MouseButtons>
    : EnumRange<vq::gui::CBaseWidget::LeftButton, vq::gui::CBaseWidget::MiddleButton> {};
template <>
struct EnumValues<vq::gui::CImageWidget::StretchType>
    : EnumRange<vq::gui::CImageWidget::StretchMaximum, vq::gui::CImageWidget::StretchNo> {};
template <>
struct EnumValues<vq::gui::CListWidget::ListColors>
    : EnumRange<vq::gui::CListWidget::ListColorTextNormal, vq::gui::CListWidget::ListColorSelection> {};
template <>
struct EnumValues<vq::gui::CEditWidget::EditColors> : AnyEnumValue {};
template <>
struct EnumValues<vq::gui::CLabelWidget::JustificationH> : AnyEnumValue {};
template <>
struct EnumValues<vq::gui::CLabelWidget::JustificationV> : AnyEnumValue {};

}  // namespace vexbind

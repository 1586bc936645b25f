// The toolkit's standard widget types in their order of registration, each with the class its
// name makes.
#pragma once
#include <string>
#include <typeinfo>
#include <vector>

#include "vq/gui/ButtonWidget.h"
#include "vq/gui/CheckboxWidget.h"
#include "vq/gui/ClipWidget.h"
#include "vq/gui/ComboBoxWidget.h"
#include "vq/gui/EditWidget.h"
#include "vq/gui/FlashWidget.h"
#include "vq/gui/ImageBoxWidget.h"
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
#include "vq/gui/TimeLineWidget.h"
#include "vq/gui/ToolbarWidget.h"
#include "vq/gui/TransformationWidget.h"
#include "vq/gui/TreeWidget.h"

namespace k47test {

// One row of the table: the name a widget type is registered under, and the run-time type that
// creating that name must produce. The type is held by address because typeid yields a static
// type_info object that lasts for the whole program.
struct StandardWidgetType {
  // Each row is built from a string literal, so the pointer stays valid for the program's life.
  const char* name;
  const std::type_info* type;
};

// The row order is the expected registration order. The factory test compares the factory's key
// list with StandardWidgetNames() element by element, and compares the factory's count with the
// size of this array. Reordering, adding or dropping a row therefore changes what that test
// demands.
inline const StandardWidgetType kStandardWidgetTypes[] = {
    {"label_widget", &typeid(vq::gui::CLabelWidget)},
    {"image_widget", &typeid(vq::gui::CImageWidget)},
    {"button_widget", &typeid(vq::gui::CButtonWidget)},
    {"checkbox_widget", &typeid(vq::gui::CCheckboxWidget)},
    {"scroll_widget", &typeid(vq::gui::CScrollWidget)},
    {"list_widget", &typeid(vq::gui::CListWidget)},
    {"combobox_widget", &typeid(vq::gui::CComboBoxWidget)},
    {"edit_widget", &typeid(vq::gui::CEditWidget)},
    {"slider_widget", &typeid(vq::gui::CSliderWidget)},
    {"tab_widget", &typeid(vq::gui::CTabWidget)},
    {"table_widget", &typeid(vq::gui::CTableWidget)},
    {"image_box_widget", &typeid(vq::gui::CImageBoxWidget)},
    {"radio_group_widget", &typeid(vq::gui::CRadioButtonGroupWidget)},
    {"progress_bar_widget", &typeid(vq::gui::CProgressBarWidget)},
    {"lua_widget", &typeid(vq::gui::CLuaWidget)},
    {"clip_widget", &typeid(vq::gui::CClipWidget)},
    {"toolbar_widget", &typeid(vq::gui::CToolbarWidget)},
    {"time_line_widget", &typeid(vq::gui::CTimeLineWidget)},
    {"transformation_widget", &typeid(vq::gui::CTransformationWidget)},
    {"tree_widget", &typeid(vq::gui::CTreeWidget)},
    {"flash_widget", &typeid(vq::gui::CFlashWidget)},
};

// The names of the table, in its order.
inline std::vector<std::string> StandardWidgetNames() {
  std::vector<std::string> names;
  // Copies each name into a std::string so that the vectors compare by content rather than by
  // pointer.
  for (const StandardWidgetType& row : kStandardWidgetTypes) names.emplace_back(row.name);
  return names;
}

}  // namespace k47test

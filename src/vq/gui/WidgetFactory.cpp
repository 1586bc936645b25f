/*
 * Fills a named widget factory with the toolkit's built-in widget types. Each type is paired with
 * a creator that builds a widget from default-constructed images, strings and ids, null pointers
 * and zeros. The global factory comes from the Loki singleton holder, which creates it with new on
 * first use and never destroys it. CWidgetTypeRegistrar lets code outside this list add its own
 * types to that same singleton.
 */
#include "vq/gui/WidgetFactory.h"

#include <initializer_list>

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

namespace vq::gui {

namespace {

// One row of the registration table: the type name and a captureless lambda converted to a plain
// function pointer. The pointer returns a widget allocated with new.
struct StandardWidgetType {
  const char* Name;
  CWidget* (*Create)();
};

}  // namespace

// Targets the process-wide factory, which Instance() creates on its first call.
void RegisterStandardWidgetTypes() { RegisterStandardWidgetTypes(g_WidgetFactory::Instance()); }

void RegisterStandardWidgetTypes(CWidgetFactory& _factory) {
  // The toolkit's own types in their fixed order of registration; each widget class adds its
  // row when it joins the toolkit.
  const std::initializer_list<StandardWidgetType> types = {
      {"label_widget", []() -> CWidget* { return new CLabelWidget(); }},
      {"image_widget", []() -> CWidget* { return new CImageWidget(graphics::CImage(), CWidget::IdT(), 0, 0); }},
      {"button_widget",
       []() -> CWidget* { return new CButtonWidget(graphics::CImage(), nullptr, CWidget::IdT(), 0, 0); }},
      {"checkbox_widget",
       []() -> CWidget* {
         // Two default images, a null pointer and an empty UTF-16 string fill the checkbox's
         // parameters; every creator here passes defaults of this kind.
         return new CCheckboxWidget(graphics::CImage(), graphics::CImage(), nullptr, std::u16string(), CWidget::IdT(),
                                    0, 0);
       }},
      {"scroll_widget",
       []() -> CWidget* {
         // One default image is passed for all four image parameters of the scroll widget.
         const graphics::CImage none;
         return new CScrollWidget(none, none, none, none, true, CWidget::IdT(), 0, 0);
       }},
      {"list_widget",
       []() -> CWidget* { return new CListWidget(graphics::CImage(), nullptr, nullptr, CWidget::IdT(), 0, 0); }},
      {"combobox_widget", []() -> CWidget* { return new CComboBoxWidget(CWidget::IdT(), 0, 0); }},
      {"edit_widget",
       []() -> CWidget* {
         // The edit widget likewise shares one default image for both image parameters and takes
         // default-constructed Insets<float>.
         const graphics::CImage none;
         return new CEditWidget(none, none, std::u16string(), nullptr, Insets<float>(), CWidget::IdT(), 0, 0);
       }},
      {"slider_widget",
       []() -> CWidget* { return new CSliderWidget(graphics::CImage(), graphics::CImage(), CWidget::IdT(), 0, 0); }},
      {"tab_widget", []() -> CWidget* { return new CTabWidget(CWidget::IdT(), 0, 0); }},
      {"table_widget", []() -> CWidget* { return new CTableWidget(CWidget::IdT(), 0, 0); }},
      {"image_box_widget",
       []() -> CWidget* { return new CImageBoxWidget(graphics::CImage(), CWidget::IdT(), 0, 0); }},
      {"radio_group_widget",
       []() -> CWidget* {
         // Both strings are empty UTF-16 strings and the pointer is null.
         return new CRadioButtonGroupWidget(std::u16string(), std::u16string(), nullptr, CWidget::IdT(), 0, 0);
       }},
      {"progress_bar_widget", []() -> CWidget* { return new CProgressBarWidget(CWidget::IdT(), 0, 0); }},
      {"lua_widget", []() -> CWidget* { return new CLuaWidget(CWidget::IdT(), 0, 0); }},
      {"clip_widget", []() -> CWidget* { return new CClipWidget(CWidget::IdT(), 0, 0); }},
      {"toolbar_widget", []() -> CWidget* { return new CToolbarWidget(); }},
      {"time_line_widget", []() -> CWidget* { return new CTimeLineWidget(CWidget::IdT(), 0, 10, 5.0f); }},
      {"transformation_widget", []() -> CWidget* { return new CTransformationWidget(CWidget::IdT()); }},
      {"tree_widget", []() -> CWidget* { return new CTreeWidget(); }},
      {"flash_widget",
       []() -> CWidget* {
         // The name parameter is the default-constructed CFlashWidget::NameT.
         return new CFlashWidget(std::u16string(), 0, 0, CFlashWidget::NameT(), CWidget::IdT(), 0, 0);
       }},
  };
  // Registers in the table's order, converting each name to the factory's key type String<char,
  // 88>.
  for (const StandardWidgetType& type : types) _factory.Register(String<char, 88>(type.Name), type.Create);
}

// Does the same name conversion as the standard table, but always registers into the singleton's
// factory, never into a caller-chosen one.
CWidgetTypeRegistrar::CWidgetTypeRegistrar(const char* _name, CWidgetFactory::Creator _creator) {
  g_WidgetFactory::Instance().Register(String<char, 88>(_name), _creator);
}

}  // namespace vq::gui

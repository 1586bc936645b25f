// The input and list widgets for scripts: combo boxes, edits, lists, scroll bars, sliders,
// tables and tabs, with their constructors, the list's colour constants and their members.
#include "vq/core/Settings.h"
#include "vq/diag/Log.h"
#include "vq/graphics/Font.h"
#include "vq/gui/ComboBoxWidget.h"
#include "vq/gui/EditWidget.h"
#include "vq/gui/ListWidget.h"
#include "vq/gui/ScrollWidget.h"
#include "vq/gui/SliderWidget.h"
#include "vq/gui/TabWidget.h"
#include "vq/gui/TableWidget.h"
#include "vq/lua/GuiLuaBindParts.h"

namespace vq::lua::gui_bind {

using gui::CComboBoxWidget;
using gui::CListWidget;
using gui::CWidget;
using vexbind::Overload;
using IdT = gui::CBaseWidget::IdT;
using Text = std::u16string;

namespace {

// The engines check only the upper bound of an index: below -1 (no line) a line index would
// be stored and later used to reach outside the lines.
bool IsLineIndex(const CWidget& _widget, int _index) {
  // -1 passes as the value for no line, and -2 or anything lower is refused here. An index that is
  // too large is left to the engine's own upper-bound check.
  if (_index >= -1) return true;
  // The widget's id names the source in the log. After the warning the caller skips SelectLine
  // entirely, so neither the selection nor any notification changes, whatever _notify says.
  VQ_LOG("lua", diag::LogWarning, "'%s': SelectLine(%d) names no line, ignored", _widget.GetId().c_str(), _index);
  return false;
}

// Bound under the script name SelectLine in place of CListWidget::SelectLine, so every selection a
// script makes passes the lower-bound check first.
void SelectListLine(CListWidget& _list, int _index, bool _notify) {
  if (IsLineIndex(_list, _index)) _list.SelectLine(_index, _notify);
}

// The combo box's twin of SelectListLine, with the same check and the same silent skip when an
// index is refused.
void SelectComboLine(CComboBoxWidget& _box, int _index, bool _notify) {
  if (IsLineIndex(_box, _index)) _box.SelectLine(_index, _notify);
}

// Non-const for scripts although the engine members are const: a read-only widget refuses them.
float CalcHeightToFitLines(CListWidget& _list, u32 _lines) { return _list.CalcHeightToFitLines(_lines); }
// The row comes before the column, and both are passed on unchanged; no bound is checked here.
CWidget* GetCell(gui::CTableWidget& _table, int _row, int _column) { return _table.GetCell(_row, _column); }

}  // namespace

// The constructor takes the id followed by a u32 and an int, the same three trailing arguments
// that every widget constructor in this file ends with. Only SelectLine goes through a wrapper;
// the other members reach the engine directly.
ClassRecord DeclareComboBoxWidget() {
  return vexbind::Class<CComboBoxWidget>("CComboBoxWidget")
      .Base<CWidget>()
      .Constructor<const IdT&, u32, int>()
      .Method("ClearLines", &CComboBoxWidget::ClearLines)
      .Method("EnumLines", &CComboBoxWidget::EnumLines)
      .Method("AddLine", &CComboBoxWidget::AddLine)
      .Method("GetLine", &CComboBoxWidget::GetLine)
      .Method("FindLine", &CComboBoxWidget::FindLine)
      .Method("SetLine", &CComboBoxWidget::SetLine)
      .Method("RemoveLine", &CComboBoxWidget::RemoveLine)
      .Method("SelectLine", &SelectComboLine)
      .Method("GetSelectedLine", &CComboBoxWidget::GetSelectedLine)
      .Method("ShowList", &CComboBoxWidget::ShowList);
}

// The constructor takes two images, the initial text as a UTF-16 string, a font pointer and a
// FloatInsets record, then the usual id, u32 and int. SetEditColors accepts any number as its
// colour role, because EditColors is declared with AnyEnumValue.
ClassRecord DeclareEditWidget() {
  using gui::CEditWidget;
  return vexbind::Class<CEditWidget>("CEditWidget")
      .Base<CWidget>()
      .Constructor<const graphics::CImage&, const graphics::CImage&, const Text&, graphics::CFont*,
                   const gui::Insets<float>&, const IdT&, u32, int>()
      .Method("SetEditColors", &CEditWidget::SetEditColors)
      .Method("SelectText", &CEditWidget::SelectText)
      .Method("SetText", &CEditWidget::SetText)
      .Method("GetText", &CEditWidget::GetText)
      .Method("SetTextJustification", &CEditWidget::SetTextJustification)
      .Method("SetMaxChars", &CEditWidget::SetMaxChars)
      .Method("OnTextChanged", &CEditWidget::OnTextChanged);
}

// The colour constants are published as plain ints, and SetListColors accepts only the four values
// from ListColorTextNormal to ListColorSelection, which is the EnumRange in GuiLuaBindEnums.h. The
// scroll bar is passed as a holder by value, so that copy takes its own count on the scroll widget
// for the call.
ClassRecord DeclareListWidget() {
  return vexbind::Class<CListWidget>("CListWidget")
      .Base<CWidget>()
      .Constant("ListColorTextNormal", int(CListWidget::ListColorTextNormal))
      .Constant("ListColorTextSelected", int(CListWidget::ListColorTextSelected))
      .Constant("ListColorTextOver", int(CListWidget::ListColorTextOver))
      .Constant("ListColorSelection", int(CListWidget::ListColorSelection))
      .Constructor<const graphics::CImage&, gui::CScrollWidgetPtrT, const graphics::CFont*, const IdT&, u32, int>()
      .Method("CalcHeightToFitLines", &CalcHeightToFitLines)
      .Method("SetListHeight", &CListWidget::SetListHeight)
      .Method("EnumLines", &CListWidget::EnumLines)
      .Method("ClearLines", &CListWidget::ClearLines)
      .Method("AddLine", &CListWidget::AddLine)
      .Method("GetLine", &CListWidget::GetLine)
      .Method("FindLine", &CListWidget::FindLine)
      .Method("SetLine", &CListWidget::SetLine)
      .Method("RemoveLine", &CListWidget::RemoveLine)
      .Method("SelectLine", &SelectListLine)
      .Method("GetSelectedLine", &CListWidget::GetSelectedLine)
      .Method("GetScrollWidth", &CListWidget::GetScrollWidth)
      .Method("SetLineJustifications", &CListWidget::SetLineJustifications)
      .Method("SetListColors", &CListWidget::SetListColors)
      .Method("OnLineSelected", &CListWidget::OnLineSelected);
}

// The constructor takes four images and a bool before the id, u32 and int. Every member is the
// engine's own, with no wrapper.
ClassRecord DeclareScrollWidget() {
  using gui::CScrollWidget;
  return vexbind::Class<CScrollWidget>("CScrollWidget")
      .Base<CWidget>()
      .Constructor<const graphics::CImage&, const graphics::CImage&, const graphics::CImage&, const graphics::CImage&,
                   bool, const IdT&, u32, int>()
      .Method("SetValue", &CScrollWidget::SetValue)
      .Method("GetValue", &CScrollWidget::GetValue)
      .Method("SetMaxValue", &CScrollWidget::SetMaxValue)
      .Method("GetMaxValue", &CScrollWidget::GetMaxValue)
      .Method("SetPageSize", &CScrollWidget::SetPageSize)
      .Method("GetPageSize", &CScrollWidget::GetPageSize)
      .Method("OnValueChanged", &CScrollWidget::OnValueChanged)
      .Method("SetButtonValue", &CScrollWidget::SetButtonValue);
}

// Two images come before the id, u32 and int.
ClassRecord DeclareSliderWidget() {
  using gui::CSliderWidget;
  return vexbind::Class<CSliderWidget>("CSliderWidget")
      .Base<CWidget>()
      .Constructor<const graphics::CImage&, const graphics::CImage&, const IdT&, u32, int>()
      .Method("SetValue", &CSliderWidget::SetValue)
      .Method("GetValue", &CSliderWidget::GetValue)
      .Method("OnValueChanged", &CSliderWidget::OnValueChanged);
}

// Tables take no images, like combo boxes and tabs: the constructor is only the id, u32 and int.
ClassRecord DeclareTableWidget() {
  using gui::CTableWidget;
  return vexbind::Class<CTableWidget>("CTableWidget")
      .Base<CWidget>()
      .Constructor<const IdT&, u32, int>()
      .Method("GetCell", &GetCell)
      .Method("LoadRow", &CTableWidget::LoadRow)
      .Method("FitCells", &CTableWidget::FitCells)
      .Method("GetCellsCount", &CTableWidget::GetCellsCount)
      .Method("ClearTable", &CTableWidget::ClearTable)
      .Method("SelectRow", &CTableWidget::SelectRow)
      .Method("GetSelectedRow", &CTableWidget::GetSelectedRow);
}

// GetPanelContent is registered twice under one name. Overload picks each const engine member by
// its signature, one taking a panel index and one a panel id, and the script's argument decides
// which of the two a call matches.
ClassRecord DeclareTabWidget() {
  using gui::CTabWidget;
  return vexbind::Class<CTabWidget>("CTabWidget")
      .Base<CWidget>()
      .Constructor<const IdT&, u32, int>()
      .Method("EnumPanels", &CTabWidget::EnumPanels)
      .Method("SelectPanel", &CTabWidget::SelectPanel)
      .Method("GetSelectedPanel", &CTabWidget::GetSelectedPanel)
      .Method("GetPanelContent", Overload<CWidget*(int) const>(&CTabWidget::GetPanelContent))
      .Method("GetPanelContent", Overload<CWidget*(const IdT&) const>(&CTabWidget::GetPanelContent));
}

}  // namespace vq::lua::gui_bind

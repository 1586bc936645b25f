/*
 * Keeps the boxes it creates in m_Buttons, in order, and every method indexes them from there; the
 * boxes are also added as children. Load makes the boxes, UncheckAll clears them, and
 * ArrangeButtons places them and sizes the group. The group handles clicks itself: it moves the
 * check and raises "change_checked" through OnChangeChecked.
 */
#include "vq/gui/RadioButtonGroupWidget.h"

#include <algorithm>

#include "vq/core/Settings.h"
#include "vq/gui/WidgetSettings.h"

namespace vq::gui {

// The group has no boxes until Load.
CRadioButtonGroupWidget::CRadioButtonGroupWidget(const std::u16string& /*_first*/, const std::u16string& /*_second*/,
                                                 graphics::CFont* /*_font*/, const IdT& _id, u32 _layer,
                                                 u32 _broadcastMask)
    : CWidget(_id, _layer, _broadcastMask) {}

int CRadioButtonGroupWidget::GetChecked() const {
  for (std::size_t i = 0; i < m_Buttons.size(); ++i)
    if (m_Buttons[i]->IsChecked()) return static_cast<int>(i);
  return -1;
}

void CRadioButtonGroupWidget::Check(int _index) {
  // Unchecking comes first, so an index outside the boxes still leaves none checked.
  UncheckAll();
  if (_index < 0 || static_cast<std::size_t>(_index) >= m_Buttons.size()) return;
  m_Buttons[static_cast<std::size_t>(_index)]->Check(true, true);
  OnChangeChecked();
}

void CRadioButtonGroupWidget::OnChangeChecked() { RaiseEvent("change_checked"); }

void CRadioButtonGroupWidget::UncheckAll() {
  for (const CCheckboxWidgetPtrT& button : m_Buttons) button->Check(false, true);
}

void CRadioButtonGroupWidget::ArrangeButtons() {
  const std::size_t count = m_Buttons.size();
  // The rows per column, rounded up. For example, 5 boxes in 2 columns give 2 + 1 = 3 rows, so
  // boxes 0 to 2 fill the first column and boxes 3 and 4 the second. The column count is 1 by
  // default and at least 1 after Load.
  const std::size_t rows = count / m_ColumnsCount + (count % m_ColumnsCount != 0 ? 1 : 0);
  float x = 0.0f, y = 0.0f, columnWidth = 0.0f, right = 0.0f, bottom = 0.0f;
  std::size_t row = 0;
  for (const CCheckboxWidgetPtrT& button : m_Buttons) {
    // When a column is full, x moves past that column's widest box plus ColumnSpacing, and the
    // next column starts again at the top.
    if (row == rows) {
      x += columnWidth + ColumnSpacing;
      y = 0.0f;
      columnWidth = 0.0f;
      row = 0;
    }
    button->SetOffset(x, y);
    const misc::Vector<float>& size = button->GetSize();
    columnWidth = std::max(columnWidth, size.x);
    right = std::max(right, x + size.x);
    bottom = std::max(bottom, y + size.y);
    y += size.y;
    ++row;
  }
  // With no boxes the loop never runs and the group is sized 0 x 0.
  SetSize(right, bottom);
}

// Read from the boxes' current offsets, so after ArrangeButtons it matches the size that call set.
misc::Vector<float> CRadioButtonGroupWidget::GetPreferredSize() const {
  misc::Vector<float> size;
  for (const CCheckboxWidgetPtrT& button : m_Buttons) {
    size.x = std::max(size.x, button->GetOffset().x + button->GetSize().x);
    size.y = std::max(size.y, button->GetOffset().y + button->GetSize().y);
  }
  return size;
}

void CRadioButtonGroupWidget::OnChildAction(const char* /*_event*/, CWidget* /*_child*/) {}

bool CRadioButtonGroupWidget::OnMouseDown(const misc::Vector<int>& _pos, MouseButtons /*_button*/,
                                          int /*_modifiers*/, bool /*_broadcast*/) {
  const float x = static_cast<float>(_pos.x);
  const float y = static_cast<float>(_pos.y);
  const auto hit = std::find_if(m_Buttons.begin(), m_Buttons.end(), [&](const CCheckboxWidgetPtrT& _button) {
    // Only unchecked boxes count, so a click on the checked box returns false and raises nothing.
    return !_button->IsChecked() && _button->GetPoly().IsContains(x, y);
  });
  if (hit == m_Buttons.end()) return false;
  UncheckAll();
  (*hit)->Check(true, true);
  OnChangeChecked();
  return true;
}

void CRadioButtonGroupWidget::Load(const core::CSettingsGroup& _settings, const core::CSettingsGroup& _templates) {
  const core::CSettingsGroup& buttons = FindSettingsGroup(_settings, "buttons");
  // Nothing to divide by below one column.
  m_ColumnsCount = static_cast<u32>(std::max(_settings.GetInt("columns_count"), 1));
  // Boxes of an earlier load stay children; only the new ones are radio buttons.
  m_Buttons.clear();
  for (const core::CSettingsGroup* entry = buttons.GetFirstChildRef(); entry; entry = entry->GetNextSiblingRef()) {
    const CCheckboxWidgetPtrT button(
        new CCheckboxWidget(graphics::CImage(), graphics::CImage(), nullptr, std::u16string(), IdT(), LayerTop, 0));
    // Each box loads the group's own settings, not its entry. The entry only gives the caption,
    // which is set afterwards.
    button->Load(_settings, _templates);
    button->SetText(entry->GetWString("caption"));
    button->SetCheckTime(ButtonCheckTime);
    AddWidget(button);
    m_Buttons.push_back(button);
  }
  // No box starts checked, whatever the settings loaded into the boxes.
  UncheckAll();
  ArrangeButtons();
  CWidget::Load(_settings, _templates);
}

}  // namespace vq::gui

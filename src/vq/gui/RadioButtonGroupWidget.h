// A group of check boxes that behave as radio buttons: at most one is checked, a click on an
// unchecked box moves the check to it and the group tells its parent "change_checked". The
// boxes are made from the group's settings ("buttons", one box per child with its "caption")
// and laid out in columns.
#pragma once
#include <string>
#include <vector>

#include "vq/gui/CheckboxWidget.h"

namespace vq::gui {

class CRadioButtonGroupWidget : public CWidget {
 public:
  using ButtonsT = std::vector<CCheckboxWidgetPtrT>;
  // Between the widest box of a column and the next column.
  static constexpr float ColumnSpacing = 10.0f;
  // The mark's fade of every box the group makes, in milliseconds.
  static constexpr float ButtonCheckTime = 5.0f;

  // The two texts and the font are not used; scripts pass them.
  CRadioButtonGroupWidget(const std::u16string& _first, const std::u16string& _second, graphics::CFont* _font,
                          const IdT& _id, u32 _layer, u32 _broadcastMask);

  // The first checked box, -1 for none.
  int GetChecked() const;
  // Unchecks every box, then checks the box of that index and tells "change_checked"; an
  // index outside the boxes leaves none checked and tells nothing.
  void Check(int _index);
  // "change_checked" to the parent.
  void OnChangeChecked();
  void UncheckAll();
  // Columns from the top left, each as high as the boxes divided among the columns (rounded
  // up); the group takes the size of what they cover.
  void ArrangeButtons();
  const ButtonsT& GetButtons() const { return m_Buttons; }
  u32 GetColumnsCount() const { return m_ColumnsCount; }

  // The boxes' right and bottom edges.
  misc::Vector<float> GetPreferredSize() const override;
  // The boxes' events stop here.
  void OnChildAction(const char* _event, CWidget* _child) override;
  // The group takes every press itself: the boxes never see one.
  bool OnMouseDown(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast) override;
  // "columns_count", the boxes of "buttons" (each loaded from the group's own settings), then
  // the common keys.
  void Load(const core::CSettingsGroup& _settings, const core::CSettingsGroup& _templates) override;

 private:
  ButtonsT m_Buttons;
  u32 m_ColumnsCount = 1;
};

using CRadioButtonGroupWidgetPtrT = boost::intrusive_ptr<CRadioButtonGroupWidget>;

}  // namespace vq::gui

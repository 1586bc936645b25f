// The combo box: a head of a background, a label showing the chosen line and a drop button,
// over a list that opens below it. The label or the button toggles the list; choosing a line
// closes it, copies the line into the label and tells the parent "line_selected"; a press
// anywhere else closes it. Every part comes from one combo box template.
#pragma once
#include <string>

#include "vq/gui/ButtonWidget.h"
#include "vq/gui/ImageWidget.h"
#include "vq/gui/LabelWidget.h"
#include "vq/gui/ListWidget.h"

namespace vq::gui {

class CComboBoxWidget : public CWidget {
 public:
  // Every press anywhere reaches the combo box, so one outside closes its list.
  static constexpr u32 OwnBroadcasts = BroadcastOnMouseDown;

  CComboBoxWidget(const IdT& _id, u32 _layer, u32 _broadcastMask);
  ~CComboBoxWidget() override;

  // The list's lines.
  void AddLine(const std::u16string& _text);
  std::u16string GetLine(u32 _index) const;
  u32 FindLine(const std::u16string& _text) const;
  void SetLine(u32 _index, const std::u16string& _text);
  void RemoveLine(u32 _index);
  u32 EnumLines() const;
  int GetSelectedLine() const;
  // Empties the list and the label, and says "line_selected".
  void ClearLines();
  // With _notify the list's "line_selected" closes the list and fills the label; without, the
  // list closes and the label shows the selected line, silently.
  void SelectLine(int _index, bool _notify);
  // Opens the list below the head ("list_showed") or closes it; the height follows.
  void ShowList(bool _show);
  bool IsListShown() const;
  // The label's text, then "line_selected".
  void SetText(const std::u16string& _text);
  std::u16string GetText() const;
  // "line_selected" to the parent.
  virtual void OnLineSelected();

  const CLabelWidgetPtrT& GetLabel() const { return m_Label; }
  const CButtonWidgetPtrT& GetButton() const { return m_Button; }
  const CImageWidgetPtrT& GetBack() const { return m_Back; }
  const CListWidgetPtrT& GetList() const { return m_List; }
  const String<char, 88>& GetSoundOnOpen() const { return m_SoundOnOpen; }
  const String<char, 88>& GetSoundOnSelect() const { return m_SoundOnSelect; }

  // The height is the head's, with the list's while it is open, whatever is given.
  void SetSize(float _width, float _height) override;
  misc::Vector<float> GetPreferredSize() const override;
  // The parent hears every child event first; then the list's choice and the button's click
  // act on the combo box.
  void OnChildAction(const char* _event, CWidget* _child) override;
  // The label toggles the list with the open sound; a press outside closes it.
  bool OnMouseDown(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast) override;
  // Template "combobox_template" (button, label, list and background from the one element,
  // sounds), then "list_height", the lines, "selected" and the common keys.
  void Load(const core::CSettingsGroup& _settings, const core::CSettingsGroup& _templates) override;

 private:
  // Sizes of parts that may not exist yet (before Load): none has size 0.
  float ButtonHeight() const;
  static bool IsOver(const CWidget* _part, const misc::Vector<int>& _pos);
  // The text of the selected line; empty for none.
  std::u16string SelectedText() const;
  // A part of a former Load leaves the children.
  void DropPart(CWidget* _part);

  CLabelWidgetPtrT m_Label;
  CButtonWidgetPtrT m_Button;
  CImageWidgetPtrT m_Back;
  CListWidgetPtrT m_List;
  String<char, 88> m_SoundOnOpen;
  String<char, 88> m_SoundOnSelect;
};

using CComboBoxWidgetPtrT = boost::intrusive_ptr<CComboBoxWidget>;

}  // namespace vq::gui

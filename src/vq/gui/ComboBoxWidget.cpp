/*
 * Builds a drop-down from a background image, a label, a button and a list widget; line operations
 * go straight to the list. The widget's height is always the button's height plus the list's when
 * the list is shown. When the list raises "line_selected", OnChildAction closes the list and
 * copies the chosen line into the label, raising the combo box's own "line_selected". A "pressed"
 * from the button, or a press on the label, opens or closes the list. Load rebuilds all four parts
 * from "combobox_template".
 */
#include "vq/gui/ComboBoxWidget.h"

#include <algorithm>
#include <cstring>

#include "vq/core/Settings.h"
#include "vq/gui/WidgetSettings.h"
#include "vq/gui/WidgetSound.h"
#include "vq/misc/Unicode.h"

namespace vq::gui {

namespace {

// The list is shut when hidden and disabled; IsListShown is true only when neither flag is set.
constexpr u32 Shut = CBaseWidget::FlagHidden | CBaseWidget::FlagDisabled;
// The head's parts stretch with its width and keep their height.
constexpr u32 HeadAnchors = CWidget::AnchorLeft | CWidget::AnchorRight | CWidget::AnchorTop;
constexpr u32 ButtonAnchors = CWidget::AnchorRight | CWidget::AnchorTop;

}  // namespace

// Only the list exists before Load; button, label and back are null, so ButtonHeight is 0.
CComboBoxWidget::CComboBoxWidget(const IdT& _id, u32 _layer, u32 _broadcastMask)
    : CWidget(_id, _layer, _broadcastMask | OwnBroadcasts),
      m_List(new CListWidget(graphics::CImage(), nullptr, nullptr, IdT(), LayerTop, 0)) {}

CComboBoxWidget::~CComboBoxWidget() = default;

void CComboBoxWidget::AddLine(const std::u16string& _text) { m_List->AddLine(_text); }
std::u16string CComboBoxWidget::GetLine(u32 _index) const { return m_List->GetLine(_index); }
u32 CComboBoxWidget::FindLine(const std::u16string& _text) const { return m_List->FindLine(_text); }
void CComboBoxWidget::SetLine(u32 _index, const std::u16string& _text) { m_List->SetLine(_index, _text); }
void CComboBoxWidget::RemoveLine(u32 _index) { m_List->RemoveLine(_index); }
u32 CComboBoxWidget::EnumLines() const { return m_List->EnumLines(); }
int CComboBoxWidget::GetSelectedLine() const { return m_List->GetSelectedLine(); }

void CComboBoxWidget::ClearLines() {
  m_List->ClearLines();
  // Clearing also empties the label and raises "line_selected".
  SetText(std::u16string());
}

std::u16string CComboBoxWidget::SelectedText() const {
  const int selected = m_List->GetSelectedLine();
  // A negative index means no line is selected and gives empty text.
  return selected >= 0 ? m_List->GetLine(static_cast<u32>(selected)) : std::u16string();
}

void CComboBoxWidget::SelectLine(int _index, bool _notify) {
  m_List->SelectLine(_index, _notify);
  // Notified, the list's "line_selected" has done the rest (OnChildAction).
  if (_notify) return;
  // Without notification the list is closed and the label updated here, with no event.
  ShowList(false);
  if (m_Label) m_Label->SetText(SelectedText());
}

bool CComboBoxWidget::IsListShown() const { return !(m_List->GetFlags() & Shut); }

float CComboBoxWidget::ButtonHeight() const { return m_Button ? m_Button->GetSize().y : 0.0f; }

void CComboBoxWidget::ShowList(bool _show) {
  if (!_show) {
    m_List->AddFlags(Shut);
    // The height argument is ignored; SetSize works it out from the button and the list.
    SetSize(GetSize().x, 0.0f);
    return;
  }
  m_List->RemFlags(Shut);
  SetSize(GetSize().x, 0.0f);
  // The open list hangs just below the button.
  m_List->SetOffset(0.0f, ButtonHeight());
  RaiseEvent("list_showed");
}

void CComboBoxWidget::SetText(const std::u16string& _text) {
  if (m_Label) m_Label->SetText(_text);
  // Every call raises "line_selected", even when the text is unchanged.
  OnLineSelected();
}

std::u16string CComboBoxWidget::GetText() const { return m_Label ? m_Label->GetText() : std::u16string(); }

void CComboBoxWidget::OnLineSelected() { RaiseEvent("line_selected"); }

void CComboBoxWidget::SetSize(float _width, float /*_height*/) {
  // With a button 24 high and an open list 120 high the widget is 144 high; closed, it is 24.
  const float height = ButtonHeight() + (IsListShown() ? m_List->GetSize().y : 0.0f);
  CWidget::SetSize(_width, height);
}

misc::Vector<float> CComboBoxWidget::GetPreferredSize() const {
  // The list's width without its scroll bar, widened to fit the back texture and the label, plus
  // the button's width.
  float width = m_List->GetPreferredSize().x - m_List->GetScrollWidth();
  if (m_Back) width = std::max(width, static_cast<float>(m_Back->GetImage().GetTextureSize().x));
  if (m_Label) width = std::max(width, m_Label->GetPreferredSize().x);
  const misc::Vector<float> button = m_Button ? m_Button->GetPreferredSize() : misc::Vector<float>();
  return misc::Vector<float>(width + button.x, button.y);
}

void CComboBoxWidget::OnChildAction(const char* _event, CWidget* _child) {
  CWidget::OnChildAction(_event, _child);
  // The event is matched on the child pointer, so events from other children are ignored here.
  if (_child && _child == m_List.get() && std::strcmp(_event, "line_selected") == 0) {
    ShowList(false);
    SetText(SelectedText());
  } else if (_child && _child == m_Button.get() && std::strcmp(_event, "pressed") == 0) {
    ShowList(!IsListShown());
  }
}

bool CComboBoxWidget::IsOver(const CWidget* _part, const misc::Vector<int>& _pos) {
  return _part && _part->GetPoly().IsContains(static_cast<float>(_pos.x), static_cast<float>(_pos.y));
}

bool CComboBoxWidget::OnMouseDown(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers,
                                  bool _broadcast) {
  const u32 listFlags = m_List->GetFlags();
  // The parts get the press by position in both deliveries.
  bool result = CWidget::OnMouseDown(_pos, _button, _modifiers, false);
  const bool overLabel = IsOver(m_Label.get(), _pos);
  const bool overButton = IsOver(m_Button.get(), _pos);
  const bool overList = IsOver(m_List.get(), _pos);
  if (!_broadcast) {
    if (overLabel) {
      // A click on the label toggles the list, and the open sound plays only when opening.
      const bool open = !IsListShown();
      if (open) PlayWidgetSound(m_SoundOnOpen);
      ShowList(open);
      result = true;
    }
    // The list closed itself during this press: a line was chosen.
    if (m_List->GetFlags() != listFlags && overList && !overButton && !overLabel) PlayWidgetSound(m_SoundOnSelect);
  }
  // A press outside all three parts closes the list, even a broadcast one.
  if (!overLabel && !overList && !overButton) ShowList(false);
  return result;
}

void CComboBoxWidget::DropPart(CWidget* _part) {
  // Null parts, as on the first Load, are skipped.
  if (_part && RemoveWidget(_part)) DetachDeadChildren();
}

void CComboBoxWidget::Load(const core::CSettingsGroup& _settings, const core::CSettingsGroup& _templates) {
  const core::CSettingsGroup& comboTemplate = FindWidgetTemplate(_settings, _templates, "combobox_template");
  m_SoundOnOpen = comboTemplate.GetValue("sound_on_open").c_str();
  m_SoundOnSelect = comboTemplate.GetValue("sound_on_select").c_str();
  for (CWidget* part : {static_cast<CWidget*>(m_Back.get()), static_cast<CWidget*>(m_Label.get()),
                        static_cast<CWidget*>(m_Button.get()), static_cast<CWidget*>(m_List.get())})
    DropPart(part);

  m_Button = new CButtonWidget(graphics::CImage(), nullptr, IdT(), LayerTop, 0);
  m_Button->Load(comboTemplate, _templates);
  m_Label = new CLabelWidget();
  m_Label->Load(comboTemplate, _templates);
  m_Label->SetInsets(ReadInsets(comboTemplate.GetNamedChild("label_insets"), Insets<float>()));
  m_Back = new CImageWidget(IdT(comboTemplate.GetValue("back_image").c_str()), IdT(), LayerTop, 0);
  m_Back->DrawAsBox();
  // The list also receives mouse-wheel broadcasts.
  m_List = new CListWidget(graphics::CImage(), nullptr, nullptr, IdT(), LayerTop, BroadcastOnMouseWheel);
  m_List->Load(comboTemplate, _templates);
  m_List->SetListHeight(_settings.GetInt("list_height"));
  // The list starts closed, so the height set below is the button's alone.
  m_List->AddFlags(Shut);
  // The label uses the list's normal text colour.
  m_Label->SetColor(m_List->GetListColor(CListWidget::ListColorTextNormal));
  // Only children with the id "string" become lines.
  for (const core::SettingsGroupPtrT& line : FindStringsGroup(_settings).GetChildren())
    if (std::strcmp(line->GetId().c_str(), "string") == 0) AddLine(misc::AnsiToUnicode(line->GetValue("text")));

  const misc::Vector<float> preferred = GetPreferredSize();
  SetSize(preferred.x, preferred.y);
  const float width = GetSize().x;
  const float height = GetSize().y;
  const float buttonWidth = m_Button->GetSize().x;
  // The label and back fill the width left beside the button and stretch with the widget.
  m_Label->SetSize(width - buttonWidth, height);
  m_Label->SetAnchors(HeadAnchors);
  m_Back->SetSize(m_Label->GetSize().x, height);
  m_Back->SetAnchors(HeadAnchors);
  m_Button->SetAnchors(ButtonAnchors);
  m_Button->SetOffset(m_Label->GetSize().x, 0.0f);
  // The scroll width is added back so the list's area for lines matches the label.
  m_List->SetSize(width - buttonWidth + m_List->GetScrollWidth(), m_List->GetPreferredSize().y);
  m_List->SetAnchors(HeadAnchors);
  AddWidget(m_Back);
  AddWidget(m_Label);
  AddWidget(m_Button);
  AddWidget(m_List);

  // Notified, the list's "line_selected" reaches OnChildAction, which fills the label before the
  // common keys are loaded.
  SelectLine(_settings.GetInt("selected"), true);
  CWidget::Load(_settings, _templates);
}

}  // namespace vq::gui

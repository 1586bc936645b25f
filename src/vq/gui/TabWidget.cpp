/*
 * Keeps a list of panels, each a tab button paired with a content widget, and the index of the
 * shown one. Selecting a panel shows and enables its content, disables its button and lifts the
 * button above every other tab. The panel shown before is hidden, disabled and its button returned
 * to its tab layer. Load lays the tab buttons out in a row or column, places each content past the
 * tab strip, sizes every content alike with FitContents, adds a background behind them and selects
 * the loaded panel. FindPanel guards every index, so out-of-range indices yield null or do
 * nothing.
 */
#include "vq/gui/TabWidget.h"

#include <algorithm>
#include <cstring>

#include "vq/core/Settings.h"
#include "vq/gui/WidgetSettings.h"

namespace vq::gui {

namespace {

constexpr u32 TopLeftAnchors = CWidget::AnchorLeft | CWidget::AnchorTop;
constexpr u32 HiddenAndDisabled = CBaseWidget::FlagHidden | CBaseWidget::FlagDisabled;

}  // namespace

CTabWidget::CTabWidget(const IdT& _id, u32 _layer, u32 _broadcastMask) : CWidget(_id, _layer, _broadcastMask) {}

const CTabWidget::CPanel* CTabWidget::FindPanel(int _index) const {
  if (_index < 0 || static_cast<std::size_t>(_index) >= m_Panels.size()) return nullptr;
  return &m_Panels[static_cast<std::size_t>(_index)];
}

// With three panels, index 0 gets 3 + 2 = 5, index 1 gets 4 and index 2 gets 3.
u32 CTabWidget::TabLayer(std::size_t _index) const {
  return static_cast<u32>(m_Panels.size() - _index) + ContentLayer;
}

void CTabWidget::SelectPanel(int _index) {
  const CPanel* panel = FindPanel(_index);
  // At the start m_SelectedPanel is -1, so the first selection finds no earlier panel to hide.
  if (!panel || _index == m_SelectedPanel) return;
  panel->Content->RemFlags(HiddenAndDisabled);
  // Disabling the shown tab keeps a second press on it from reselecting; lifting it puts it over
  // the neighbours it overlaps.
  panel->Button->DisableButton(true);
  panel->Button->SetLayer(LayerAlwaysOnTop);
  if (const CPanel* shown = FindPanel(m_SelectedPanel)) {
    shown->Content->AddFlags(HiddenAndDisabled);
    shown->Button->DisableButton(false);
    shown->Button->SetLayer(TabLayer(static_cast<std::size_t>(m_SelectedPanel)));
  }
  m_SelectedPanel = _index;
  OnPanelSelected();
}

CWidget* CTabWidget::GetPanelContent(int _index) const {
  const CPanel* panel = FindPanel(_index);
  return panel ? panel->Content.get() : nullptr;
}

CWidget* CTabWidget::GetPanelContent(const IdT& _id) const { return GetPanelContent(GetPanelIndex(_id)); }

CButtonWidget* CTabWidget::GetPanelButton(int _index) const {
  const CPanel* panel = FindPanel(_index);
  return panel ? panel->Button.get() : nullptr;
}

// A linear search; with duplicate ids the first panel wins.
int CTabWidget::GetPanelIndex(const IdT& _id) const {
  for (std::size_t i = 0; i < m_Panels.size(); ++i)
    if (m_Panels[i].Content->GetId() == _id) return static_cast<int>(i);
  return -1;
}

void CTabWidget::FitContents() {
  // The background is made in Load only when a panel exists, so before that there is nothing to
  // fit to.
  if (m_Panels.empty() || !m_BackImage) return;
  misc::Vector<float> area = m_BackImage->GetSize();
  const CButtonWidget& last = *m_Panels.back().Button;
  if (m_AlignmentLeft) {
    // The background reaches tab_offset_bottom under the strip, so the content area is that much
    // smaller. For example, a background 300 by 200 with offset 10 and the last tab ending at 250
    // with tab_offset_right 20 gives 300 by 190 in a row.
    area.x -= m_TabOffsetBottom;
    area.y = std::max(area.y, last.GetOffset().y + last.GetSize().y + m_TabOffsetRight);
  } else {
    area.x = std::max(area.x, last.GetOffset().x + last.GetSize().x + m_TabOffsetRight);
    area.y -= m_TabOffsetBottom;
  }
  for (const CPanel& panel : m_Panels) {
    panel.Content->UpdateLayout();
    area.x = std::max(area.x, panel.Content->GetSize().x);
    area.y = std::max(area.y, panel.Content->GetSize().y);
  }
  // Every panel gets the same size, which is why GetPreferredSize may read the last one alone.
  for (const CPanel& panel : m_Panels) {
    panel.Content->SetSize(area.x, area.y);
    panel.Content->UpdateLayoutOffsets();
  }
}

void CTabWidget::OnPanelSelected() { RaiseEvent("panel_selected"); }

misc::Vector<float> CTabWidget::GetPreferredSize() const {
  if (m_Panels.empty()) return misc::Vector<float>();
  // After FitContents all contents share one size; left-aligned buttons share one width too.
  const misc::Vector<float>& content = m_Panels.back().Content->GetSize();
  const misc::Vector<float>& button = m_Panels.back().Button->GetSize();
  if (m_AlignmentLeft) return misc::Vector<float>(content.x + button.x, content.y);
  return misc::Vector<float>(content.x, content.y + button.y);
}

void CTabWidget::OnChildAction(const char* _event, CWidget* _child) {
  // The base call passes every event on before a "pressed" from a tab button is handled; other
  // children's events stop there.
  CWidget::OnChildAction(_event, _child);
  if (std::strcmp(_event, "pressed") != 0) return;
  for (std::size_t i = 0; i < m_Panels.size(); ++i) {
    if (m_Panels[i].Button.get() == _child) {
      SelectPanel(static_cast<int>(i));
      return;
    }
  }
}

void CTabWidget::Load(const core::CSettingsGroup& _settings, const core::CSettingsGroup& _templates) {
  const core::CSettingsGroup& tabTemplate = FindWidgetTemplate(_settings, _templates, "tab_template");
  const Insets<float> tabInsets = ReadInsets(FindSettingsGroup(tabTemplate, "tab_insets"), Insets<float>());
  ReadFiniteFloat(tabTemplate, "tab_offset_left", m_TabOffsetLeft);
  ReadFiniteFloat(tabTemplate, "tab_offset_right", m_TabOffsetRight);
  ReadFiniteFloat(tabTemplate, "tab_offset_bottom", m_TabOffsetBottom);
  tabTemplate.ReadBool("alignment_left", m_AlignmentLeft);
  float tabSpace = 0.0f;
  ReadFiniteFloat(tabTemplate, "tab_space", tabSpace);

  const core::CSettingsKey tabKey("tab");
  const core::CSettingsGroup& tabs = FindSettingsGroup(_settings, "tabs");
  // Layers count down from the number of tab entries plus ContentLayer, the same numbers TabLayer
  // gives, so earlier tabs lie in front.
  u32 layer = tabs.EnumChildren(tabKey) + ContentLayer;
  const std::size_t firstNew = m_Panels.size();
  const CButtonWidget* previous = nullptr;
  for (const core::CSettingsGroup* entry = tabs.GetFirstChildRef(); entry; entry = entry->GetNextSiblingRef()) {
    // Children of "tabs" under any other key are skipped.
    if (!(entry->GetId() == tabKey.Get())) continue;
    // The template is each tab button's own settings.
    const CButtonWidgetPtrT button(new CButtonWidget(graphics::CImage(), nullptr, IdT(), LayerTop, 0));
    button->Load(tabTemplate, _templates);
    button->SetAnchors(TopLeftAnchors);
    button->SetText(entry->GetWString("caption"));
    const misc::Vector<float> preferred = button->GetPreferredSize();
    // The button is sized before the next tab is placed, since that tab starts from this one's far
    // edge.
    button->SetSize(preferred.x, preferred.y);
    // Each tab after the first starts tab_space before the previous one's end, so they overlap.
    // For example, tab_offset_left 5, a first tab 60 wide and a space of 4 start the second at 61.
    if (m_AlignmentLeft)
      button->SetOffset(0.0f, previous ? previous->GetOffset().y + previous->GetSize().y - tabSpace : m_TabOffsetLeft);
    else
      button->SetOffset(previous ? previous->GetOffset().x + previous->GetSize().x - tabSpace : m_TabOffsetLeft, 0.0f);

    const WidgetPtrT content(new CWidget(IdT(), LayerTop, 0));
    content->Load(*entry, _templates);
    content->SetInsets(tabInsets);
    if (m_AlignmentLeft)
      content->SetOffset(button->GetSize().x, 0.0f);
    else
      content->SetOffset(0.0f, button->GetSize().y);
    content->SetLayer(ContentLayer);
    button->SetLayer(layer--);
    m_Panels.push_back({button, content});
    previous = button.get();
  }
  // In a column every tab is widened to the widest and every content moved just past it.
  if (m_AlignmentLeft) {
    float widest = 0.0f;
    for (const CPanel& panel : m_Panels) widest = std::max(widest, panel.Button->GetSize().x);
    for (const CPanel& panel : m_Panels) {
      panel.Button->SetSize(widest, panel.Button->GetSize().y);
      panel.Content->SetOffset(widest, 0.0f);
    }
  }
  // Without a panel the tab widget stays as it was, common keys included.
  if (m_Panels.empty()) return;

  m_BackImage = new CImageWidget(tabTemplate.GetValue("back_image").c_str(), IdT(), LayerTop, 0);
  for (std::size_t i = firstNew; i < m_Panels.size(); ++i) m_Panels[i].Content->SetAnchors(AllAnchors);
  for (const CPanel& panel : m_Panels) AddWidget(panel.Button);
  // Must run before GetPreferredSize, which reads the last content's fitted size.
  FitContents();
  const misc::Vector<float> preferred = GetPreferredSize();
  SetSize(preferred.x, preferred.y);

  m_BackImage->SetLayer(BackLayer);
  m_BackImage->DrawAsBox();
  m_BackImage->SetAnchors(AllAnchors);
  // The background starts tab_offset_bottom before the last content's corner and fills to the
  // widget's edge. For example, in a row a content at y 30 with offset 10 and a height of 230 give
  // a background at 20, 210 tall.
  const misc::Vector<float>& corner = m_Panels.back().Content->GetOffset();
  const misc::Vector<float>& size = GetSize();
  if (m_AlignmentLeft) {
    m_BackImage->SetOffset(corner.x - m_TabOffsetBottom, 0.0f);
    m_BackImage->SetSize(size.x - corner.x + m_TabOffsetBottom, size.y);
  } else {
    m_BackImage->SetOffset(0.0f, corner.y - m_TabOffsetBottom);
    m_BackImage->SetSize(size.x, size.y - corner.y + m_TabOffsetBottom);
  }
  AddWidget(m_BackImage);
  // New contents start hidden and disabled so that SelectPanel shows exactly one.
  for (std::size_t i = firstNew; i < m_Panels.size(); ++i) {
    m_Panels[i].Content->AddFlags(HiddenAndDisabled);
    AddWidget(m_Panels[i].Content);
  }
  // A "selected" outside the panels leaves every new panel hidden.
  SelectPanel(_settings.GetInt("selected"));
  CWidget::Load(_settings, _templates);
}

}  // namespace vq::gui

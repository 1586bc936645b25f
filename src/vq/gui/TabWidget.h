// Panels behind tab buttons: one panel is shown at a time, reached by its tab. The tabs run
// in a row above the panels or in a column at their left; a background lies behind the
// panels and reaches under the tab strip. Each panel is a plain widget loaded from its tab
// entry; the parent hears "panel_selected" after every change of panel.
#pragma once
#include <vector>

#include "vq/gui/ButtonWidget.h"
#include "vq/gui/ImageWidget.h"

namespace vq::gui {

class CTabWidget : public CWidget {
 public:
  struct CPanel {
    CButtonWidgetPtrT Button;
    WidgetPtrT Content;
  };
  using PanelsT = std::vector<CPanel>;
  // Among the children: the background behind the contents, the contents behind the tabs.
  static constexpr u32 BackLayer = 1;
  static constexpr u32 ContentLayer = 2;

  CTabWidget(const IdT& _id, u32 _layer, u32 _broadcastMask);

  u32 EnumPanels() const { return static_cast<u32>(m_Panels.size()); }
  int GetSelectedPanel() const { return m_SelectedPanel; }
  // Shows that panel and hides the one shown before; an index outside the panels or the
  // shown one does nothing.
  void SelectPanel(int _index);
  // Null outside the panels, or for an id that no panel has.
  CWidget* GetPanelContent(int _index) const;
  CWidget* GetPanelContent(const IdT& _id) const;
  CButtonWidget* GetPanelButton(int _index) const;
  // -1 for an id that no panel has.
  int GetPanelIndex(const IdT& _id) const;
  // Sizes every panel to the room the background and the tab strip give, grown to the
  // largest panel's layout.
  void FitContents();
  // "panel_selected" to the parent.
  virtual void OnPanelSelected();

  const CImageWidgetPtrT& GetBackImage() const { return m_BackImage; }
  bool IsAlignmentLeft() const { return m_AlignmentLeft; }

  // The last panel with its tab.
  misc::Vector<float> GetPreferredSize() const override;
  // Passes every event on; a tab's "pressed" then selects its panel.
  void OnChildAction(const char* _event, CWidget* _child) override;
  // Template "tab_template" (offsets, spacing, insets, background, the tab buttons' keys),
  // the panels of "tabs" appended to those loaded before, "selected", then the common keys
  // (only when there is a panel).
  void Load(const core::CSettingsGroup& _settings, const core::CSettingsGroup& _templates) override;

 private:
  // The layer of a tab that is not selected: earlier tabs lie in front of later ones.
  u32 TabLayer(std::size_t _index) const;
  const CPanel* FindPanel(int _index) const;

  CImageWidgetPtrT m_BackImage;
  PanelsT m_Panels;
  int m_SelectedPanel = -1;
  float m_TabOffsetLeft = 0.0f;
  float m_TabOffsetRight = 0.0f;
  float m_TabOffsetBottom = 0.0f;
  bool m_AlignmentLeft = false;
};

using CTabWidgetPtrT = boost::intrusive_ptr<CTabWidget>;

}  // namespace vq::gui

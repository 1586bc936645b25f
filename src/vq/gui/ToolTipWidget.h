// The invisible helper that gives a widget its tool tip: it covers the widget, watches the
// pointer, and after a rest of more than ShowDelayMs asks the window that holds it to show its
// tool tip balloon below the pointer; when the pointer leaves it, the balloon is hidden.
#pragma once
#include <string>

#include "vq/gui/Widget.h"
#include "vq/misc/StringTable.h"

namespace vq::gui {

class CToolTipHelperWidget : public CWidget {
 public:
  static constexpr u32 ShowDelayMs = 500;
  // The balloon's top edge lies this far below the pointer.
  static constexpr int BalloonOffsetY = 30;

  CToolTipHelperWidget();

  // String-table references are resolved.
  void SetToolTipText(const std::u16string& _text) { m_ToolTipText = _text; }
  const std::u16string& GetToolTipText() const { return m_ToolTipText.GetResolved(); }
  // Cancels a pending show until the pointer moves inside again.
  void StopShowToolTip() { m_HoverStartTime = 0; }

  // The helper follows its parent's size.
  void SetParentWidget(CBaseWidget* _parent) override;
  // Never takes the move: the widgets under the pointer still get it.
  bool OnMouseMove(const misc::Vector<int>& _pos, int _modifiers, bool _broadcast) override;
  void DoUpdate() override;

 private:
  bool IsInside(const misc::Vector<int>& _pos) const;

  u32 m_HoverStartTime = 0;  // 0: not armed
  bool m_IsShown = false;
  misc::Vector<int> m_LastMousePos;
  misc::CLocalString m_ToolTipText;
};

}  // namespace vq::gui

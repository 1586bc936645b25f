// The list: one-line texts over a background, one of them selected by a click, the one under
// the pointer highlighted, each in its own colour, with a vertical scroll bar along the right
// edge while the lines do not fit. Every line is a label that the list owns and draws itself
// (the lines are not its children). A selection is told to the parent as "line_selected". The
// drop-down of the combo box.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "vq/graphics/Image.h"
#include "vq/gui/ImageWidget.h"
#include "vq/gui/LabelWidget.h"
#include "vq/gui/ScrollWidget.h"

namespace vq::graphics {
class CFont;
}

namespace vq::gui {

class CListWidget : public CWidget {
 public:
  enum ListColors : int {
    ListColorTextNormal = 0,
    ListColorTextSelected = 1,
    ListColorTextOver = 2,
    ListColorSelection = 3
  };
  using JustificationH = CLabelWidget::JustificationH;
  using JustificationV = CLabelWidget::JustificationV;
  // FindLine's answer when no line has the text.
  static constexpr u32 NoLine = 0xFFFFFFFFu;
  // The lines the preferred height shows when none (or a number below 1) is given.
  static constexpr int DefaultListHeight = 5;
  // The list follows the pointer everywhere, to keep the line under it.
  static constexpr u32 OwnBroadcasts = BroadcastOnMouseMove | BroadcastOnMouseUp;

  // The scroll bar (which becomes a child) and the font may be null.
  CListWidget(const graphics::CImage& _back, const CScrollWidgetPtrT& _scroll, const graphics::CFont* _font,
              const IdT& _id, u32 _layer, u32 _broadcastMask);
  ~CListWidget() override;

  // Nothing without a font.
  void AddLine(const std::u16string& _text);
  // The selection follows: the removed line's selection goes to none, one below moves up.
  void RemoveLine(u32 _index);
  // The selection is kept as it is.
  void ClearLines();
  u32 EnumLines() const { return static_cast<u32>(m_Lines.size()); }
  // Empty past the end.
  std::u16string GetLine(u32 _index) const;
  void SetLine(u32 _index, const std::u16string& _text);
  // The first line with exactly this text, or NoLine.
  u32 FindLine(const std::u16string& _text) const;
  // Below the number of lines (negative ones included, meaning none) it is stored and, with
  // _notify, told as "line_selected", changed or not; a larger index changes nothing.
  void SelectLine(int _index, bool _notify);
  int GetSelectedLine() const { return m_SelectedLine; }
  void SetLineJustifications(JustificationH _horizontal, JustificationV _vertical);
  // The lines take the colour at the next change of colours.
  void SetListColors(ListColors _which, const graphics::Color& _color);
  // Opaque white for a colour never set.
  graphics::Color GetListColor(ListColors _which) const;
  // A number of 0 or below gives DefaultListHeight.
  void SetListHeight(int _lines);
  int GetListHeight() const { return m_ListHeight; }
  // The height that shows _lines lines with the insets; 0 without a font.
  float CalcHeightToFitLines(u32 _lines) const;
  float GetScrollWidth() const;
  // In lines, through the scroll bar while it is shown.
  void SetTopLine(int _line);
  int GetTopLine() const;
  // "line_selected" to the parent.
  virtual void OnLineSelected();
  // Shows the scroll bar when the lines do not fit (then counted in lines), hides it when
  // they do.
  void UpdateScroll();
  // Sizes and places every line for the scroll position.
  void LayoutLines();
  // The hovered line wins over the selected one.
  void UpdateLineColors();
  void ClearOverLine();

  const CScrollWidgetPtrT& GetScroll() const { return m_Scroll; }
  const CImageWidgetPtrT& GetBack() const { return m_Back; }
  const graphics::CFont* GetFont() const { return m_Font; }
  // The label of a line, null past the end.
  CLabelWidget* GetLineLabel(u32 _index) const;
  int GetOverLine() const { return m_OverLine; }
  float GetScrollPos() const { return m_ScrollPos; }
  // The font's line height plus the line insets; 0 without a font.
  float GetLineHeight() const;
  const Insets<float>& GetLabelInsets() const { return m_LabelInsets; }
  const String<char, 88>& GetSoundOnSelect() const { return m_SoundOnSelect; }

  void SetSize(float _width, float _height) override;
  misc::Vector<float> GetPreferredSize() const override;
  // The scroll bar's "value_changed" scrolls the lines (after the parent heard it).
  void OnChildAction(const char* _event, CWidget* _child) override;
  // The line under the pointer becomes the hovered line.
  bool OnMouseMove(const misc::Vector<int>& _pos, int _modifiers, bool _broadcast) override;
  // A click selects the line under it, with the select sound.
  bool OnMouseDown(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast) override;
  // The wheel goes to the scroll bar.
  bool OnMouseWheel(const misc::Vector<int>& _pos, int _delta, int _modifiers, bool _broadcast) override;
  // Template "list_template" (colours, font, insets, sound, background, scroll bar,
  // justification), then the lines, the selection and the common keys.
  void Load(const core::CSettingsGroup& _settings, const core::CSettingsGroup& _templates) override;
  // The background and the bar, then the selection strip and the lines, clipped to the
  // insets.
  void DoDraw(graphics::CRenderer* _renderer) const override;

 private:
  // Lines are hit where they are drawn, moved right by the left inset like the selection
  // strip; -1 when none is under the position.
  int FindLineAt(const misc::Vector<int>& _pos) const;
  bool IsScrollShown() const;
  // Lays the background, _backWidth wide, and the bar right of it (when there is one) over
  // the list's height, and adds them.
  void PlaceBackAndScroll(float _backWidth);

  CScrollWidgetPtrT m_Scroll;
  CImageWidgetPtrT m_Back;
  const graphics::CFont* m_Font;
  std::vector<CLabelWidgetPtrT> m_Lines;
  std::map<ListColors, graphics::Color> m_Colors;
  int m_ListHeight = DefaultListHeight;
  JustificationH m_JustificationH = CLabelWidget::JustifyCenterH;
  JustificationV m_JustificationV = CLabelWidget::JustifyCenterV;
  int m_SelectedLine = -1;
  int m_OverLine = -1;
  float m_ScrollPos = 0.0f;
  String<char, 88> m_SoundOnSelect;
  Insets<float> m_LabelInsets;
};

using CListWidgetPtrT = boost::intrusive_ptr<CListWidget>;

}  // namespace vq::gui

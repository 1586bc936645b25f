// A piece of text in a font inside the widget's rectangle: aligned, optionally wrapped at
// word boundaries, underlined and scaled, with a background behind each line and an optional
// frame. The text element of windows (titles, tool tips) and of most other widgets.
#pragma once
#include <string>

#include "vq/graphics/Color.h"
#include "vq/gui/Widget.h"
#include "vq/misc/Rect.h"
#include "vq/misc/StringTable.h"

namespace vq::graphics {
class CFont;
}

namespace vq::gui {

class CLabelWidget : public CWidget {
 public:
  // Scripts pass any number for these; with a fixed type every int is a value (one the
  // setters ignore) rather than undefined behaviour.
  enum JustificationH : int { JustifyLeft = -1, JustifyCenterH = 0, JustifyRight = 1 };
  enum JustificationV : int { JustifyTop = -1, JustifyCenterV = 0, JustifyBottom = 1 };

  static constexpr float MinFontScale = 0.1f;
  static constexpr float MaxFontScale = 100.0f;
  // A "label_font_scale" below this (or absent, which reads as 0) keeps the scale.
  static constexpr float MinLoadedFontScale = 0.001f;

  CLabelWidget();
  CLabelWidget(graphics::CFont* _font, const std::u16string& _text, const IdT& _id, u32 _layer, u32 _broadcastMask);

  // String-table references ("$12") are resolved at once.
  void SetText(const std::u16string& _text);
  const std::u16string& GetText() const { return m_Text.GetResolved(); }
  graphics::CFont* GetFont() const { return m_Font; }
  // Held within [MinFontScale, MaxFontScale]; a value that is not a number changes nothing.
  void SetFontScale(float _scale);
  float GetFontScale() const { return m_FontScale; }
  void SetWordBreak(bool _wordBreak) { m_WordBreak = _wordBreak; }
  bool GetWordBreak() const { return m_WordBreak; }
  void SetJustifications(JustificationH _horizontal, JustificationV _vertical);
  // The text alignment flags; 0 means left and top.
  u32 GetJustification() const { return m_Justification; }
  void SetDrawFrame(bool _drawFrame) { m_DrawFrame = _drawFrame; }
  bool GetDrawFrame() const { return m_DrawFrame; }
  bool GetUnderline() const { return m_Underline; }
  // Filled behind each line of text; all-zero means none.
  void SetBackColor(const graphics::Color& _color) { m_BackColor = _color; }
  const graphics::Color& GetBackColor() const { return m_BackColor; }

  // The preferred size; without _allowShrink the label only grows.
  void ResizeToFitText(bool _allowShrink);
  // The widget's rectangle less its insets, in its own coordinates.
  misc::Rect<int> GetTextRect() const;

  // The size the text needs in the font at scale 1, with the insets.
  misc::Vector<float> GetPreferredSize() const override;
  // Template "label_template" ("font", "label_underline"), then "text", "multi_string_flag",
  // "justification", the common keys, a fit to the text and "label_font_scale".
  void Load(const core::CSettingsGroup& _settings, const core::CSettingsGroup& _templates) override;
  void DoDraw(graphics::CRenderer* _renderer) const override;
  // The font scale becomes the widget's transformation.
  void DoUpdate() override;

  // The alignment flags named by a text such as "center" or "right bottom".
  static u32 ParseJustification(const std::string& _text);

 private:
  misc::CLocalString m_Text;
  graphics::CFont* m_Font = nullptr;
  graphics::Color m_BackColor = graphics::Color(0u);
  u32 m_Justification = 0;
  float m_FontScale = 1.0f;
  bool m_WordBreak = false;
  bool m_DrawFrame = false;
  bool m_Underline = false;
};

using CLabelWidgetPtrT = boost::intrusive_ptr<CLabelWidget>;

}  // namespace vq::gui

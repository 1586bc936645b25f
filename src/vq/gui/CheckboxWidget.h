// The check box: a box image with a check mark over it (fading in and out over a set time),
// grey variants of both for the unspecified state, and a text beside the box. It tells its
// parent "check_changed", "overed" and "lost_over". Radio button groups build on it.
#pragma once
#include <string>

#include "vq/core/TimerWrapper.h"
#include "vq/graphics/Image.h"
#include "vq/gui/ImageWidget.h"
#include "vq/gui/LabelWidget.h"

namespace vq::gui {

class CCheckboxWidget : public CWidget {
 public:
  enum CheckState { CheckStateUnchecked = 0, CheckStateChecked = 1, CheckStateUnspecified = 2 };
  enum TextLocation { TextLocationLeft = 0, TextLocationRight = 1 };
  // The box hears every move, to see the pointer leave.
  static constexpr u32 OwnBroadcasts = BroadcastOnMouseMove;

  CCheckboxWidget(const graphics::CImage& _box, const graphics::CImage& _check, graphics::CFont* _font,
                  const std::u16string& _text, const IdT& _id, u32 _layer, u32 _broadcastMask);
  ~CCheckboxWidget() override;

  // With a check time the mark fades toward the new state; _notify sends "check_changed" even
  // when nothing changed.
  void Check(bool _checked, bool _notify);
  // The unspecified state is not checked.
  bool IsChecked() const { return m_CheckState == CheckStateChecked; }
  int GetCheckState() const { return m_CheckState; }
  // Shows the grey box and mark; no event.
  void SetUnspecifiedState();
  // Values from 2 up are ignored; only left and right place the text.
  void SetTextLocation(int _location);
  int GetTextLocation() const { return m_TextLocation; }
  void SetIndent(float _indent);
  float GetIndent() const { return m_Indent; }
  // Truncated to whole milliseconds; 0 shows and hides the mark at once.
  void SetCheckTime(float _ms);
  int GetCheckTime() const { return m_CheckTime; }
  void SetText(const std::u16string& _text);
  std::u16string GetText() const { return m_Label ? m_Label->GetText() : std::u16string(); }
  // Places text, box and marks side by side and sizes the check box around them.
  void ArrangeItems();
  // "check_changed" to the parent.
  virtual void OnCheckChanged();

  const CImageWidgetPtrT& GetBox() const { return m_Box; }
  const CImageWidgetPtrT& GetCheckMark() const { return m_Check; }
  const CImageWidgetPtrT& GetGrayBox() const { return m_GrayBox; }
  const CImageWidgetPtrT& GetGrayCheckMark() const { return m_GrayCheck; }
  const CLabelWidgetPtrT& GetLabel() const { return m_Label; }

  // The box texture beside the text, without the indent.
  misc::Vector<float> GetPreferredSize() const override;
  // "overed" when the pointer comes over the box, "lost_over" when it leaves.
  bool OnMouseMove(const misc::Vector<int>& _pos, int _modifiers, bool _broadcast) override;
  // Any button toggles, with the sounds; a broadcast press is refused.
  bool OnMouseDown(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast) override;
  // Template "checkbox_template" (images, font, indent, text side, sounds, check time), then
  // "text", "checked" (which sends "check_changed") and the common keys.
  void Load(const core::CSettingsGroup& _settings, const core::CSettingsGroup& _templates) override;
  // The fade of the mark.
  void DoUpdate() override;

 private:
  void ShowPart(const CImageWidgetPtrT& _part, bool _shown);

  bool m_Over = false;
  int m_CheckState = CheckStateUnchecked;
  CImageWidgetPtrT m_Box;
  CImageWidgetPtrT m_Check;
  CImageWidgetPtrT m_GrayBox;
  CImageWidgetPtrT m_GrayCheck;
  CLabelWidgetPtrT m_Label;
  int m_TextLocation = TextLocationRight;
  float m_Indent = 0.0f;
  String<char, 88> m_SoundOnCheck;
  String<char, 88> m_SoundOnCheckTrue;
  String<char, 88> m_SoundOnCheckFalse;
  // Runs forward while the mark fades in and back while it fades out; its time over the check
  // time is the mark's opacity.
  core::TimerPtr m_FadeTimer;
  int m_CheckTime = 0;
};

using CCheckboxWidgetPtrT = boost::intrusive_ptr<CCheckboxWidget>;

}  // namespace vq::gui

/*
 * Assembles a check box from child image widgets and a label: a box, a check mark and, after Load,
 * grey copies for the unspecified state. With a check time of 0, the mark is shown or hidden
 * through its hidden flag. Otherwise it stays unhidden and DoUpdate sets its alpha from
 * m_FadeTimer. That timer runs at rate +1 or -1, is clamped to 0 through the check time, and
 * scales to 0 through 255. Load discards the parts made by the constructor and rebuilds them from
 * the template before applying the "checked" key.
 */
#include "vq/gui/CheckboxWidget.h"

#include <algorithm>
#include <initializer_list>

#include "vq/core/Settings.h"
#include "vq/core/TimeManager.h"
#include "vq/graphics/FontManager.h"
#include "vq/gui/WidgetSettings.h"
#include "vq/gui/WidgetSound.h"
#include "vq/misc/GeometryFunctions.h"
#include "vq/misc/ScalarCast.h"

namespace vq::gui {

namespace {

// The fade timer runs forward while the mark fades in, back while it fades out.
constexpr float FadeIn = 1.0f;
constexpr float FadeOut = -1.0f;
// Full alpha of the check mark.
constexpr int Opaque = 255;

// Parts have an empty id, the top layer and no broadcasts of their own.
CImageWidgetPtrT MakePart(const graphics::CImage& _image) {
  return CImageWidgetPtrT(new CImageWidget(_image, CWidget::IdT(), CWidget::LayerTop, 0));
}

}  // namespace

// The grey parts stay null until Load, and ShowPart skips them.
CCheckboxWidget::CCheckboxWidget(const graphics::CImage& _box, const graphics::CImage& _check, graphics::CFont* _font,
                                 const std::u16string& _text, const IdT& _id, u32 _layer, u32 _broadcastMask)
    : CWidget(_id, _layer, _broadcastMask | OwnBroadcasts),
      m_Box(MakePart(_box)),
      m_Check(MakePart(_check)),
      m_Label(new CLabelWidget(_font, _text, IdT(), LayerTop, 0)),
      m_FadeTimer(core::CTimeManager::Instance()->AttachTimer(nullptr)) {
  // The timer waits until a template gives the mark a fade.
  m_FadeTimer->SetK(FadeOut);
  // Paused, the timer stays at 0, so the mark stays transparent until SetCheckTime gives a nonzero
  // time.
  m_FadeTimer->Pause(true);
  ArrangeItems();
  AddWidget(m_Label);
  AddWidget(m_Box);
  AddWidget(m_Check);
  // The mark starts fully transparent, so a first fade in begins from invisible.
  graphics::Color color = m_Check->GetColor();
  color.Alpha = 0;
  m_Check->SetColor(color);
  // Starts unchecked and raises "check_changed".
  Check(false, true);
}

CCheckboxWidget::~CCheckboxWidget() = default;

void CCheckboxWidget::ShowPart(const CImageWidgetPtrT& _part, bool _shown) {
  if (!_part) return;
  if (_shown)
    _part->RemFlags(FlagHidden);
  else
    _part->AddFlags(FlagHidden);
}

void CCheckboxWidget::Check(bool _checked, bool _notify) {
  // The mark is unhidden first; in fade mode only its alpha shows or hides it.
  ShowPart(m_Check, true);
  ShowPart(m_GrayCheck, false);
  ShowPart(m_GrayBox, false);
  // In flag mode the mark's hidden flag gives the state at once.
  if (m_CheckTime == 0) {
    ShowPart(m_Check, _checked);
  } else if (m_FadeTimer) {
    m_FadeTimer->SetK(_checked ? FadeIn : FadeOut);
    // From the unspecified state the mark starts opaque and fades from there.
    if (m_CheckState == CheckStateUnspecified) m_FadeTimer->SetTime(m_CheckTime);
  }
  // The state changes only after the test above, which needs the old state.
  m_CheckState = _checked ? CheckStateChecked : CheckStateUnchecked;
  if (_notify) OnCheckChanged();
}

void CCheckboxWidget::SetUnspecifiedState() {
  m_CheckState = CheckStateUnspecified;
  // The timer drops to 0 and keeps running backward, and DoUpdate clamps it there, so the mark's
  // alpha reaches 0 while the grey parts show.
  if (m_CheckTime != 0 && m_FadeTimer) {
    m_FadeTimer->SetK(FadeOut);
    m_FadeTimer->SetTime(0);
  }
  ShowPart(m_Check, false);
  ShowPart(m_GrayCheck, true);
  ShowPart(m_GrayBox, true);
}

void CCheckboxWidget::SetTextLocation(int _location) {
  // Negative values pass this test but match neither branch of ArrangeItems, which then leaves the
  // text and box where they were.
  if (_location >= 2) return;
  m_TextLocation = _location;
  ArrangeItems();
}

void CCheckboxWidget::SetIndent(float _indent) {
  m_Indent = FiniteValue(_indent);
  ArrangeItems();
}

void CCheckboxWidget::SetCheckTime(float _ms) {
  m_CheckTime = misc::ScalarCast<int>(_ms);
  // The fade timer waits paused until a box has a check time; one given after the load (as
  // the radio group gives its boxes) must start it too, or the mark never becomes visible.
  if (m_CheckTime != 0 && m_FadeTimer) m_FadeTimer->Pause(false);
}

void CCheckboxWidget::SetText(const std::u16string& _text) {
  m_Label->SetText(_text);
  ArrangeItems();
}

void CCheckboxWidget::ArrangeItems() {
  const misc::Vector<float> box = m_Box->GetSize();
  // The label takes its preferred width and the box's height, so both share one row.
  m_Label->SetSize(m_Label->GetPreferredSize().x, box.y);
  const float labelWidth = m_Label->GetSize().x;
  // Text on the left: with a label 80 wide and an indent of 5, the box sits at x 85.
  if (m_TextLocation == TextLocationLeft) {
    m_Label->SetOffset(0.0f, 0.0f);
    m_Box->SetOffset(labelWidth + m_Indent, 0.0f);
  } else if (m_TextLocation == TextLocationRight) {
    m_Box->SetOffset(0.0f, 0.0f);
    m_Label->SetOffset(box.x + m_Indent, 0.0f);
  }
  const misc::Vector<float>& boxAt = m_Box->GetOffset();
  const misc::Vector<float> check = m_Check->GetSize();
  // The mark is centred on the box: a 16x16 mark on a 32x32 box at (85,0) lands at (93,8).
  m_Check->SetOffset(boxAt.x + (box.x - check.x) / 2.0f, boxAt.y + (box.y - check.y) / 2.0f);
  if (m_GrayBox) m_GrayBox->SetOffset(boxAt.x, boxAt.y);
  if (m_GrayCheck) m_GrayCheck->SetOffset(m_Check->GetOffset().x, m_Check->GetOffset().y);
  // The width covers text, indent and box; the height is the box's.
  SetSize(labelWidth + box.x + m_Indent, box.y);
}

void CCheckboxWidget::OnCheckChanged() { RaiseEvent("check_changed"); }

misc::Vector<float> CCheckboxWidget::GetPreferredSize() const {
  const misc::Vector<int> box = m_Box->GetImage().GetTextureSize();
  // This uses the box texture's size and the label's current width, not the box widget's size.
  return misc::Vector<float>(static_cast<float>(box.x) + m_Label->GetSize().x, static_cast<float>(box.y));
}

bool CCheckboxWidget::OnMouseMove(const misc::Vector<int>& _pos, int _modifiers, bool _broadcast) {
  CWidget::OnMouseMove(_pos, _modifiers, _broadcast);
  // Only a broadcast move outside the widget's own rectangle, from 0,0 to its size, counts as
  // leaving; any other move marks the pointer as over.
  if (_broadcast && !misc::Rect<float>(0.0f, 0.0f, GetSize().x, GetSize().y).IsContains(_pos.x, _pos.y)) {
    if (m_Over) RaiseEvent("lost_over");
    m_Over = false;
    return false;
  }
  if (!m_Over) {
    m_Over = true;
    RaiseEvent("overed");
  }
  return true;
}

bool CCheckboxWidget::OnMouseDown(const misc::Vector<int>& /*_pos*/, MouseButtons /*_button*/, int /*_modifiers*/,
                                  bool _broadcast) {
  if (_broadcast) return false;
  // Any button toggles the state and notifies.
  Check(!IsChecked(), true);
  PlayWidgetSound(m_SoundOnCheck);
  // IsChecked is read after the toggle, so the sound matches the new state.
  PlayWidgetSound(IsChecked() ? m_SoundOnCheckTrue : m_SoundOnCheckFalse);
  return true;
}

void CCheckboxWidget::Load(const core::CSettingsGroup& _settings, const core::CSettingsGroup& _templates) {
  bool removed = false;
  for (CWidget* part : std::initializer_list<CWidget*>{m_Label.get(), m_Box.get(), m_Check.get(), m_GrayCheck.get(),
                                                       m_GrayBox.get()})
    removed |= RemoveWidget(part);
  // Dead children are detached only when a part was actually removed.
  if (removed) DetachDeadChildren();

  const core::CSettingsGroup& checkTemplate = FindWidgetTemplate(_settings, _templates, "checkbox_template");
  m_Box = MakePart(graphics::CImage(checkTemplate.GetValue("box_image").c_str()));
  m_Check = MakePart(graphics::CImage(checkTemplate.GetValue("check_image").c_str()));
  m_GrayBox = MakePart(graphics::CImage(checkTemplate.GetValue("gray_box_image").c_str()));
  m_GrayCheck = MakePart(graphics::CImage(checkTemplate.GetValue("gray_check_image").c_str()));
  ReadFiniteFloat(checkTemplate, "indent", m_Indent);
  m_SoundOnCheck = checkTemplate.GetValue("sound_on_check").c_str();
  m_SoundOnCheckTrue = checkTemplate.GetValue("sound_on_check_true").c_str();
  m_SoundOnCheckFalse = checkTemplate.GetValue("sound_on_check_false").c_str();

  graphics::CFont* font = core::CFontManager::Instance()->GetItem(checkTemplate.GetValue("font").c_str());
  // A new label replaces the constructor's, with the font named in the template and the "text"
  // key.
  m_Label = new CLabelWidget(font, _settings.GetWString("text"), IdT(), LayerTop, 0);
  m_Label->SetJustifications(CLabelWidget::JustifyLeft, CLabelWidget::JustifyCenterV);
  const std::string& side = checkTemplate.GetValue("text_loc");
  // Any other "text_loc" value keeps the current side.
  if (side == "left") m_TextLocation = TextLocationLeft;
  if (side == "right") m_TextLocation = TextLocationRight;
  ArrangeItems();

  // The current check time is passed in as the starting value for the "check_time" read.
  float checkTime = static_cast<float>(m_CheckTime);
  ReadFiniteFloat(checkTemplate, "check_time", checkTime);
  // This also unpauses the fade timer when the time is nonzero.
  SetCheckTime(checkTime);

  AddWidget(m_Label);
  AddWidget(m_Box);
  AddWidget(m_Check);
  AddWidget(m_GrayCheck);
  AddWidget(m_GrayBox);
  // This comes after SetCheckTime, so a loaded check time already decides between fading and
  // flags.
  Check(_settings.GetBool("checked"), true);
  CWidget::Load(_settings, _templates);
}

void CCheckboxWidget::DoUpdate() {
  if (m_CheckTime == 0 || !m_FadeTimer) return;
  // The clamped time is written back so a reversed fade starts from the end it reached, not from
  // an overshoot. With a check time of 200, a time of 260 becomes 200 for alpha 255, while 100
  // gives about 127.
  const int time = misc::Clamp(m_FadeTimer->GetTime(), 0, m_CheckTime);
  if (time != m_FadeTimer->GetTime()) m_FadeTimer->SetTime(time);
  graphics::Color color = m_Check->GetColor();
  const float opacity = static_cast<float>(time) / static_cast<float>(m_CheckTime) * static_cast<float>(Opaque);
  color.Alpha = static_cast<s16>(std::clamp(misc::ScalarCast<int>(opacity), 0, Opaque));
  m_Check->SetColor(color);
}

}  // namespace vq::gui

// An animation clip in the widget tree: updated every frame, drawn centred in the widget at
// the widget's size, and played again from its start whenever the widget is attached to a
// parent. Children of a clip widget are not drawn.
#pragma once
#include "vq/gui/Widget.h"
#include "vq/misc/animation/Clip.h"

namespace vq::gui {

class CClipWidget : public CWidget {
 public:
  CClipWidget(const IdT& _id, u32 _layer, u32 _broadcastMask);

  misc::anim::CClip& GetClip() { return m_Clip; }
  const misc::anim::CClip& GetClip() const { return m_Clip; }

  // The clip is shown at the widget's size.
  void SetSize(float _width, float _height) override;
  // The clip's view size.
  misc::Vector<float> GetPreferredSize() const override;
  // Starts the clip again, then stores the parent.
  void SetParentWidget(CBaseWidget* _parent) override;
  // "clip" (a clip id), the clip's view size, then the common keys.
  void Load(const core::CSettingsGroup& _settings, const core::CSettingsGroup& _templates) override;
  void DoDraw(graphics::CRenderer* _renderer) const override;
  void DoUpdate() override;

 private:
  // Drawing a clip changes nothing in it, but its drawing call is not const.
  mutable misc::anim::CClip m_Clip;
};

using CClipWidgetPtrT = boost::intrusive_ptr<CClipWidget>;

}  // namespace vq::gui

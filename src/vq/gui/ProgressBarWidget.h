// The progress bar: a frame picture over the whole bar and a fill picture drawn at the bar's
// full size but cut off at value x width, so that its left part is revealed as the value
// grows from 0 to 1.
#pragma once
#include "vq/graphics/Image.h"
#include "vq/gui/ImageWidget.h"

namespace vq::gui {

class CProgressBarWidget : public CWidget {
 public:
  explicit CProgressBarWidget(const IdT& _id = IdT(), u32 _layer = LayerTop, u32 _broadcastMask = 0);

  // Both pictures are drawn as boxes.
  void SetImages(const graphics::CImage& _frame, const graphics::CImage& _progress);
  // Held in 0..1 (not a number counts as 0).
  void SetValue(float _value);
  float GetValue() const { return m_Value; }
  // The fill's width for the value.
  void UpdateProgress();

  const CImageWidgetPtrT& GetFrame() const { return m_Frame; }
  const CImageWidgetPtrT& GetProgress() const { return m_Progress; }

  // The frame covers the bar; the fill keeps its proportion.
  void SetSize(float _width, float _height) override;
  // "frame" and "progress" (texture ids), the common keys, then the progress texture's size
  // for a size not given.
  void Load(const core::CSettingsGroup& _settings, const core::CSettingsGroup& _templates) override;

 private:
  CImageWidgetPtrT m_Frame;
  CImageWidgetPtrT m_Progress;
  float m_Value = 0.0f;
};

using CProgressBarWidgetPtrT = boost::intrusive_ptr<CProgressBarWidget>;

}  // namespace vq::gui

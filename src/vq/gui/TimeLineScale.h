// The frame scale above the timeline's bars: a strip as wide as all frames, shifted by the
// horizontal scroll bar, with a tick per frame, a longer tick and an "MM:SS" label every
// whole number of seconds that leaves room for the labels, and a thumb on the current frame.
// A press or drag on the strip, or a drag of the thumb, sets the current frame.
#pragma once
#include <string>

#include "vq/gui/ImageWidget.h"
#include "vq/gui/TimeLineWidget.h"

namespace vq::gui {

class CThumbWidget : public CImageWidget {
 public:
  explicit CThumbWidget(const graphics::CImage& _image);

  // Centred on x.
  void SetOffset(float _x, float _y) override;
  // "selected" to the parent; always handled.
  bool OnMouseDown(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast) override;
};

using CThumbWidgetPtrT = boost::intrusive_ptr<CThumbWidget>;

class CTimeLineWidget::CScaleDrawerWidget : public CWidget {
 public:
  explicit CScaleDrawerWidget(CTimeLineWidget* _timeLine);

  // The visible frames: from the first up to (not including) the last.
  void SetRange(int _first, int _last);
  int GetFirstFrame() const { return m_FirstFrame; }
  int GetLastFrame() const { return m_LastFrame; }
  // Frames between two long ticks: whole seconds, more than a label's width apart; 0 when a
  // second or a frame has less than a pixel, and the scale shows short ticks only.
  int GetLabelEvery() const;
  // Minutes and seconds, each at least two digits; minutes are not wrapped.
  static std::u16string FormatTime(float _seconds);

  void DoDraw(graphics::CRenderer* _renderer) const override;
  void DetachTimeLine() { m_TimeLine = nullptr; }

 private:
  // The width of "00:00" in the timeline's font; 0 without one.
  int GetLabelWidth() const;

  CTimeLineWidget* m_TimeLine;
  int m_FirstFrame = -1;
  int m_LastFrame = -1;
};

class CTimeLineWidget::CScaleBarWidget : public CImageWidget {
 public:
  // A drag of the current frame goes on wherever the mouse goes.
  static constexpr u32 OwnBroadcasts = BroadcastOnMouseMove | BroadcastOnMouseUp;

  CScaleBarWidget(CTimeLineWidget* _timeLine, const IdT& _imageId);

  CScaleDrawerWidget* GetDrawer() const;
  const CThumbWidgetPtrT& GetThumb() const { return m_Thumb; }
  bool IsDragging() const { return m_Dragging; }
  // Tells the painter which frames the scale panel shows.
  void UpdateDrawerRange();
  void DetachTimeLine();

  void SetOffset(float _x, float _y) override;
  void SetSize(float _width, float _height) override;
  void OnChildAction(const char* _event, CWidget* _child) override;
  bool OnMouseMove(const misc::Vector<int>& _pos, int _modifiers, bool _broadcast) override;
  bool OnMouseDown(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast) override;
  bool OnMouseUp(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast) override;
  // The painter and the thumb ("thumb_image" of the timeline's settings); no common keys.
  void Load(const core::CSettingsGroup& _settings, const core::CSettingsGroup& _templates) override;
  // The thumb moves to the current frame.
  void DoUpdate() override;

 private:
  // The frame under x, held within the frames.
  int FrameAt(int _x) const;

  CTimeLineWidget* m_TimeLine;
  CThumbWidgetPtrT m_Thumb;
  bool m_Dragging = false;
};

}  // namespace vq::gui

// A timeline loaded from settings in the main window, for the timeline tests: 600 x 300 at
// (100, 100), labels 100 wide on the left, a scale 20 high, bars 16 high, 16-pixel scroll bars
// and close button, 20 seconds at 10 frames a second and 5 pixels a frame (200 frames).
//
// On the screen frame f of bar row r lies at x = 220 + 5 f, y = 120 + 16 r ... 136 + 16 r;
// the scale's strip runs from y 100 to 120. Key points are 10 x 16, spans 12 high.
#pragma once
#include <string>
#include <vector>

#include "EditorTestSupport.h"
#include "vq/gui/TimeLineBar.h"
#include "vq/gui/TimeLineScale.h"
#include "vq/gui/TimeLineWidget.h"

namespace k47test {

using vq::gui::CTimeLineWidget;
using vq::gui::CTimeLineWidgetPtrT;
using CBar = CTimeLineWidget::CAnimationBarWidget;
using CKeyPoint = CTimeLineWidget::CKeyPointWidget;
using CSpan = CTimeLineWidget::CAnimationWidget;

inline const vq::u32 TimeLineBands[] = {0xFF3060A0u, 0xFF4080D0u, 0xFFE0C040u, 0xFF707070u};
inline const CTextureDeclaration g_TlBack(SolidTexture("tl_back", 32, 32, 0xFF202020u));
inline const CTextureDeclaration g_TlKey(BandsTexture("tl_key", 10, 16, {0xFFC0C0C0u, 0xFFE0E0E0u, 0xFFFF8000u, 0xFF606060u}));
inline const CTextureDeclaration g_TlSpan(BandsTexture("tl_span", 8, 12, {0xFF305030u, 0xFF407040u, 0xFF60C060u, 0xFF404040u}));
inline const CTextureDeclaration g_TlSpanOn(BandsTexture("tl_span_on", 8, 12, {0xFF503030u, 0xFF704040u, 0xFFC06060u, 0xFF404040u}));
inline const CTextureDeclaration g_TlBar(SolidTexture("tl_bar", 32, 16, 0xFF303848u));
inline const CTextureDeclaration g_TlScale(SolidTexture("tl_scale", 32, 20, 0xFF404040u));
inline const CTextureDeclaration g_TlThumb(SolidTexture("tl_thumb", 8, 20, 0xFFFF4040u));
inline const CTextureDeclaration g_TlState(SolidTexture("tl_state", 4, 4, 0xFF00FF00u));
inline const CTextureDeclaration g_TlClose(BandsTexture("tl_close", 16, 16, {0xFF802020u, 0xFFA03030u, 0xFF601010u, 0xFF505050u}));
inline const CTextureDeclaration g_TlTrack(SolidTexture("tl_track", 16, 64, 0xFF282828u));
inline const CTextureDeclaration g_TlFlatTrack(SolidTexture("tl_flat_track", 64, 16, 0xFF282828u));
inline const CTextureDeclaration g_TlKnob(BandsTexture("tl_knob", 16, 16, {0xFF6060A0u, 0xFF8080C0u, 0xFF404080u, 0xFF505050u}));

inline const char* const TimeLineTemplates =
    "<button_template id='close' image='tl_close'/>"
    "<scroll_template id='vbar' back_image='tl_track' thumb_image='tl_knob' top_image='tl_knob' "
    "  bottom_image='tl_knob'/>"
    "<scroll_template id='hbar' vertical='false' back_image='tl_flat_track' thumb_image='tl_knob' "
    "  top_image='tl_knob' bottom_image='tl_knob'/>";

// The timeline's element; _attributes ("name='value' ...") replace or add attributes,
// _children replace the required children (the panels and the close button).
inline std::string TimeLineElement(const std::string& _attributes = "", const char* _children = nullptr) {
  const char* const defaults[][2] = {
      {"id", "timeline"},          {"x", "100"},
      {"y", "100"},                {"width", "600"},
      {"height", "300"},           {"length", "20"},
      {"font", "clock"},           {"keypoint_image", "tl_key"},
      {"anim_image_normal", "tl_span"}, {"anim_image_assigned", "tl_span_on"},
      {"anim_bar_image", "tl_bar"}, {"back_image", "tl_back"},
      {"scale_bar_image", "tl_scale"}, {"thumb_image", "tl_thumb"}};
  std::string attributes = _attributes;
  for (const auto& attribute : defaults)
    if ((" " + _attributes).find(std::string(" ") + attribute[0] + "=") == std::string::npos)
      attributes += std::string(" ") + attribute[0] + "='" + attribute[1] + "'";
  const std::string children =
      _children ? _children
                : "<button_widget id='button_close' button_template='close' abs_pos='true'/>"
                  "<image_widget id='panel_labels' abs_pos='true'/>"
                  "<image_widget id='panel_main' x='100' abs_pos='true'>"
                  "  <label_widget id='panel_scale' width='10' height='20' abs_pos='true'/>"
                  "  <image_widget id='panel_animations' abs_pos='true'/>"
                  "</image_widget>"
                  "<image_widget id='panel_animation_bar' height='16' abs_pos='true'/>";
  return "<time_line_widget " + attributes + ">" + children +
         "<named_object name='vertical_scroll'><scroll scroll_template='vbar'/></named_object>"
         "<named_object name='horizontal_scroll'><scroll scroll_template='hbar'/></named_object>"
         "</time_line_widget>";
}

// Screen places of the fixture's timeline.
constexpr int FrameX(int _frame) { return 220 + 5 * _frame; }
constexpr int RowY(int _row) { return 128 + 16 * _row; }
constexpr int ScaleY = 110;

// Records, at every "key_point_changed" of the timeline, the frame of its selected key point.
class CTimeLineEventWindow : public CEventWindow {
 public:
  void OnChildAction(const char* _event, CWidget* _child) override {
    if (std::string(_event) == "key_point_changed")
      if (auto* timeLine = dynamic_cast<CTimeLineWidget*>(_child))
        if (CKeyPoint* selected = timeLine->GetSelectedKeyPoint()) ChangedFrames.push_back(selected->GetFrame());
    CEventWindow::OnChildAction(_event, _child);
  }
  std::vector<int> ChangedFrames;
};

class TimeLineTest : public EditorTest {
 protected:
  // The timeline of the fixture in the main window, one frame later.
  CTimeLineWidgetPtrT ShowTimeLine(const std::string& _attributes = "", const char* _children = nullptr) {
    const CXmlSettings settings("<window id='main' width='1024' height='768' moveable='false'>" +
                                TimeLineElement(_attributes, _children) + "</window>");
    const CXmlSettings templates(std::string("<GUITemplates>") + TimeLineTemplates + "</GUITemplates>");
    m_EventWindow = new CTimeLineEventWindow();
    m_Window = m_EventWindow;
    m_Window->Load(settings.Node(), templates.Node());
    MakeMain(m_Window);
    m_TimeLine = Find<CTimeLineWidget>(m_Window, "timeline");
    return m_TimeLine;
  }

  // A bar with key points at the frames, placed (key points and spans) by two frames.
  CBar* AddBar(const std::u16string& _text, int _userData, const std::vector<int>& _frames) {
    CBar* bar = m_TimeLine->AddAnimationBar(_text, _userData);
    EXPECT_NE(bar, nullptr);
    if (!bar) return nullptr;
    for (int frame : _frames) bar->InsertKeyPoint(frame, false, 0);
    Frame(20);
    Frame(20);
    return bar;
  }

  static std::vector<int> Frames(const CBar& _bar) {
    std::vector<int> frames;
    for (const auto& keyPoint : _bar.GetKeyPoints()) frames.push_back(keyPoint->GetFrame());
    return frames;
  }
  static std::vector<std::pair<int, int>> Spans(const CBar& _bar) {
    std::vector<std::pair<int, int>> spans;
    for (const auto& span : _bar.GetAnimations()) spans.emplace_back(span->GetLeft()->GetFrame(), span->GetRight()->GetFrame());
    return spans;
  }

  boost::intrusive_ptr<CTimeLineEventWindow> m_EventWindow;
  CTimeLineWidgetPtrT m_TimeLine;
};

}  // namespace k47test

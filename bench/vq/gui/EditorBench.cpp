// The editing widgets: a timeline of 20 bars of 50 key points updated and drawn each frame,
// against the same pictures, ticks and labels drawn straight through the renderer; and one
// drag step of the transformation gizmo with 100 edited objects read back, against the same
// affine map applied to the 100 locations in a plain loop.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "GuiBenchSupport.h"
#include "vq/core/Settings.h"
#include "vq/graphics/Font.h"
#include "vq/graphics/Renderer.h"
#include "vq/gui/TimeLineBar.h"
#include "vq/gui/TimeLineScale.h"
#include "vq/gui/TimeLineWidget.h"
#include "vq/gui/TransformationWidget.h"
#include "vq/gui/Window.h"
#include "vq/gui/WidgetFactory.h"
#include "vq/misc/GeometryFunctions.h"

namespace {

using namespace vq;
using k47bench::RunFrames;
using misc::Vector;

// Each of the 20 bars gets 50 key points, 10 frames apart, so the last key point sits at frame
// 490.
constexpr int Bars = 20;
constexpr int KeyPointsPerBar = 50;
constexpr int FramesBetweenKeyPoints = 10;
constexpr int FramesPerSecond = 10;
// 50 * 10 / 10 = 50 seconds, written into the widget's length attribute; at 10 frames a second
// that is 500 frames, just past the last key point.
constexpr int Seconds = KeyPointsPerBar * FramesBetweenKeyPoints / FramesPerSecond;
// Pixels from one frame to the next; the straight draw puts frame f at left + ScaleOffset + f * 2.
constexpr float StepLine = 2;
// Pixels between the left edge of the view and frame 0.
constexpr float ScaleOffset = 20;
// The timeline's place and its panels (see the settings below).
constexpr float TimeLineX = 10;
constexpr float TimeLineY = 10;
constexpr float TimeLineWidth = 1000;
constexpr float LabelsWidth = 100;
constexpr float ScaleHeight = 20;
constexpr float BarHeight = 32;
// Subtracted from the view width in the straight draw, so ticks and bars stop short of the right
// edge.
constexpr float ScrollSize = 16;
// The key point picture is a quarter of "picture" (64 x 32): one state of four.
constexpr float KeyPointWidth = 16;

// Passes the text's size along with its data, so the parser is not left to find the string's end.
void ParseXml(core::CSettingsGroup& _group, const std::string& _xml) {
  core::CSettings::ParseXml(_group, _xml.data(), _xml.size());
}

// Built once by GetTimeLine. Any failed step returns early and leaves timeLine null or short of
// bars, so Ready is false and RunFrames skips both timeline benchmarks.
struct TimeLineScene {
  k47bench::GuiResources& resources = k47bench::GetGuiResources();
  gui::CWindowPtrT window;
  gui::CTimeLineWidgetPtrT timeLine;

  TimeLineScene() {
    if (!resources.Ready()) return;
    // Called before Load, which builds the widget tree from the element names in the XML.
    gui::RegisterStandardWidgetTypes();
    // With the constants above, this reads length='50', frames_per_second='10' and
    // step_line='2.000000', since std::to_string prints a float with six decimals.
    const std::string xml =
        "<?xml version='1.0'?><window width='1024' height='768'>"
        "<time_line_widget id='timeline' x='10' y='10' width='1000' height='740' length='" +
        std::to_string(Seconds) + "' frames_per_second='" + std::to_string(FramesPerSecond) + "' step_line='" +
        std::to_string(StepLine) + "' font='sans12' keypoint_image='picture' "
        "anim_image_normal='picture' anim_image_assigned='picture' anim_bar_image='box' back_image='box' "
        "scale_bar_image='box' thumb_image='box'>"
        "<button_widget id='button_close' button_template='close' abs_pos='true'/>"
        "<image_widget id='panel_labels' abs_pos='true'/>"
        "<image_widget id='panel_main' x='100' abs_pos='true'>"
        "  <label_widget id='panel_scale' width='10' height='20' abs_pos='true'/>"
        "  <image_widget id='panel_animations' abs_pos='true'/>"
        "</image_widget>"
        "<image_widget id='panel_animation_bar' height='32' abs_pos='true'/>"
        "<named_object name='vertical_scroll'><scroll scroll_template='vbar'/></named_object>"
        "<named_object name='horizontal_scroll'><scroll scroll_template='hbar'/></named_object>"
        "</time_line_widget></window>";
    // Supplies the close button and the vbar/hbar scroll templates that the window's elements
    // name.
    const std::string templates =
        "<?xml version='1.0'?><GUITemplates><button_template id='close' image='picture'/>"
        "<scroll_template id='vbar' back_image='box' thumb_image='box' top_image='box' bottom_image='box'/>"
        "<scroll_template id='hbar' vertical='false' back_image='box' thumb_image='box' top_image='box' "
        "bottom_image='box'/>"
        "</GUITemplates>";
    core::CSettingsGroup settings;
    core::CSettingsGroup guiTemplates;
    ParseXml(settings, xml);
    ParseXml(guiTemplates, templates);
    window = new gui::CWindow();
    // Each settings group holds a parsed document, so its first child is the window element and
    // the GUITemplates element.
    window->Load(settings.GetFirstChild(), guiTemplates.GetFirstChild());
    // If "timeline" is not a CTimeLineWidget, the cast yields null and construction stops.
    timeLine = boost::dynamic_pointer_cast<gui::CTimeLineWidget>(window->GetWidget("timeline", true));
    if (!timeLine) return;
    for (int b = 0; b < Bars; ++b) {
      gui::CTimeLineWidget::CAnimationBarWidget* bar = timeLine->AddAnimationBar(u"Bar", b);
      if (!bar) return;
      // The key points land at frames 0, 10, …, 490; the flag is true for k = 0, 3, …, 48, which
      // is 17 of the 50.
      for (int k = 0; k < KeyPointsPerBar; ++k) bar->InsertKeyPoint(k * FramesBetweenKeyPoints, k % 3 == 0, 0);
    }
    // Lays the filled timeline out once, before any measured frame.
    window->Update();
  }
  // Requires all 20 bars, so a bar that failed to be added counts as not ready.
  bool Ready() const { return resources.Ready() && timeLine && timeLine->EnumAnimationBars() == Bars; }
};

// A function-local static, so both timeline benchmarks share one scene. The straight benchmark is
// therefore also skipped when the widget scene is not ready.
TimeLineScene& GetTimeLine() {
  static TimeLineScene scene;
  return scene;
}

void BM_TimeLineFrame(benchmark::State& _state) {
  TimeLineScene& scene = GetTimeLine();
  // Each measured frame includes the widget's Update as well as its Draw.
  RunFrames(_state, scene, [&](graphics::CRenderer& _renderer) {
    scene.window->Update();
    scene.window->Draw(&_renderer);
  });
  // 20 * 50 = 1,000 key points.
  _state.counters["key_points"] = Bars * KeyPointsPerBar;
}
BENCHMARK(BM_TimeLineFrame)->Unit(benchmark::kMillisecond);

// What a hand-written timeline draws for the same frame: its background, the bar labels, the
// scale with its ticks and labels over the frames in view, and for each bar its background,
// spans and key points in view.
void BM_TimeLineImagesStraight(benchmark::State& _state) {
  TimeLineScene& scene = GetTimeLine();
  graphics::CImage back("box");
  graphics::CImage keyPoint("picture");
  // Cuts the 16 x 32 quarter out of the picture; span is copied after this cut, so it draws the
  // same quarter, stretched.
  keyPoint.SetRect(misc::Rect<float>(0, 0, KeyPointWidth, BarHeight));
  graphics::CImage span(keyPoint);
  // 10 + 100 = 110: the left edge of the scale and the bars, just right of the labels.
  const float left = TimeLineX + LabelsWidth;
  // 1000 - 100 - 16 = 884 pixels of view.
  const float viewWidth = TimeLineWidth - LabelsWidth - ScrollSize;
  // (884 - 20) / 2 = 432, so frames 0 to 431 fit in view and get a tick.
  const int lastFrame = static_cast<int>((viewWidth - ScaleOffset) / StepLine);
  // One label every 20 frames: frames 0, 20, …, 420, which makes 22 labels.
  const int labelEvery = FramesBetweenKeyPoints * 2;
  const graphics::Color white(0xFFFFFFFFu);
  const graphics::Color none(0u);
  RunFrames(_state, scene, [&](graphics::CRenderer& _renderer) {
    // The whole widget area, 1000 x 740, as in the XML.
    back.Draw(_renderer, misc::Rect<float>(TimeLineX, TimeLineY, TimeLineWidth, 740));
    back.Draw(_renderer, misc::Rect<float>(left, TimeLineY, viewWidth, ScaleHeight));
    for (int frame = 0; frame < lastFrame; ++frame) {
      const float x = left + ScaleOffset + static_cast<float>(frame) * StepLine;
      const bool label = frame % labelEvery == 0;
      // A labelled tick is 20 / 2 = 10 pixels long; any other tick is 20 / 3 ≈ 6.7.
      _renderer.RenderLine(Vector<float>(x, TimeLineY), Vector<float>(x, TimeLineY + ScaleHeight / (label ? 2 : 3)),
                           white);
      if (label)
        _renderer.RenderString(scene.resources.font, u"00:00", x, TimeLineY + ScaleHeight / 2, -1, -1, 1.0f, white,
                               none);
    }
    for (int b = 0; b < Bars; ++b) {
      // Rows start under the 20-pixel scale: bar 0 at y = 30, bar 19 at 30 + 19 * 32 = 638.
      const float y = TimeLineY + ScaleHeight + static_cast<float>(b) * BarHeight;
      _renderer.RenderString(scene.resources.font, u"Bar", TimeLineX + LabelsWidth / 2, y + BarHeight / 2, 0, 0, 1.0f,
                             white, none);
      back.Draw(_renderer, misc::Rect<float>(left, y, viewWidth, BarHeight));
      // A span runs from each key point to the next (k + 1 < 50). Only spans that start in view
      // are drawn (k * 10 < 432, so k ≤ 43), which gives 44 spans of 20 pixels per bar.
      for (int k = 0; k + 1 < KeyPointsPerBar && k * FramesBetweenKeyPoints < lastFrame; ++k) {
        const float x = left + ScaleOffset + static_cast<float>(k * FramesBetweenKeyPoints) * StepLine;
        span.Draw(_renderer, misc::Rect<float>(x, y, FramesBetweenKeyPoints * StepLine, BarHeight));
      }
      // The same 44 key points per bar, each 16 pixels wide, centred on its frame's x by moving
      // back 8.
      for (int k = 0; k < KeyPointsPerBar && k * FramesBetweenKeyPoints < lastFrame; ++k) {
        const float x = left + ScaleOffset + static_cast<float>(k * FramesBetweenKeyPoints) * StepLine;
        keyPoint.Draw(_renderer, misc::Rect<float>(x - KeyPointWidth / 2, y, KeyPointWidth, BarHeight));
      }
    }
  });
}
BENCHMARK(BM_TimeLineImagesStraight)->Unit(benchmark::kMillisecond);

constexpr int Objects = 100;
// The gizmo's 100 x 50 box; its corner 2 is dragged back and forth between two places.
const Vector<float> BoxPosition(300, 200);
// Corners in order: Point(0) is (-50, -25) and Point(2) is (50, 25), so the two are opposite.
const misc::Poly<4> Box(Vector<float>(-50, -25), Vector<float>(50, -25), Vector<float>(50, 25), Vector<float>(-50, 25));
// Pixels added to both x and y of the dragged corner; the two values alternate from one iteration
// to the next.
constexpr float DragSteps[2] = {10, 20};

std::vector<misc::Location> MakeObjects() {
  std::vector<misc::Location> objects;
  for (int i = 0; i < Objects; ++i) {
    const Vector<float> at(260 + static_cast<float>(i % 10) * 8, 180 + static_cast<float>(i / 10) * 4);
    objects.emplace_back(at, misc::Poly<4>(Vector<float>(-3, -2), Vector<float>(3, -2), Vector<float>(3, 2),
                                           Vector<float>(-3, 2)),
                         0.1f * static_cast<float>(i % 5));
  }
  return objects;
}

struct GizmoScene {
  // The handles' picture is one of the shared textures.
  k47bench::GuiResources& resources = k47bench::GetGuiResources();
  gui::CTransformationWidgetPtrT gizmo = new gui::CTransformationWidget("gizmo");
  std::vector<misc::Location> objects = MakeObjects();
  // The dragged corner in screen pixels.
  Vector<int> corner;

  // Built anew by each run of the gizmo benchmark, outside the timed loop. Readiness of the shared
  // resources is checked by the benchmark, not here.
  GizmoScene() {
    const std::string xml = "<?xml version='1.0'?><transformation_widget transformation_template='gizmo'/>";
    const std::string templates =
        "<?xml version='1.0'?><GUITemplates><transformation_template id='gizmo' resize_point_image='box'/>"
        "</GUITemplates>";
    core::CSettingsGroup settings;
    core::CSettingsGroup guiTemplates;
    ParseXml(settings, xml);
    ParseXml(guiTemplates, templates);
    gizmo->Load(settings.GetFirstChild(), guiTemplates.GetFirstChild());
    gizmo->SetLocation(misc::Location(BoxPosition, Box, 0));
    for (const misc::Location& object : objects) gizmo->AddTransformingLocation(object);
    gizmo->AdaptTransformingLocations();
    gizmo->PivotToCenter();
    // (300 + 50, 200 + 25) = (350, 225).
    corner = Vector<int>(BoxPosition + Box.Point(2));
  }
};

void BM_GizmoDragStep(benchmark::State& _state) {
  GizmoScene scene;
  if (!scene.resources.Ready()) {
    _state.SkipWithError("no OpenGL context or no test font");
    return;
  }
  // The press must land on the handle at the corner; otherwise there is no drag to measure.
  if (!scene.gizmo->OnMouseDown(scene.corner, gui::CBaseWidget::LeftButton, 0, false)) {
    _state.SkipWithError("the corner handle took no press");
    return;
  }
  std::vector<misc::Location> out(Objects);
  int step = 0;
  for (auto _ : _state) {
    // step++ & 1 gives 0, 1, 0, …, so d alternates 10, 20 and each move puts the corner somewhere
    // other than where the last move left it.
    const int d = static_cast<int>(DragSteps[step++ & 1]);
    // The mouse goes to (360, 235) or (370, 245).
    scene.gizmo->OnMouseMove(scene.corner + Vector<int>(d, d), 0, true);
    std::size_t i = 0;
    // Fills out[0] first, then out[1], and so on. The loop ends when the gizmo reports no more
    // locations or once out[99] is filled, because ++i reaches 100. It never writes past the end
    // of out.
    for (bool more = scene.gizmo->GetFirstTransformingLocation(out[i]); more && ++i < out.size();
         more = scene.gizmo->GetNextTransformingLocation(out[i])) {
    }
    benchmark::DoNotOptimize(out.data());
  }
  _state.counters["objects"] = Objects;
}
BENCHMARK(BM_GizmoDragStep);

// The same step by hand: the box scaled about its fixed opposite corner, applied to every
// object's position and corners (taken absolute once), the corners then turned back by the
// object's own angle (its sine and cosine taken once).
void BM_GizmoSameMapPlainLoop(benchmark::State& _state) {
  // Per object, the values kept from setup: its angle, the cosine and sine of minus that angle,
  // its position and its corners in absolute terms.
  struct Object {
    float angle, cos, sin;
    Vector<float> position;
    Vector<float> corners[4];
  };
  std::vector<Object> objects;
  for (const misc::Location& location : MakeObjects()) {
    Object object{location.angle, std::cos(-location.angle), std::sin(-location.angle), location.position, {}};
    const misc::Poly<4> absolute = location.GetPoly();
    for (unsigned int k = 0; k < 4; ++k) object.corners[k] = absolute.Point(k);
    objects.push_back(object);
  }
  // (300 - 50, 200 - 25) = (250, 175): the corner opposite the dragged one.
  const Vector<float> fixed = BoxPosition + Box.Point(0);
  // 100 wide and 50 high.
  const float width = Box.Point(2).x - Box.Point(0).x;
  const float height = Box.Point(2).y - Box.Point(0).y;
  misc::FloatMatrix maps[2];
  // Translate the fixed corner to the origin, scale, and translate back, applied as point * map.
  // Map 0 scales by 110/100 = 1.1 and 60/50 = 1.2, taking (350, 225) to (360, 235); map 1 scales
  // by 1.2 and 1.4, taking it to (370, 245). These are the same places the gizmo benchmark drags
  // the mouse to.
  for (int m = 0; m < 2; ++m)
    maps[m] = misc::MatrixTranslation(-fixed.x, -fixed.y) *
              misc::MatrixScale((width + DragSteps[m]) / width, (height + DragSteps[m]) / height) *
              misc::MatrixTranslation(fixed.x, fixed.y);
  std::vector<misc::Location> out(Objects);
  int step = 0;
  for (auto _ : _state) {
    // Alternates the two maps just as the gizmo benchmark alternates its drag steps.
    const misc::FloatMatrix& map = maps[step++ & 1];
    for (std::size_t i = 0; i < objects.size(); ++i) {
      const Object& object = objects[i];
      misc::Location& moved = out[i];
      // A scale along the screen axes does not change the angle that is kept.
      moved.angle = object.angle;
      moved.position = object.position * map;
      for (unsigned int k = 0; k < 4; ++k) {
        // Each mapped corner, relative to the object's mapped position, is turned by minus the
        // object's angle to give its corner in the object's own frame.
        const Vector<float> d = object.corners[k] * map - moved.position;
        moved.contour.Point(k) = Vector<float>(d.x * object.cos - d.y * object.sin, d.x * object.sin + d.y * object.cos);
      }
    }
    benchmark::DoNotOptimize(out.data());
  }
  _state.counters["objects"] = Objects;
}
BENCHMARK(BM_GizmoSameMapPlainLoop);

}  // namespace

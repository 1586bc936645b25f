// A panel of 100 small widgets (check boxes, sliders, progress bars and image boxes) updated
// and drawn each frame, against the same pictures and captions drawn straight through the
// renderer at the places the widgets put them. Draw calls of each.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "GuiBenchSupport.h"
#include "vq/core/Settings.h"
#include "vq/graphics/Renderer.h"
#include "vq/gui/CheckboxWidget.h"
#include "vq/gui/ImageBoxWidget.h"
#include "vq/gui/ImageWidget.h"
#include "vq/gui/LabelWidget.h"
#include "vq/gui/ProgressBarWidget.h"
#include "vq/gui/SliderWidget.h"
#include "vq/gui/WidgetFactory.h"
#include "vq/gui/Window.h"

namespace {

using namespace vq;
using misc::Rect;
using misc::Vector;

using k47bench::RunFrames;

// 100 widgets in 10 columns make 10 rows of 100 x 72 cells.
constexpr int Widgets = 100;
constexpr int Columns = 10;
constexpr int CellWidth = 100;
constexpr int CellHeight = 72;
constexpr float ProgressValue = 0.6f;

// One widget of each kind in turn, in a grid of cells.
std::string PanelXml() {
  std::string xml = "<?xml version='1.0'?><window width='1024' height='768'>";
  for (int i = 0; i < Widgets; ++i) {
    // Cell i sits at x = 8 + (i % 10) * 100 and y = 8 + (i / 10) * 72; for example i = 37 is at
    // (708, 224).
    const std::string at = "abs_pos='true' x='" + std::to_string(8 + (i % Columns) * CellWidth) + "' y='" +
                           std::to_string(8 + (i / Columns) * CellHeight) + "'";
    // The kinds cycle every four widgets, which gives 25 of each; with 10 columns the pattern
    // shifts by two from row to row.
    switch (i % 4) {
      case 0:
        xml += "<checkbox_widget checkbox_template='tick' text='Option " + std::to_string(i) + "' checked='true' " +
               at + "/>";
        break;
      case 1:
        xml += "<slider_widget slider_template='level' width='90' " + at + "/>";
        break;
      case 2:
        xml += "<progress_bar_widget frame='box' progress='picture' width='90' height='20' " + at + "/>";
        break;
      default:
        xml += "<image_box_widget imagebox_template='framed' frame_image='box' width='80' height='60' " + at + "/>";
    }
  }
  return xml + "</window>";
}

const char* const Templates =
    "<?xml version='1.0'?><GUITemplates>"
    "<checkbox_template id='tick' box_image='box' check_image='picture' font='sans12' indent='4'/>"
    "<slider_template id='level' slider_image='picture' thumb_image='box'/>"
    "<imagebox_template id='framed'><insets left='4' top='4' right='4' bottom='4'/></imagebox_template>"
    "</GUITemplates>";

// What a hand-written panel keeps: each picture with where it goes, and each caption.
struct Picture {
  graphics::CImage image;
  Rect<float> rect;
};
struct Caption {
  graphics::CFont* font;
  std::u16string text;
  Rect<int> rect;
  u32 flags;
};

// Loaded once by GetPanel. Collect then records what a hand-written panel would draw. If the
// resources are missing or nothing is collected, Ready is false and both panel benchmarks skip.
struct PanelScene {
  k47bench::GuiResources& resources = k47bench::GetGuiResources();
  gui::CWindowPtrT panel;
  std::vector<Picture> pictures;
  std::vector<Caption> captions;

  PanelScene() {
    if (!resources.Ready()) return;
    gui::RegisterStandardWidgetTypes();
    const std::string xml = PanelXml();
    const std::string templates = Templates;
    core::CSettingsGroup settings;
    core::CSettingsGroup guiTemplates;
    core::CSettings::ParseXml(settings, xml.data(), xml.size());
    core::CSettings::ParseXml(guiTemplates, templates.data(), templates.size());
    panel = new gui::CWindow();
    panel->Load(settings.GetFirstChild(), guiTemplates.GetFirstChild());
    // Only the window's direct children are checked; sliders are set to 0.5 and progress bars to
    // 0.6.
    for (const gui::WidgetPtrT& widget : panel->GetChildWidgets()) {
      if (auto* slider = dynamic_cast<gui::CSliderWidget*>(widget.get())) slider->SetValue(0.5f, false);
      if (auto* bar = dynamic_cast<gui::CProgressBarWidget*>(widget.get())) bar->SetValue(ProgressValue);
    }
    // Run before Collect so that the places read are the laid-out ones.
    panel->Update();
    Collect(*panel, Vector<float>());
  }
  // At least one picture must be collected for the straight benchmark to have anything to draw.
  bool Ready() const { return resources.Ready() && panel && !pictures.empty(); }

 private:
  // The pictures and captions of the widget tree, in drawing order, at their screen places.
  void Collect(const gui::CBaseWidget& _widget, Vector<float> _origin) {
    // Skips a hidden widget together with everything under it.
    if (_widget.GetFlags() & gui::CBaseWidget::FlagHidden) return;
    // Offsets are truncated and added up down the tree, so _origin is each widget's screen corner.
    _origin.x += std::trunc(_widget.GetOffset().x);
    _origin.y += std::trunc(_widget.GetOffset().y);
    // The widget's own image goes in before its children.
    if (const auto* image = dynamic_cast<const gui::CImageWidget*>(&_widget)) Add(image->GetImage(), _widget, _origin);
    if (const auto* label = dynamic_cast<const gui::CLabelWidget*>(&_widget)) {
      // The text rect is relative to the label, so it is moved by the label's origin.
      Rect<int> rect = label->GetTextRect();
      rect.X += static_cast<int>(_origin.x);
      rect.Y += static_cast<int>(_origin.y);
      captions.push_back({label->GetFont(), label->GetText(), rect, label->GetJustification()});
    }
    const gui::CBaseWidget::WidgetsT& children = _widget.GetChildWidgets();
    // Children are visited last child first.
    for (auto it = children.rbegin(); it != children.rend(); ++it) Collect(**it, _origin);
    // An image box's frame goes in after its children, so it is drawn over them.
    if (const auto* box = dynamic_cast<const gui::CImageBoxWidget*>(&_widget)) Add(box->GetFrameImage(), _widget, _origin);
  }
  // A clipped fill is drawn as the part of its texture that shows, without a clip; parts
  // without a picture (those a slider keeps from before its load) draw nothing.
  void Add(const graphics::CImage& _image, const gui::CBaseWidget& _widget, const Vector<float>& _origin) {
    // A null texture marks a part with no picture.
    if (!_image.GetTexture()) return;
    Picture picture{_image, _image.GetRect()};
    picture.rect.X += _origin.x;
    picture.rect.Y += _origin.y;
    // For example, a widget 54 wide with a picture 90 wide shows 0.6 of it. On a 64-pixel texture
    // that gives a source width of 38 (64 * 0.6 = 38.4, truncated), drawn 54 wide with the image's
    // flags cleared.
    if ((_widget.GetFlags() & gui::CBaseWidget::FlagClipDraw) && picture.rect.Width > 0) {
      const float shown = _widget.GetSize().x / picture.rect.Width;
      const Vector<int> texture = _image.GetTextureSize();
      picture.image.SetFlags(0);
      picture.image.SetSourceRect(Rect<int>(0, 0, static_cast<int>(static_cast<float>(texture.x) * shown), texture.y));
      picture.rect.Width = _widget.GetSize().x;
    }
    pictures.push_back(picture);
  }
};

PanelScene& GetPanel() {
  static PanelScene scene;
  return scene;
}

void BM_SmallWidgetsPanelFrame(benchmark::State& _state) {
  PanelScene& scene = GetPanel();
  // Each frame includes the window's Update as well as its Draw.
  RunFrames(_state, scene, [&](graphics::CRenderer& _renderer) {
    scene.panel->Update();
    scene.panel->Draw(&_renderer);
  });
  _state.counters["widgets"] = Widgets;
}
BENCHMARK(BM_SmallWidgetsPanelFrame)->Unit(benchmark::kMillisecond);

void BM_SmallWidgetsPicturesDirect(benchmark::State& _state) {
  PanelScene& scene = GetPanel();
  RunFrames(_state, scene, [&](graphics::CRenderer& _renderer) {
    const graphics::Color none(0u);
    // All pictures are drawn first, then all captions, rather than interleaved as in the tree.
    for (const Picture& picture : scene.pictures) picture.image.Draw(_renderer, picture.rect);
    for (const Caption& caption : scene.captions)
      _renderer.RenderText(caption.font, caption.text, caption.rect, caption.flags, 0, graphics::Color(), none, none,
                           none, -1, -1);
  });
  // Reported after the loop so that the two counts can be set beside the widget count.
  _state.counters["pictures"] = static_cast<double>(scene.pictures.size());
  _state.counters["captions"] = static_cast<double>(scene.captions.size());
}
BENCHMARK(BM_SmallWidgetsPicturesDirect)->Unit(benchmark::kMillisecond);

}  // namespace

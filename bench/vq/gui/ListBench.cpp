// A list of 1,000 lines scrolled by one line a frame (the lines laid out again, then the list
// drawn) against the lines in view drawn straight through the renderer's text render.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "GuiBenchSupport.h"
#include "vq/graphics/Font.h"
#include "vq/graphics/Renderer.h"
#include "vq/graphics/TextFlags.h"
#include "vq/gui/ListWidget.h"
#include "vq/misc/Utf.h"

namespace {

using namespace vq;
using k47bench::RunFrames;

constexpr int Lines = 1000;
constexpr int VisibleLines = 20;
constexpr float ListX = 100;
constexpr float ListY = 50;
constexpr float ListWidth = 400;

struct ListScene {
  k47bench::GuiResources& resources = k47bench::GetGuiResources();
  gui::CListWidgetPtrT list;
  std::vector<std::u16string> texts;
  float lineHeight = 0;
  int top = 0;

  ListScene() {
    if (!resources.Ready()) return;
    const graphics::CImage none;
    const gui::CScrollWidgetPtrT bar(new gui::CScrollWidget(none, none, none, none, true, "bar", 0, 0));
    list = new gui::CListWidget(none, bar, resources.font, "list", 0, 0);
    lineHeight = list->GetLineHeight();
    list->SetOffset(ListX, ListY);
    list->SetSize(ListWidth, VisibleLines * lineHeight);
    for (int i = 0; i < Lines; ++i) {
      texts.push_back(u"Line " + misc::Utf8ToUtf16(std::to_string(i)) + u" of the long list");
      list->AddLine(texts.back());
    }
  }
  bool Ready() const { return resources.Ready() && list; }
  // The next line at the top, round again at the end.
  int NextTop() {
    top = (top + 1) % (Lines - VisibleLines);
    return top;
  }
};

ListScene& GetList() {
  static ListScene scene;
  return scene;
}

void BM_ListScrollFrame(benchmark::State& _state) {
  ListScene& scene = GetList();
  RunFrames(_state, scene, [&](graphics::CRenderer& _renderer) {
    scene.list->SetTopLine(scene.NextTop());
    scene.list->Draw(&_renderer);
  });
  _state.counters["lines"] = Lines;
}
BENCHMARK(BM_ListScrollFrame)->Unit(benchmark::kMillisecond);

// What a hand-written list draws for the same frame: the lines in view, centred in their rows.
void BM_ListVisibleLinesTextRender(benchmark::State& _state) {
  ListScene& scene = GetList();
  RunFrames(_state, scene, [&](graphics::CRenderer& _renderer) {
    const int top = scene.NextTop();
    const graphics::Color none(0u);
    const u32 flags = graphics::TextFlags::TextAlignCenterH | graphics::TextFlags::TextAlignCenterV;
    for (int i = 0; i < VisibleLines; ++i) {
      const misc::Rect<int> row(static_cast<int>(ListX), static_cast<int>(ListY + static_cast<float>(i) * scene.lineHeight),
                                static_cast<int>(ListWidth), static_cast<int>(scene.lineHeight));
      _renderer.RenderText(scene.resources.font, scene.texts[static_cast<std::size_t>(top + i)], row, flags, 0,
                           graphics::Color(), none, none, none, -1, -1);
    }
  });
}
BENCHMARK(BM_ListVisibleLinesTextRender)->Unit(benchmark::kMillisecond);

}  // namespace

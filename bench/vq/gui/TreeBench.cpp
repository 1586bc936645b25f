// A tree of 2,000 visible rows laid out, drawn and hit-tested 100 times a frame, against the
// same texts and icons drawn straight through the renderer; and the release of one long
// sibling chain of nodes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GuiBenchSupport.h"
#include "vq/graphics/Font.h"
#include "vq/graphics/Renderer.h"
#include "vq/gui/TreeWidget.h"
#include "vq/misc/GeometryFunctions.h"
#include "vq/misc/Poly.h"
#include "vq/misc/Utf.h"

namespace {

using namespace vq;
using k47bench::RunFrames;
using CNode = gui::CTreeWidget::CNode;

constexpr int Groups = 40;
constexpr int ChildrenPerGroup = 49;  // 40 groups and their children: 2,000 rows
constexpr int HitTests = 100;
constexpr float TreeX = 100;
constexpr float TreeY = 50;
constexpr float TreeWidth = 500;
constexpr float TreeHeight = 600;
constexpr float Indent = 16;

struct TreeScene {
  k47bench::GuiResources& resources = k47bench::GetGuiResources();
  gui::CTreeWidgetPtrT tree;
  // The rows in order, as a hand-written tree would keep them.
  struct Row {
    int depth;
    std::u16string text;
  };
  std::vector<Row> rows;
  graphics::CImage icon{"box"};
  float rowHeight = 0;
  int frame = 0;

  TreeScene() {
    if (!resources.Ready()) return;
    const std::string xml = "<tree_widget tree_template='bench' width='" + std::to_string(static_cast<int>(TreeWidth)) +
                            "' height='" + std::to_string(static_cast<int>(TreeHeight)) + "'/>";
    const std::string templates = "<GUITemplates><tree_template id='bench' font='sans12' offset='16'/></GUITemplates>";
    tree = new gui::CTreeWidget();
    k47bench::LoadFromXml(*tree, xml, templates);
    tree->SetOffset(TreeX, TreeY);
    rowHeight = static_cast<float>(resources.font->m_PixHeight);
    // Linked directly, then laid out once: AddNode lays the whole tree out at each call.
    CNode* lastGroup = nullptr;
    for (int g = 0; g < Groups; ++g) {
      const gui::CTreeWidget::NodePtrT group(new CNode(icon, Text("Group", g), 0, g));
      group->RaiseFlag(CNode::FlagGroup | CNode::FlagExpanded);
      tree->InsertNode(*group, tree->GetRoot());
      if (lastGroup) tree->LinkAfter(*group, lastGroup);
      lastGroup = group.get();
      rows.push_back({1, group->GetText()});
      CNode* last = nullptr;
      for (int c = 0; c < ChildrenPerGroup; ++c) {
        const gui::CTreeWidget::NodePtrT child(new CNode(icon, Text("Item", g * ChildrenPerGroup + c), 0, c));
        if (last)
          tree->LinkAfter(*child, last);
        else
          tree->InsertNode(*child, *group);
        last = child.get();
        rows.push_back({2, child->GetText()});
      }
    }
  }
  static std::u16string Text(const char* _kind, int _n) {
    return misc::Utf8ToUtf16(std::string(_kind) + " " + std::to_string(_n) + " of the bench tree");
  }
  bool Ready() const { return resources.Ready() && tree && tree->GetFont(); }
};

TreeScene& GetTree() {
  static TreeScene scene;
  return scene;
}

void BM_TreeFrame(benchmark::State& _state) {
  TreeScene& scene = GetTree();
  int found = 0;
  RunFrames(_state, scene, [&](graphics::CRenderer& _renderer) {
    scene.tree->SetSize(TreeWidth, TreeHeight);
    scene.tree->Draw(&_renderer);
    for (int i = 0; i < HitTests; ++i) {
      CNode* node = nullptr;
      misc::Rect<float> row;
      scene.tree->FindNodeByPos(misc::Vector<float>(60, static_cast<float>(i * 5)), node, row);
      found += node ? 1 : 0;
    }
  });
  benchmark::DoNotOptimize(found);
  _state.counters["rows"] = static_cast<double>(scene.rows.size());
}
BENCHMARK(BM_TreeFrame)->Unit(benchmark::kMillisecond);

// The first _count rows, each its icon and its text straight through the renderer, clipped to
// the tree's view.
void DrawRowsDirect(graphics::CRenderer& _renderer, const TreeScene& _scene, std::size_t _count) {
  const graphics::CRenderStateGuard guard(_renderer);
  _renderer.SetClipPoly(misc::Poly4FromRect(misc::Rect<float>(TreeX, TreeY, TreeWidth, TreeHeight)));
  const float iconWidth = static_cast<float>(_scene.icon.GetTextureSize().x);
  for (std::size_t i = 0; i < _count && i < _scene.rows.size(); ++i) {
    const float x = TreeX + static_cast<float>(_scene.rows[i].depth) * Indent;
    const float y = TreeY + static_cast<float>(i) * _scene.rowHeight;
    _scene.icon.Draw(_renderer, x, y);
    _renderer.RenderString(_scene.resources.font, _scene.rows[i].text, x + iconWidth, y, -1, -1, 1.0f,
                           graphics::Color(), graphics::Color(0u));
  }
}

// A hand-written tree's frame of the same look: the rows in view.
void BM_TreeRowsInViewDirect(benchmark::State& _state) {
  TreeScene& scene = GetTree();
  const auto inView = static_cast<std::size_t>(TreeHeight / std::max(scene.rowHeight, 1.0f)) + 1;
  RunFrames(_state, scene, [&](graphics::CRenderer& _renderer) { DrawRowsDirect(_renderer, scene, inView); });
}
BENCHMARK(BM_TreeRowsInViewDirect)->Unit(benchmark::kMillisecond);

// Every one of the 2,000 texts and icons: what a tree that culled nothing would cost.
void BM_TreeAllRowsDirect(benchmark::State& _state) {
  TreeScene& scene = GetTree();
  RunFrames(_state, scene,
            [&](graphics::CRenderer& _renderer) { DrawRowsDirect(_renderer, scene, scene.rows.size()); });
}
BENCHMARK(BM_TreeAllRowsDirect)->Unit(benchmark::kMillisecond);

// A chain of siblings under the root, released with its tree; linear in the count.
void BM_TreeReleaseSiblingChain(benchmark::State& _state) {
  const int count = static_cast<int>(_state.range(0));
  for (auto _ : _state) {
    _state.PauseTiming();
    gui::CTreeWidgetPtrT tree(new gui::CTreeWidget());
    CNode* prev = nullptr;
    for (int i = 0; i < count; ++i) {
      const gui::CTreeWidget::NodePtrT node(new CNode(graphics::CImage(), u"n", 0, i));
      if (prev)
        tree->LinkAfter(*node, prev);
      else
        tree->InsertNode(*node, tree->GetRoot());
      prev = node.get();
    }
    _state.ResumeTiming();
    tree.reset();
  }
  _state.SetComplexityN(count);
}
BENCHMARK(BM_TreeReleaseSiblingChain)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace

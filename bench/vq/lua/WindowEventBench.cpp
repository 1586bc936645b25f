// A mouse press through a window whose Lua handler table answers it, against the same window
// without a table, where the engine's handling hands the press to the child under it.
#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <string>

#include "vq/core/Settings.h"
#include "vq/diag/Message.h"
#include "vq/gui/Window.h"
#include "vq/lua/BindVQ.h"
#include "vq/lua/Lua.h"

namespace {

using namespace vq;

// Each call to Press makes this many presses; the per-press figures divide the summed time by
// iterations times this count.
const int PRESS_COUNT = 10000;

// The child that takes the press when no table handles it.
class CPressedWidget : public gui::CWidget {
 public:
  CPressedWidget() : CWidget("pressed") {}
  // Counts the press and returns true to claim it, so the count shows how many presses reached
  // this child.
  bool OnMouseDown(const misc::Vector<int>&, MouseButtons, int, bool) override {
    ++m_Presses;
    return true;
  }
  int m_Presses = 0;
};

// Builds a 200 x 200 window whose lua_overload_table names the Lua table to try first, using a
// template group that holds only the 'plain' template.
gui::CWindowPtrT LoadWindow(const std::string& _table) {
  const std::string xml = "<?xml version='1.0'?><window window_template='plain' width='200' height='200' "
                          "lua='window_bench' lua_overload_table='" + _table + "'/>";
  const std::string templates = "<?xml version='1.0'?><GUITemplates><window_template id='plain'/></GUITemplates>";
  core::CSettingsGroup settings;
  core::CSettingsGroup guiTemplates;
  core::CSettings::ParseXml(settings, xml.data(), xml.size());
  core::CSettings::ParseXml(guiTemplates, templates.data(), templates.size());
  gui::CWindowPtrT window(new gui::CWindow());
  window->Load(settings.GetFirstChild(), guiTemplates.GetFirstChild());
  window->SetSize(200, 200);
  return window;
}

// Presses at one point of the window; the processor time they took.
double Press(gui::CWindow& _window) {
  // (20, 20) lies inside the 100 x 100 child of the plain window, so the press can reach it.
  const misc::Vector<int> at(20, 20);
  const std::clock_t start = std::clock();
  for (int i = 0; i < PRESS_COUNT; ++i) {
    benchmark::DoNotOptimize(_window.OnMouseDown(at, gui::CBaseWidget::LeftButton, 0, false));
  }
  return double(std::clock() - start) / CLOCKS_PER_SEC;
}

void BM_GuiWindowMouseDownThroughLuaTable(benchmark::State& _state) {
  diag::message::Supress(true);
  lua::CLua lua("window_bench", false);
  lua::BindVQ(lua);
  // Handled.OnMouseDown counts into the global presses and returns true. Plain is empty, so the
  // plain window's presses go on to its child.
  if (!lua.Run("presses = 0 Handled = {} function Handled.OnMouseDown(w, pos, button, mods, broadcast) "
               "presses = presses + 1 return true end Plain = {}")) {
    _state.SkipWithError("the handler table failed");
    return;
  }
  const gui::CWindowPtrT scripted = LoadWindow("Handled");
  const gui::CWindowPtrT plain = LoadWindow("Plain");
  const boost::intrusive_ptr<CPressedWidget> child(new CPressedWidget);
  child->SetSize(100, 100);
  plain->AddWidget(child);
  double seconds[2] = {0, 0};
  // Both windows are pressed in every iteration, so their sums cover the same number of presses.
  for (auto _ : _state) {
    seconds[0] += Press(*plain);
    seconds[1] += Press(*scripted);
  }
  // With 20 iterations this is 200,000. Both the Lua counter and the child's count must equal it.
  const double presses = double(_state.iterations()) * PRESS_COUNT;
  lua_getglobal(lua.GetState(), "presses");
  const double handled = lua_tonumber(lua.GetState(), -1);
  lua_pop(lua.GetState(), 1);
  if (handled != presses || child->m_Presses != presses) _state.SkipWithError("a press was lost");
  _state.counters["plain_ns"] = seconds[0] / presses * 1e9;
  _state.counters["lua_ns"] = seconds[1] / presses * 1e9;
  // The zero guard keeps the ratio defined when the clock saw no time for the plain window.
  _state.counters["ratio"] = seconds[0] > 0 ? seconds[1] / seconds[0] : 0;
}

BENCHMARK(BM_GuiWindowMouseDownThroughLuaTable)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

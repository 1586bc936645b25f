// A script's walk over a widget's 1,000 children through the bound position (GetWidgets, IsEnd,
// Get, Next). Programs built from other commits run the same file, so the figure per child
// compares the binding layer across changes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "vq/diag/Message.h"
#include "vq/gui/Widget.h"
#include "vq/lua/BindVQ.h"
#include "vq/lua/Lua.h"
#include "vq/lua/vexbind/impl/Push.h"

namespace {

const int CHILD_COUNT = 1000;
const int WALKS_PER_ITERATION = 100;
// Walked first in its process, the walk took about twice as long as after other benchmarks
// (the core's clock still low, the state's first allocations): it walks this long, in
// processor time, before it measures.
const double WARM_UP_SECONDS = 1.0;

using vq::gui::CWidget;
using vq::gui::WidgetPtrT;

struct Fixture {
  Fixture() {
    vq::diag::message::Supress(true);
    for (int at = 0; at < CHILD_COUNT; ++at) parent->AddWidget(WidgetPtrT(new CWidget("c")));
    lua = std::make_unique<vq::lua::CLua>("", false);
    vq::lua::BindVQ(*lua);
    vexbind::i::PushByPtr<CWidget>(lua->GetState(), lua.get(), parent.get());
    lua_setglobal(lua->GetState(), "p");
  }
  ~Fixture() {
    lua->Run("p = nil collectgarbage()");
    lua.reset();
  }
  boost::intrusive_ptr<CWidget> parent{new CWidget("p")};
  std::unique_ptr<vq::lua::CLua> lua;
};

// The measured walks, apart from the warm-up's, so callgrind counts them alone
// (--toggle-collect='*MeasuredWalks*').
[[gnu::noipa]] bool MeasuredWalks(vq::lua::CLua& _lua, const std::string& _chunk) { return _lua.Run(_chunk); }

// Each walk counts the children it got, so a walk that stops early fails the benchmark.
void BM_ScriptWalksAThousandChildren(benchmark::State& _state) {
  Fixture fixture;
  const std::string chunk = "local total = 0 for walk = 1, " + std::to_string(WALKS_PER_ITERATION) +
                            " do local it = p.GetWidgets() "
                            "while not it.IsEnd() do local c = it.Get() total = total + 1 it.Next() end end "
                            "assert(total == " +
                            std::to_string(WALKS_PER_ITERATION * CHILD_COUNT) + ")";
  for (const std::clock_t start = std::clock(); double(std::clock() - start) / CLOCKS_PER_SEC < WARM_UP_SECONDS;) {
    if (!fixture.lua->Run(chunk)) {
      _state.SkipWithError("the walk failed");
      return;
    }
    fixture.lua->Run("collectgarbage()");
  }
  double seconds = 0;
  for (auto _ : _state) {
    const std::clock_t start = std::clock();
    if (!MeasuredWalks(*fixture.lua, chunk)) _state.SkipWithError("the walk failed");
    seconds += double(std::clock() - start) / CLOCKS_PER_SEC;
    _state.PauseTiming();
    fixture.lua->Run("collectgarbage()");
    _state.ResumeTiming();
  }
  const double children = double(_state.iterations()) * WALKS_PER_ITERATION * CHILD_COUNT;
  _state.counters["ns_per_child"] = seconds / children * 1e9;
}
BENCHMARK(BM_ScriptWalksAThousandChildren)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
